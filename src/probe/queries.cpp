/*
 * Builds the fixed list of IORegistry queries once, during static initialisation, and gives a
 * query's text form. The list holds four whole-plane or root queries. Then each listed name is
 * asked twice, once in IODeviceTree and once with no plane. Then each listed class is asked with
 * no plane and no name. That gives 4 + 15×2 + 35 = 69 queries.
 */
#include "probe/probe.h"

namespace probe {
namespace {

std::vector<Query> allQueries() {
  std::vector<Query> out{{"IODeviceTree", "", ""}, {"IOService", "", ""}, {"IODeviceTree", "device-tree", ""},
                         {"IOService", "Root", ""}};
  for (const char* name : {"chosen", "product", "arm-io", "defaults", "options", "buttons", "baseband", "camera",
                           "display", "lcd", "backlight", "mesa", "pearl", "sep", "syscfg"}) {
    out.push_back({"IODeviceTree", name, ""});
    out.push_back({"", name, ""});
  }
  for (const char* cls :
       {"AppleH9CamIn", "AppleH10CamIn", "AppleH11CamIn", "AppleH12CamIn", "AppleH13CamIn", "AppleH14CamIn",
        "AppleH15CamIn", "AppleH16CamIn", "AppleMultitouchSPI", "AppleMultitouchZ2SPI", "AppleMultitouchN1SPI",
        "AppleMultitouchDevice", "AppleCLCD", "AppleCLCD2", "IOMobileFramebuffer", "AppleARMBacklight", "AppleDisplay",
        "AppleSEPManager", "ApplePearlSEPDriver", "AppleBiometricSensor", "AppleMesaSEPDriver", "AppleProxDriver",
        "AppleANS2NVMeController", "AppleANS3NVMeController", "AppleEmbeddedNVMeController", "AppleBasebandPCI",
        "AppleBaseband", "AppleSmartBattery", "AppleHPMDevice", "AppleTriStar", "AppleSPUHIDDevice",
        "AppleAOPAudioDevice", "AppleSmartBatteryManager", "AppleARMPMUCharger", "AppleHPMInterface"}) {
    out.push_back({"", "", cls});
  }
  return out;
}

}  // namespace

const std::vector<Query> queries = allQueries();

// Fields are checked in the order plane, name, class. Empty ones are skipped, and a space goes
// only between present ones. Example: {"", "chosen", ""} gives "name=chosen". This text also keys
// each answer in the written property list.
std::string Query::String() const {
  std::string out;
  for (const auto& [label, value] : {std::pair{"plane", &Plane}, {"name", &Name}, {"class", &Class}}) {
    if (value->empty()) continue;
    if (!out.empty()) out += ' ';
    out += std::string(label) + "=" + *value;
  }
  return out;
}

// 2×50 + 69 = 169 planned items. The report holds fewer when the lockdown pass stops early or
// MobileGestalt fails as a whole.
size_t ItemCount() { return 2 * probeKeyNames.size() + queries.size(); }

}  // namespace probe
