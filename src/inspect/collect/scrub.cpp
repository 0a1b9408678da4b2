/*
 * Removes subscriber identifiers from a collected record and masks account names in the sync
 * domain. The two scrubSubscriber overloads call each other to walk dictionaries and arrays to any
 * depth. RawData::scrub runs that walk over Root, each read domain and Gestalt, then masks the
 * accounts.
 */
#include "inspect/collect/scrub.h"

#include <re2/re2.h>

#include "inspect/collect/raw_data.h"

namespace inspect {

namespace {

constexpr const char* kSyncDomain = "com.apple.mobile.data_sync";
constexpr const char* kKeptAccount = "iCloud";
constexpr const char* kOtherAccount = "(other)";

const RE2& subscriberPattern() {
  // The trailing \d* also matches numbered keys such as IMSI2 or PhoneNumber1. FullMatch requires
  // the whole key to match, so a longer key that merely begins with one of these names is kept.
  static const RE2 pattern(
      R"(^(?:PhoneNumber|IntegratedCircuitCardIdentity|InternationalMobileSubscriberIdentity|ICCID|IMSI)\d*$)");
  return pattern;
}

void maskAccounts(plistx::Value* list) {
  plistx::Array* names = list ? list->AsArray() : nullptr;
  if (!names) return;
  for (plistx::Value& name : *names) {
    const std::string* text = name.AsString();
    // Any element that is not exactly the string "iCloud", non-string values included, is
    // overwritten with "(other)" in place, so the list keeps its length and order.
    if (!text || *text != kKeptAccount) name = plistx::Value(kOtherAccount);
  }
}

}  // namespace

bool isSubscriberKey(std::string_view key) {
  return RE2::FullMatch(re2::StringPiece(key.data(), key.size()), subscriberPattern());
}

void scrubSubscriber(plistx::Dictionary& dict) {
  // Matching entries are erased before the loop below, so the recursion never walks into a removed
  // value.
  erase_if(dict, [](const auto& entry) { return isSubscriberKey(entry.first.view()); });
  for (auto& entry : dict) scrubSubscriber(entry.second);
}

void scrubSubscriber(plistx::Value& value) {
  if (plistx::Dictionary* dict = value.AsDict()) {
    scrubSubscriber(*dict);
  } else if (plistx::Array* items = value.AsArray()) {
    for (plistx::Value& item : *items) scrubSubscriber(item);
  }
}

void scrubAccounts(std::map<std::string, plistx::Dictionary>& domains) {
  auto sync = domains.find(kSyncDomain);
  if (sync == domains.end()) return;
  for (auto& entry : sync->second) {
    // Classes that are not dictionaries are skipped. A missing AccountNames or Sources key passes
    // null, which maskAccounts ignores.
    plistx::Dictionary* syncClass = entry.second.AsDict();
    if (!syncClass) continue;
    auto names = syncClass->find("AccountNames");
    maskAccounts(names == syncClass->end() ? nullptr : &names->second);
    auto sources = syncClass->find("Sources");
    maskAccounts(sources == syncClass->end() ? nullptr : &sources->second);
  }
}

// Identity, state and parts tables stay as read: they hold no subscriber
// data, and the checks compare them value for value.
void RawData::scrub() {
  scrubSubscriber(Root);
  for (auto& domain : Domains) scrubSubscriber(domain.second);
  if (Gestalt) scrubSubscriber(*Gestalt);
  scrubAccounts(Domains);
}

}  // namespace inspect
