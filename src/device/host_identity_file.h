// Where this computer keeps its host identity (lockdown::HostIdentity), so
// that every phone it pairs with, today or in a later run, gets the same
// keys instead of new ones.
//
// The file is an XML property list with the pair record's key names
// (HostID, RootCertificate, RootPrivateKey, HostCertificate,
// HostPrivateKey) at $XDG_DATA_HOME/tarnwick/host-identity.plist, or
// ~/.local/share/tarnwick/host-identity.plist. It holds private keys, so
// only its user may read it (0600, in a 0700 folder); a file that others
// can read, that belongs to someone else, or that is damaged is not used
// and is replaced by a new identity. Nothing here ever prints what the file
// holds. Pair records carry their own copy of the keys, so records made
// with an earlier identity stay valid when the identity is made anew.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "lockdown/host_identity.h"

namespace device {

// The identity file's path from the environment; none when neither
// XDG_DATA_HOME nor a home folder is known.
std::optional<std::string> HostIdentityPath();

// Reads and checks the identity kept at path. Fails when the file is
// missing, is no regular file of this user, can be read by others, or does
// not hold a whole, valid identity (lockdown::CheckHostIdentity).
base::Result<lockdown::HostIdentity> LoadHostIdentity(const std::string& path);

// Writes identity to path (0600; missing folders are made 0700), replacing
// any file there in one step.
base::Status SaveHostIdentity(const std::string& path, const lockdown::HostIdentity& identity);

// The identity kept at path, or a new one (saved there) when none is usable
// or path is none. A new identity that cannot be saved still serves the
// caller. Fails only when no identity can be made.
base::Result<lockdown::HostIdentity> KeptHostIdentity(const std::optional<std::string>& path);

// This computer's identity: KeptHostIdentity at HostIdentityPath(), read
// or made once per path in the process and then kept in memory. Safe from
// any thread; callers that arrive while it is being made wait for it.
base::Result<lockdown::HostIdentity> ThisHostIdentity();

}  // namespace device
