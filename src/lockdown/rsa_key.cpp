/*
 * Turns the device's DER public key into an OpenSSL key and computes the SHA-1 identifier of a
 * key. readIntegerPair parses the outer sequence once. isPKCS1 then chooses between building the
 * key from both integers as they are (rsaKey) or from the modulus and an exponent cut to 64 bits
 * (looseKey). When neither yields a key, the same bytes are parsed again from the start as a
 * SubjectPublicKeyInfo. OpenSSL's error queue is cleared before each reading, so a reported reason
 * comes only from the last one.
 */
#include "lockdown/rsa_key.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <optional>

namespace lockdown {

namespace {

using Bignum = std::unique_ptr<BIGNUM, ossl::Deleter<BN_free>>;

// pop_free frees each element and then the stack, so a Sequence owns everything the DER parse
// allocated.
void freeSequence(STACK_OF(ASN1_TYPE) * seq) { sk_ASN1_TYPE_pop_free(seq, ASN1_TYPE_free); }
using Sequence = std::unique_ptr<STACK_OF(ASN1_TYPE), ossl::Deleter<freeSequence>>;

// The first two integers of a DER sequence, and whether the bytes are that
// sequence of exactly two integers and nothing more (the PKCS #1 shape).
struct IntegerPair {
  Bignum modulus;
  Bignum exponent;
  bool exact = false;
};

// Returns null for a non-integer entry. Negative integers are accepted so that their sign is
// carried into the BIGNUM and judged later.
Bignum integerAt(STACK_OF(ASN1_TYPE) * seq, int index) {
  const ASN1_TYPE* item = sk_ASN1_TYPE_value(seq, index);
  const int type = ASN1_TYPE_get(item);
  if (type != V_ASN1_INTEGER && type != V_ASN1_NEG_INTEGER) return nullptr;
  return Bignum(ASN1_INTEGER_to_BN(item->value.integer, nullptr));
}

std::optional<IntegerPair> readIntegerPair(std::span<const uint8_t> der) {
  const unsigned char* p = der.data();
  // d2i advances p past the parsed sequence; where p stops tells whether bytes follow it.
  Sequence seq(d2i_ASN1_SEQUENCE_ANY(nullptr, &p, static_cast<long>(der.size())));
  if (!seq || sk_ASN1_TYPE_num(seq.get()) < 2) return std::nullopt;
  IntegerPair pair{integerAt(seq.get(), 0), integerAt(seq.get(), 1)};
  if (!pair.modulus || !pair.exponent) return std::nullopt;
  // A sequence of three or more items, or one followed by extra bytes, is not exact and goes to
  // looseKey instead.
  pair.exact = sk_ASN1_TYPE_num(seq.get()) == 2 && p == der.data() + der.size();
  return pair;
}

// PKCS #1 asks for a positive modulus and an exponent from 1 to 2^31-1.
bool isPKCS1(const IntegerPair& pair) {
  Bignum limit(BN_new());
  BN_set_word(limit.get(), 0x7FFFFFFF);
  return pair.exact && !BN_is_negative(pair.modulus.get()) && !BN_is_zero(pair.modulus.get()) &&
         !BN_is_negative(pair.exponent.get()) && !BN_is_zero(pair.exponent.get()) &&
         BN_cmp(pair.exponent.get(), limit.get()) <= 0;
}

// The lowest 64 bits of n's magnitude, with n's sign, as a signed number.
int64_t lowest64(const BIGNUM* n) {
  // The sign is removed before masking, so the 64 bits kept are those of the magnitude.
  Bignum low(BN_dup(n));
  BN_set_negative(low.get(), 0);
  BN_mask_bits(low.get(), 64);
  uint8_t bytes[8];
  // Writes eight big-endian bytes, zero-filled on the left, which the loop reads back most
  // significant first.
  BN_bn2binpad(low.get(), bytes, sizeof bytes);
  uint64_t magnitude = 0;
  for (uint8_t b : bytes) magnitude = magnitude << 8 | b;
  // For example, -65537 gives magnitude 65537 and returns -65537, while 2^64+3 returns 3.
  return static_cast<int64_t>(BN_is_negative(n) ? 0 - magnitude : magnitude);
}

ossl::Pkey rsaKey(const BIGNUM* modulus, const BIGNUM* exponent) {
  using ParamBuild = std::unique_ptr<OSSL_PARAM_BLD, ossl::Deleter<OSSL_PARAM_BLD_free>>;
  using Params = std::unique_ptr<OSSL_PARAM, ossl::Deleter<OSSL_PARAM_free>>;
  using KeyContext = std::unique_ptr<EVP_PKEY_CTX, ossl::Deleter<EVP_PKEY_CTX_free>>;
  // Any failure here returns null rather than an error, so parseRSAPublicKey falls through to the
  // next reading.
  ParamBuild build(OSSL_PARAM_BLD_new());
  if (!build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, modulus) ||
      !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, exponent)) {
    return nullptr;
  }
  Params params(OSSL_PARAM_BLD_to_param(build.get()));
  KeyContext ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* key = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
    return nullptr;
  }
  return ossl::Pkey(key);
}

// A modulus and exponent that are not a strict PKCS #1 key: the exponent
// is cut to 64 bits. Only positive values make a key.
ossl::Pkey looseKey(const IntegerPair& pair) {
  const int64_t exponent = lowest64(pair.exponent.get());
  // Zero, negative exponents, and low 64 bits with the top bit set (negative once signed) all give
  // no key.
  if (exponent <= 0 || BN_is_negative(pair.modulus.get()) || BN_is_zero(pair.modulus.get())) return nullptr;
  Bignum e(BN_new());
  if (!e || !BN_set_word(e.get(), static_cast<BN_ULONG>(exponent))) return nullptr;
  return rsaKey(pair.modulus.get(), e.get());
}

}  // namespace

base::Result<ossl::Pkey> parseRSAPublicKey(std::span<const uint8_t> der) {
  ERR_clear_error();
  if (std::optional<IntegerPair> pair = readIntegerPair(der)) {
    // A sequence that parses but yields no key is not an error; the bytes are tried as a
    // SubjectPublicKeyInfo.
    ossl::Pkey key = isPKCS1(*pair) ? rsaKey(pair->modulus.get(), pair->exponent.get()) : looseKey(*pair);
    if (key) return key;
  }
  ERR_clear_error();
  const unsigned char* p = der.data();
  ossl::Pkey key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
  if (!key) return base::Wrap(ossl::LastError("not a public key"), "parse DevicePublicKey");
  // A well-formed public key of another algorithm is rejected here.
  if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return base::Error("DevicePublicKey is not RSA");
  return key;
}

// If encoding fails, size is not positive and the digest stays zero-filled; OPENSSL_free accepts
// the null pointer left in der.
std::array<uint8_t, 20> ski(EVP_PKEY* key) {
  std::array<uint8_t, 20> digest{};
  unsigned char* der = nullptr;
  const int size = i2d_PublicKey(key, &der);
  if (size > 0) SHA1(der, static_cast<size_t>(size), digest.data());
  OPENSSL_free(der);
  return digest;
}

}  // namespace lockdown
