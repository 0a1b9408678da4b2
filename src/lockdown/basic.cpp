/*
 * Reads four root-domain values over a short lockdown connection, turning each failed or non-text
 * value into an empty string.
 */
#include "lockdown/basic.h"

#include "lockdown/client.h"

namespace lockdown {

base::Result<Basic> ReadBasic(const usbmux::Device& dev) {
  std::unique_ptr<Client> client = TRY(Connect(dev));
  auto read = [&](const char* key) {
    auto value = client->GetValue("", key);
    const std::string* text = value.ok() ? value->AsString() : nullptr;
    return text ? *text : std::string();
  };
  Basic basic;
  basic.DeviceName = read("DeviceName");
  basic.ProductType = read("ProductType");
  basic.ProductVersion = read("ProductVersion");
  basic.DeviceClass = read("DeviceClass");
  // A close failure is ignored because every value has already been read.
  base::IgnoreErrorBecause(client->Close(), "the values are already read");
  return basic;
}

}  // namespace lockdown
