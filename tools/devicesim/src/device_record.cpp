#include "device_record.h"

#include <algorithm>

namespace devicesim {

namespace {

constexpr int64_t kAppleProductID = 0x12a8;  // the USB product ID of iPhones
constexpr int64_t kHighSpeed = 480000000;    // USB 2.0, which iPhones use through usbmuxd
constexpr size_t kNetworkAddressSize = 152;  // the buffer usbmuxd keeps a peer address in

// A sockaddr_in in BSD layout (length byte, family byte, port, address) at
// the start of usbmuxd's buffer. 192.0.2.x is a documentation address:
// nothing is ever sent to it.
plistx::Data networkAddress(uint32_t deviceID) {
  plistx::Data address(kNetworkAddressSize, 0);
  address[0] = 0x10;
  address[1] = 0x02;
  address[4] = 192;
  address[5] = 0;
  address[6] = 2;
  address[7] = static_cast<uint8_t>(10 + deviceID % 200);
  return address;
}

plistx::Dictionary usbProperties(const DeviceState& device) {
  std::string usbSerial = device.UDID();
  std::erase(usbSerial, '-');
  return {{"ConnectionSpeed", kHighSpeed},
          {"LocationID", int64_t{0x14100000} + device.DeviceID()},
          {"ProductID", kAppleProductID},
          {"USBSerialNumber", usbSerial}};
}

plistx::Dictionary networkProperties(const DeviceState& device) {
  const std::string mac = device.Spec().wifiAddress;
  return {{"EscapedFullServiceName", mac + "@fe80::" + std::to_string(device.DeviceID()) +
                                         "._apple-mobdev2._tcp.local."},
          {"InterfaceIndex", int64_t{2}},
          {"NetworkAddress", networkAddress(device.DeviceID())}};
}

}  // namespace

plistx::Dictionary DeviceRecord(const DeviceState& device) {
  const bool usb = device.Spec().connectionType == "USB";
  plistx::Dictionary props = usb ? usbProperties(device) : networkProperties(device);
  props["ConnectionType"] = device.Spec().connectionType;
  props["DeviceID"] = int64_t{device.DeviceID()};
  props["SerialNumber"] = device.UDID();
  props["UDID"] = device.UDID();
  if (const auto* extra = plistx::Dict(plistx::Get(device.ProfileDict(), "Connection"))) {
    for (const auto& [key, value] : *extra) props[key] = value;
  }
  return {{"DeviceID", int64_t{device.DeviceID()}}, {"MessageType", "Attached"}, {"Properties", props}};
}

}  // namespace devicesim
