/*
 * Implements the OpenSSL helpers: turning the thread's error queue into one error text, wrapping
 * byte spans as memory BIOs, and reading the first certificate or private key from PEM bytes. The
 * readers clear the queue first, so LastError reports only their own failure.
 */
#include "lockdown/ossl.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <string>

namespace lockdown::ossl {

base::Error LastError(std::string_view what) {
  std::string text(what);
  bool first = true;
  // Drains every queued code; with two entries the text is "<what>: <r1>; <r2>". Each reason is
  // cut to fit the 256-byte buffer.
  while (unsigned long code = ERR_get_error()) {
    char reason[256];
    ERR_error_string_n(code, reason, sizeof reason);
    text += first ? ": " : "; ";
    text += reason;
    first = false;
  }
  return base::Error(std::move(text));
}

Bio MemoryReader(std::span<const uint8_t> bytes) {
  // The span's size is narrowed to the int that BIO_new_mem_buf takes.
  return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

std::vector<uint8_t> MemoryContents(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // A memory BIO holding nothing yields an empty vector.
  if (size <= 0) return {};
  return std::vector<uint8_t>(data, data + size);
}

base::Result<X509Ptr> ReadCertificatePEM(std::span<const uint8_t> pem) {
  ERR_clear_error();
  Bio bio = MemoryReader(pem);
  X509Ptr cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!cert) return LastError("no PEM certificate");
  return cert;
}

base::Result<Pkey> ReadPrivateKeyPEM(std::span<const uint8_t> pem) {
  ERR_clear_error();
  Bio bio = MemoryReader(pem);
  // An empty passphrase callback: a key that asks for one is refused, never
  // prompted for on the terminal.
  auto noPassphrase = [](char*, int, int, void*) { return 0; };
  Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassphrase, nullptr) : nullptr);
  if (!key) return LastError("no PEM private key");
  return key;
}

}  // namespace lockdown::ossl
