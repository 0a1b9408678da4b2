/*
 * Defines the client's sentinel errors as fixed instances that callers compare against through the
 * wrap chain, and builds and reads back the typed payload of a device error reply.
 */
#include "lockdown/errors.h"

namespace lockdown {

const base::Error ErrValueMissing = base::Error::Sentinel("lockdown: value missing");
const base::Error ErrPairRecordRejected =
    base::Error::Sentinel("lockdown: pair record rejected by device (InvalidHostID)");
const base::Error ErrHostCertificateRefused =
    base::Error::Sentinel("the device refused this computer's certificate");
const base::Error ErrServiceNotAllowed = base::Error::Sentinel("lockdown: service not allowed");
const base::Error ErrBroken = base::Error::Sentinel("lockdown: connection unusable after an earlier error");
const base::Error ErrPairingPending =
    base::Error::Sentinel("pairing: waiting for the user to trust this computer");
const base::Error ErrUserDenied = base::Error::Sentinel("pairing: the user chose not to trust this computer");
const base::Error ErrDeviceLocked = base::Error::Sentinel("pairing: the device is locked");

// For request "StartService" and code "InvalidService" the text is "lockdown StartService:
// InvalidService", and both strings are also kept in the Error payload.
base::Error MakeError(std::string request, std::string code) {
  std::string text = "lockdown " + request + ": " + code;
  return base::Error::WithPayload(std::move(text), Error{std::move(request), std::move(code)});
}

std::string ErrorCode(const base::Error& err) {
  const Error* reply = base::As<Error>(err);
  // A null from base::As means err carries no Error payload, and the empty string then stands for
  // "no device error".
  return reply ? reply->Code : std::string();
}

}  // namespace lockdown
