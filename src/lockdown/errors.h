// The errors of the lockdown client: the device's own error replies as a
// typed Error, and the sentinels that callers test for through the wrap
// chain.
#pragma once

#include <string>

#include "base/error.h"

namespace lockdown {

// "lockdown: value missing": GetValue got "MissingValue" or no Value.
extern const base::Error ErrValueMissing;
// "lockdown: pair record rejected by device (InvalidHostID)": StartSession
// got "InvalidHostID" or "InvalidPairRecord"; the device no longer knows us.
extern const base::Error ErrPairRecordRejected;
// "the device refused this computer's certificate": the device answered
// the TLS handshake with a certificate alert (during the handshake up to
// TLS 1.2, on the first read after it under TLS 1.3).
extern const base::Error ErrHostCertificateRefused;
// "lockdown: service not allowed": StartService got "InvalidService" or
// "ServiceProhibited".
extern const base::Error ErrServiceNotAllowed;
// "lockdown: connection unusable after an earlier error": the client lost
// step with the device and refuses every further request.
extern const base::Error ErrBroken;
// "pairing: waiting for the user to trust this computer".
extern const base::Error ErrPairingPending;
// "pairing: the user chose not to trust this computer".
extern const base::Error ErrUserDenied;
// "pairing: the device is locked".
extern const base::Error ErrDeviceLocked;

// An error reply from lockdownd, found with base::As<lockdown::Error>().
struct Error {
  std::string Request;  // the operation that was refused
  std::string Code;     // the reply's "Error" string
};

// Returns the base::Error for a device's error reply; its text is
// "lockdown <request>: <code>" and it carries the Error as payload.
base::Error MakeError(std::string request, std::string code);

// Returns the lockdown error code carried anywhere in err's chain, or the
// empty string when err is no device error reply.
std::string ErrorCode(const base::Error& err);

}  // namespace lockdown
