// Removing what identifies the owner's line and accounts from a record
// before anything else sees it: phone numbers, SIM card and subscriber
// identities, and the names of accounts other than iCloud.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "plistx/value.h"

namespace inspect {

// True for keys that hold subscriber identifiers (PhoneNumber, ICCID, IMSI2, …).
bool isSubscriberKey(std::string_view key);

// Removes every entry with a subscriber key, at any depth.
void scrubSubscriber(plistx::Value& value);
void scrubSubscriber(plistx::Dictionary& dict);

// In the sync domain's classes, replaces every account or source name that
// is not "iCloud" with "(other)", keeping the positions.
void scrubAccounts(std::map<std::string, plistx::Dictionary>& domains);

}  // namespace inspect
