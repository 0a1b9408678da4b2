// Opening and pairing devices against the device simulator, reached through
// a relay that shows what the host said to usbmuxd and, before a session
// starts, to lockdownd.
#include "device/device.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "device/host_identity_file.h"
#include "fake_lockdownd.h"
#include "lockdown/basic.h"
#include "lockdown/tls_stream.h"
#include "plistx/codec.h"
#include "plistx/framed.h"
#include "profile.h"
#include "simulator.h"
#include "test_identity.h"
#include "usbmux_tap.h"

namespace {

using plistx::Dictionary;
using plistx::Value;

// Returns the string stored under key, or an empty string when the key is absent or holds no
// string, so tests can compare the result directly.
std::string text(const Dictionary& d, const char* key) { return plistx::String(plistx::Get(d, key)).value_or(""); }

// Each test gets its own temporary directory holding the simulator's socket, the tap's socket and
// the data directory, and the host code reaches the simulator only through the tap, so tests can
// count and read the requests it relays.
class DeviceLink : public ::testing::Test {
 protected:
  // The order matters: the simulator must listen on sim.sock before the tap is started toward it,
  // and USBMUXD_SOCKET_ADDRESS points at the tap so every later usbmux::Dial in the test passes
  // through it.
  void SetUp() override {
    // mkdtemp overwrites the XXXXXX in place, so dir holds the real directory name after the call.
    char dir[] = "/tmp/tarnwick-device-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    auto started = m_sim.Start("unix:" + m_dir + "/sim.sock");
    ASSERT_TRUE(started.ok()) << started.error().Text();
    auto tap = testing_device::UsbmuxTap::Start(m_dir + "/tap.sock", m_dir + "/sim.sock");
    ASSERT_TRUE(tap.ok()) << tap.error().Text();
    m_tap = std::move(*tap);
    setenv("USBMUXD_SOCKET_ADDRESS", m_tap->Address().c_str(), 1);
    // This computer's host identity is kept here, not in the user's home.
    setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
  }

  // Teardown runs in reverse of SetUp: the tap is released before the simulator stops, then the
  // whole directory goes, including sockets and the kept host identity.
  void TearDown() override {
    m_tap.reset();
    m_sim.Stop();
    std::filesystem::remove_all(m_dir);
  }

  // A shipped profile, as shipped.
  static devicesim::Profile shipped(const char* name) {
    // On a load failure the test is marked failed but keeps running with an empty Profile rather
    // than aborting inside this static helper.
    auto profile = devicesim::LoadProfile(devicesim::ShippedProfilesDir() + "/" + name);
    EXPECT_TRUE(profile.ok()) << profile.error().Text();
    return profile.ok() ? std::move(*profile) : devicesim::Profile{};
  }
  // The clean phone with its Pairing entry replaced.
  static devicesim::Profile phone(Dictionary pairing = {}) {
    devicesim::Profile profile = shipped("clean-iphone15");
    // The whole Pairing entry is replaced; with the default argument the phone gets an empty one.
    profile.dict["Pairing"] = std::move(pairing);
    return profile;
  }
  // Attaching this profile leaves the simulator's usbmuxd already holding a pair record, which is
  // why tests can Open it or read its record without pairing first.
  static devicesim::Profile pairedPhone() { return phone(testing_lockdown::Dict({{"AlreadyPaired", true}})); }
  // The clean phone under another UDID: a second phone of the same kind.
  static devicesim::Profile otherPhone(const char* udid) {
    devicesim::Profile profile = phone();
    (*profile.dict["Lockdown"].AsDict()->at("Root").AsDict())["UniqueDeviceID"] = std::string(udid);
    return profile;
  }

  static std::string rootValue(const devicesim::Profile& profile, const char* key) {
    // Walks Lockdown, then Root, then key; yields an empty string when any step is missing or not
    // a string.
    return plistx::String(plistx::Path(profile.dict, {"Lockdown", "Root", key})).value_or("");
  }

  usbmux::Device attach(devicesim::Profile profile) {
    // The UDID is read before the profile is moved into the simulator.
    const std::string udid = rootValue(profile, "UniqueDeviceID");
    auto id = m_sim.Attach(std::move(profile));
    EXPECT_TRUE(id.ok()) << id.error().Text();
    // The simulator's id becomes the DeviceID, 0 if attaching failed, with the connection type
    // fixed to USB.
    return {id.ok() ? int64_t{*id} : 0, udid, "USB"};
  }

  // Uses a fresh usbmuxd connection, which goes through the tap like the host's own calls; a
  // failed read yields a default PairRecord so the test can continue to its other checks.
  usbmux::PairRecord storedRecord(const std::string& udid) {
    auto conn = usbmux::Dial();
    EXPECT_TRUE(conn.ok());
    auto record = (*conn)->ReadPairRecord(udid);
    EXPECT_TRUE(record.ok()) << record.error().Text();
    return record.ok() ? *record : usbmux::PairRecord{};
  }

  // ASSERT inside a void helper only returns from the helper; the calling test goes on.
  void storeRecord(const usbmux::Device& dev, const usbmux::PairRecord& record) {
    auto conn = usbmux::Dial();
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE((*conn)->SavePairRecord(dev.UDID, dev.DeviceID, record).ok());
  }

  // Filters the plain lockdownd requests the tap decoded by their Request field; requests sent
  // inside a TLS session are not among them.
  std::vector<Dictionary> lockdownRequests(const std::string& op) {
    std::vector<Dictionary> found;
    for (Dictionary& request : m_tap->LockdownRequests()) {
      if (text(request, "Request") == op) found.push_back(std::move(request));
    }
    return found;
  }

  std::string m_dir;
  devicesim::Simulator m_sim;
  std::unique_ptr<testing_device::UsbmuxTap> m_tap;
};

// ReadBasic reads without a session, while GetValue of SerialNumber needs one; comparing GetValue
// counts before and after shows which path each read took.
TEST_F(DeviceLink, ReadsValuesWithoutAndWithASession) {
  const devicesim::Profile profile = pairedPhone();
  const usbmux::Device dev = attach(profile);

  auto basic = lockdown::ReadBasic(dev);
  ASSERT_TRUE(basic.ok()) << basic.error().Text();
  EXPECT_EQ(basic->DeviceName, rootValue(profile, "DeviceName"));
  EXPECT_EQ(basic->ProductType, rootValue(profile, "ProductType"));
  EXPECT_EQ(basic->ProductVersion, rootValue(profile, "ProductVersion"));
  EXPECT_EQ(basic->DeviceClass, "iPhone");
  EXPECT_FALSE(basic->DeviceName.empty());
  // The basic read took four plain GetValue requests and, having started no session, sent no
  // StopSession.
  EXPECT_EQ(lockdownRequests("GetValue").size(), 4u);
  EXPECT_TRUE(lockdownRequests("StopSession").empty()) << "no session, no StopSession";

  auto client = device::Open(dev);
  ASSERT_TRUE(client.ok()) << client.error().Text();
  // The empty domain selects the root domain.
  auto serial = (*client)->GetValue("", "SerialNumber");  // told only in a session
  ASSERT_TRUE(serial.ok()) << serial.error().Text();
  EXPECT_EQ(*serial, Value(rootValue(profile, "SerialNumber")));
  auto root = (*client)->GetDomain("");
  ASSERT_TRUE(root.ok()) << root.error().Text();
  EXPECT_TRUE(root->contains("SerialNumber"));
  EXPECT_TRUE((*client)->Close().ok());
  // Still four after the session's GetValue and GetDomain, because those went over TLS where the
  // tap cannot read them.
  EXPECT_EQ(lockdownRequests("GetValue").size(), 4u) << "session requests travel over TLS";
}

// With DeviceName erased from Root, the simulator has no value to give; ReadBasic still succeeds,
// leaving just that field empty while the others fill.
TEST_F(DeviceLink, ReadBasicLeavesRefusedValuesEmpty) {
  devicesim::Profile profile = phone();
  profile.dict["Lockdown"].AsDict()->at("Root").AsDict()->erase("DeviceName");
  auto basic = lockdown::ReadBasic(attach(profile));
  ASSERT_TRUE(basic.ok()) << basic.error().Text();
  EXPECT_EQ(basic->DeviceName, "");
  EXPECT_EQ(basic->ProductType, rootValue(profile, "ProductType"));
}

// StartService reports the service's name, port and whether it needs TLS, and DialService takes
// exactly those three; a GetProfileList round trip answered Acknowledged shows the framed channel
// works.
TEST_F(DeviceLink, StartsAndDialsAServiceOverTLS) {
  const usbmux::Device dev = attach(pairedPhone());
  auto client = device::Open(dev);
  ASSERT_TRUE(client.ok()) << client.error().Text();
  auto started = (*client)->StartService("com.apple.mobile.MCInstall");
  ASSERT_TRUE(started.ok()) << started.error().Text();
  EXPECT_TRUE(started->TLS);
  auto service = (*client)->DialService(started->Name, started->Port, started->TLS);
  ASSERT_TRUE(service.ok()) << service.error().Text();
  ASSERT_TRUE(plistx::WriteFramed(**service, Value(Dictionary{{"RequestType", "GetProfileList"}})).ok());
  auto reply = plistx::ReadFramed(**service);
  ASSERT_TRUE(reply.ok()) << reply.error().Text();
  EXPECT_EQ(text(*reply, "Status"), "Acknowledged");
  (*service)->Close();
  EXPECT_TRUE((*client)->Close().ok());
}

// lockdown::Connect gives a client without a pair record, unlike device::Open, so a TLS service is
// refused with the quoted error rather than attempted.
TEST_F(DeviceLink, TLSServiceWithoutSessionIsRefusedBeforeAnyHandshake) {
  const usbmux::Device dev = attach(pairedPhone());
  auto client = lockdown::Connect(dev);
  ASSERT_TRUE(client.ok()) << client.error().Text();
  auto service = (*client)->DialService("com.apple.mobile.MCInstall", lockdown::kPort, true);
  ASSERT_FALSE(service.ok());
  EXPECT_EQ(service.error().Text(), "lockdown: service needs TLS but there is no pair record");
  EXPECT_TRUE((*client)->Close().ok());
}

// The escrow-locked phone starts the service only when the host sends the record's escrow bag, so
// OpenService succeeding shows the bag went along.
TEST_F(DeviceLink, EscrowLockedServiceStartsWithTheRecordsBag) {
  devicesim::Profile profile = pairedPhone();
  profile.dict["EscrowLocked"] = true;
  auto client = device::Open(attach(std::move(profile)));
  ASSERT_TRUE(client.ok()) << client.error().Text();
  auto service = (*client)->OpenService("com.apple.mobile.diagnostics_relay");
  EXPECT_TRUE(service.ok()) << service.error().Text();
}

// Before pairing, Open reports ErrNotTrusted; the profile then answers Pair as pending twice
// before accepting.
TEST_F(DeviceLink, PairsADeviceThatAsksTwiceThenAccepts) {
  const devicesim::Profile profile = shipped("untrusted-iphone13");  // pending twice, then trusted
  const usbmux::Device dev = attach(profile);
  auto unpaired = device::Open(dev);
  ASSERT_FALSE(unpaired.ok());
  EXPECT_TRUE(base::Is(unpaired.error(), device::ErrNotTrusted)) << unpaired.error().Text();

  // One Pairing object is reused for all three attempts, which is why the host identity is made
  // once and ReadBUID is counted once.
  lockdown::Pairing pairing;
  for (int attempt = 0; attempt < 2; ++attempt) {
    base::Status pending = device::Pair(dev, pairing);
    ASSERT_FALSE(pending.ok());
    EXPECT_TRUE(pending.error().SameAs(lockdown::ErrPairingPending)) << pending.error().Text();
  }
  base::Status paired = device::Pair(dev, pairing);
  ASSERT_TRUE(paired.ok()) << paired.error().Text();

  // One identity offered every time, made once: one ReadBUID.
  EXPECT_EQ(m_tap->Count("ReadBUID"), 1);
  const std::vector<Dictionary> offers = lockdownRequests("Pair");
  // Three Pair requests: two answered pending, one accepted.
  ASSERT_EQ(offers.size(), 3u);
  const Dictionary* offered = plistx::Dict(plistx::Get(offers[0], "PairRecord"));
  ASSERT_NE(offered, nullptr);
  std::vector<std::string> keys;
  // The offered record must hold exactly these five keys, none of them a private key.
  for (const auto& [key, value] : *offered) keys.push_back(key.str());
  EXPECT_EQ(keys, (std::vector<std::string>{"DeviceCertificate", "HostCertificate", "HostID", "RootCertificate",
                                            "SystemBUID"}));
  for (const Dictionary& offer : offers) {
    // Every attempt offers the identical record, with ProtocolVersion 2 and ExtendedPairingErrors
    // set.
    EXPECT_EQ(*plistx::Get(offer, "PairRecord"), Value(*offered));
    EXPECT_EQ(text(offer, "ProtocolVersion"), "2");
    EXPECT_TRUE(plistx::Bool(plistx::Path(offer, {"PairingOptions", "ExtendedPairingErrors"})));
  }
  // The first offer is encoded as XML and searched for a PEM private key marker.
  const std::string xml = *plistx::EncodeXML(Value(offers[0]));
  EXPECT_EQ(xml.find("PRIVATE KEY"), std::string::npos) << "private keys never leave the host";

  // The record is saved with usbmuxd, and the next Open uses it.
  const usbmux::PairRecord saved = storedRecord(dev.UDID);
  EXPECT_EQ(saved.HostID, text(*offered, "HostID"));
  // SystemBUID is the simulator's, fetched by that single ReadBUID.
  EXPECT_EQ(saved.SystemBUID, m_sim.BUID());
  EXPECT_EQ(Value(saved.HostCertificate), *plistx::Get(*offered, "HostCertificate"));
  EXPECT_EQ(Value(saved.DeviceCertificate), *plistx::Get(*offered, "DeviceCertificate"));
  EXPECT_EQ(Value(saved.RootCertificate), *plistx::Get(*offered, "RootCertificate"));
  // The saved record carries the private keys and escrow bag that the offer left out.
  EXPECT_FALSE(saved.HostPrivateKey.empty());
  EXPECT_FALSE(saved.RootPrivateKey.empty());
  EXPECT_FALSE(saved.EscrowBag.empty());
  // The record's WiFiMACAddress comes from the profile's WiFiAddress value.
  EXPECT_EQ(saved.WiFiMACAddress, rootValue(profile, "WiFiAddress"));

  auto client = device::Open(dev);
  ASSERT_TRUE(client.ok()) << client.error().Text();
  EXPECT_TRUE((*client)->GetValue("", "SerialNumber").ok());
}

// Each case attaches a new phone, pairs, expects the matching error, and checks that the simulator
// stored no record after the refusal.
TEST_F(DeviceLink, UserAnswersBecomeTheirErrors) {
  devicesim::Profile denied = phone(testing_lockdown::Dict({{"State", "Denied"}}));
  struct Case {
    const char* name;
    devicesim::Profile profile;
    const base::Error& want;
  };
  // Profiles are moved into attach below, so this table can be walked once only.
  Case cases[] = {{"locked", shipped("locked-iphone"), lockdown::ErrDeviceLocked},
                  {"denied", std::move(denied), lockdown::ErrUserDenied}};
  for (Case& c : cases) {
    const usbmux::Device dev = attach(std::move(c.profile));
    lockdown::Pairing pairing;
    base::Status paired = device::Pair(dev, pairing);
    ASSERT_FALSE(paired.ok()) << c.name;
    EXPECT_TRUE(paired.error().SameAs(c.want)) << c.name << ": " << paired.error().Text();
    // StoredPairRecord looks at the simulator's store directly, not through the tap.
    EXPECT_FALSE(m_sim.StoredPairRecord(dev.UDID).has_value()) << c.name;
  }
}

// This phone gives its public key in SubjectPublicKeyInfo form; pairing and a later session must
// still succeed.
TEST_F(DeviceLink, DeviceKeyAsSubjectPublicKeyInfoPairs) {
  const usbmux::Device dev = attach(phone(testing_lockdown::Dict({{"PublicKeyForm", "SubjectPublicKeyInfo"}})));
  lockdown::Pairing pairing;
  base::Status paired = device::Pair(dev, pairing);
  ASSERT_TRUE(paired.ok()) << paired.error().Text();
  auto client = device::Open(dev);
  EXPECT_TRUE(client.ok()) << client.error().Text();
}

// The stored record now names a HostID the phone never paired with, and Open reports that as
// ErrNotTrusted.
TEST_F(DeviceLink, RecordTheDeviceNoLongerKnowsMeansNotTrusted) {
  const usbmux::Device dev = attach(pairedPhone());
  usbmux::PairRecord record = storedRecord(dev.UDID);
  record.HostID = "2F1D0C3B-5A49-4E38-9D27-1C0B9A8F7E6D";
  storeRecord(dev, record);
  auto client = device::Open(dev);
  ASSERT_FALSE(client.ok());
  EXPECT_TRUE(client.error().SameAs(device::ErrNotTrusted)) << client.error().Text();
}

// A device certificate from another identity makes the TLS handshake fail; the error is not
// ErrNotTrusted but names the key mismatch.
TEST_F(DeviceLink, DevicePresentingAnotherKeyFailsTheHandshake) {
  const usbmux::Device dev = attach(pairedPhone());
  usbmux::PairRecord record = storedRecord(dev.UDID);
  record.DeviceCertificate = testing_lockdown::Stranger().certs.device;
  storeRecord(dev, record);
  auto client = device::Open(dev);
  ASSERT_FALSE(client.ok());
  EXPECT_FALSE(base::Is(client.error(), device::ErrNotTrusted));
  EXPECT_EQ(client.error().Text(),
            "start session: lockdown session TLS: tls handshake: the device's key does not match the pair "
            "record's DeviceCertificate");
}

// Faults are set after Open, so the session starts normally and only the StartService reply is
// wrong; afterwards the client reports itself broken and later requests fail with ErrBroken too.
TEST_F(DeviceLink, ReplyToTheWrongRequestBreaksTheClient) {
  const usbmux::Device dev = attach(pairedPhone());
  auto client = device::Open(dev);
  ASSERT_TRUE(client.ok()) << client.error().Text();
  devicesim::Faults faults;
  faults.wrongReplyOn = "StartService";
  ASSERT_TRUE(m_sim.SetFaults(dev.UDID, faults).ok());

  auto service = (*client)->OpenService("com.apple.mobile.diagnostics_relay");
  ASSERT_FALSE(service.ok());
  EXPECT_TRUE(base::Is(service.error(), lockdown::ErrBroken)) << service.error().Text();
  EXPECT_TRUE((*client)->Broken());
  auto next = (*client)->GetValue("", "SerialNumber");
  ASSERT_FALSE(next.ok());
  EXPECT_TRUE(next.error().SameAs(lockdown::ErrBroken));
}

// The client is built directly on the fake's end, with dev so the resulting record is saved with
// the simulator's usbmuxd.
TEST_F(DeviceLink, PairingReplyWithoutEscrowBagSavesAnEmptyOne) {
  // usbmuxd is the simulator's; lockdownd is a fake that accepts at once
  // and hands out no escrow bag.
  const usbmux::Device dev = attach(phone());
  const plistx::Data devicePub = testing_lockdown::PublicKeyPEM(testing_lockdown::Identity().deviceKey.get(), true);
  // The fake answers GetValue with the device public key and Pair with an empty dictionary, so the
  // reply holds no EscrowBag.
  testing_lockdown::FakeLockdownd fake(testing_lockdown::ByRequest(
      {{"GetValue", testing_lockdown::Dict({{"Value", devicePub}})}, {"Pair", Dictionary{}}}));
  lockdown::Client client(fake.ClientEnd(), dev);
  lockdown::Pairing pairing;
  auto record = client.Pair(pairing);
  ASSERT_TRUE(record.ok()) << record.error().Text();
  EXPECT_TRUE(record->EscrowBag.empty());
  // The saved record holds an empty bag and the HostID Pair returned.
  EXPECT_EQ(storedRecord(dev.UDID).EscrowBag, plistx::Data{});
  EXPECT_EQ(storedRecord(dev.UDID).HostID, record->HostID);
}

// One host identity for every phone: the second phone is offered the keys
// and certificates the first one got, and only its device certificate is
// new.
TEST_F(DeviceLink, SecondPhoneIsPairedWithTheSameHostIdentity) {
  const usbmux::Device first = attach(phone());
  const usbmux::Device second = attach(otherPhone("00008120-001F5DACDCC99397"));
  // Each phone gets a fresh Pairing, yet both records share one host identity, so it comes from
  // outside the Pairing object: the kept file checked below.
  for (const usbmux::Device& dev : {first, second}) {
    lockdown::Pairing pairing;
    base::Status paired = device::Pair(dev, pairing);
    ASSERT_TRUE(paired.ok()) << paired.error().Text();
  }
  const usbmux::PairRecord a = storedRecord(first.UDID), b = storedRecord(second.UDID);
  EXPECT_EQ(a.HostID, b.HostID);
  EXPECT_EQ(a.HostCertificate, b.HostCertificate);
  EXPECT_EQ(a.HostPrivateKey, b.HostPrivateKey);
  EXPECT_EQ(a.RootCertificate, b.RootCertificate);
  EXPECT_EQ(a.RootPrivateKey, b.RootPrivateKey);
  EXPECT_NE(a.DeviceCertificate, b.DeviceCertificate);
  for (const usbmux::Device& dev : {first, second}) {
    auto client = device::Open(dev);
    EXPECT_TRUE(client.ok()) << client.error().Text();
  }

  // Kept for the next run, readable by this user alone.
  const std::optional<std::string> path = device::HostIdentityPath();
  // The path follows XDG_DATA_HOME, set in SetUp, plus tarnwick/host-identity.plist.
  ASSERT_EQ(path, m_dir + "/data/tarnwick/host-identity.plist");
  struct stat file {}, folder {};
  ASSERT_EQ(::stat(path->c_str(), &file), 0);
  ASSERT_EQ(::stat((m_dir + "/data/tarnwick").c_str(), &folder), 0);
  // Masking with 0777 keeps only permission bits: owner read and write for the file, owner access
  // for the folder.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  auto kept = device::LoadHostIdentity(*path);
  ASSERT_TRUE(kept.ok()) << kept.error().Text();
  EXPECT_EQ(kept->HostID, a.HostID);
  EXPECT_EQ(kept->HostPrivateKey, a.HostPrivateKey);
}

// A kept identity that cannot be trusted is made anew and kept in its
// place; phones paired with the old one still open their sessions, since
// their records hold their own keys. Errors never show what the file holds.
TEST_F(DeviceLink, DamagedHostIdentityIsMadeAnewAndOldRecordsStayValid) {
  const std::string path = m_dir + "/data/tarnwick/host-identity.plist";
  // KeptHostIdentity gives the identity kept at path, and pairing with it makes the before phone's
  // record hold the original identity.
  auto original = device::KeptHostIdentity(path);
  ASSERT_TRUE(original.ok()) << original.error().Text();
  const usbmux::Device before = attach(phone());
  lockdown::Pairing pairing(*original);
  ASSERT_TRUE(device::Pair(before, pairing).ok());

  auto bytesOf = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The intact file's bytes, from which several damaged variants are built.
  const std::string sound = bytesOf(path);
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  // Truncates and writes, then sets mode 0600, so a case differs from a sound file only in the
  // damage it means.
  auto write = [&](const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), 0600);
  };
  // The cases run in order on one path; cases that write sound bring back the original identity's
  // content, the others start from whatever the last renewal left.
  const Case cases[] = {
      {"missing", [&] { ::unlink(path.c_str()); }},
      {"not a property list", [&] { write("not a plist"); }},
      {"cut in half", [&] { write(sound.substr(0, sound.size() / 2)); }},
      {"the host key of another computer", [&] {
         // The file stays a valid property list, but its HostPrivateKey belongs to another
         // identity.
         auto dict = plistx::Decode(std::span(reinterpret_cast<const uint8_t*>(sound.data()), sound.size()));
         ASSERT_TRUE(dict.ok());
         (*dict)["HostPrivateKey"] = testing_lockdown::Stranger().certs.hostKey;
         write(*plistx::EncodeXML(Value(*dict)));
       }},
      {"readable by others", [&] {
         write(sound);
         ::chmod(path.c_str(), 0644);
       }},
  };
  // Tracks the last HostID so each renewal must yield a new one, never reuse the one before.
  std::string previous = original->HostID;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    // Every damage must make loading fail with an error that shows neither keys nor certificates,
    // as PEM or base64.
    auto damaged = device::LoadHostIdentity(path);
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().Text().find("PRIVATE KEY"), std::string::npos) << damaged.error().Text();
    EXPECT_EQ(damaged.error().Text().find("CERTIFICATE"), std::string::npos) << damaged.error().Text();
    EXPECT_EQ(damaged.error().Text().find("MII"), std::string::npos) << "no key or certificate in base64";

    // KeptHostIdentity replaces the damaged file with a new identity, and rereading must give back
    // exactly what it returned.
    auto renewed = device::KeptHostIdentity(path);
    ASSERT_TRUE(renewed.ok()) << renewed.error().Text();
    EXPECT_NE(renewed->HostID, previous);
    previous = renewed->HostID;
    auto reread = device::LoadHostIdentity(path);
    ASSERT_TRUE(reread.ok()) << reread.error().Text();
    EXPECT_EQ(*reread, *renewed);
  }

  // After the last case the file holds the last renewed identity.
  auto renewed = device::LoadHostIdentity(path);
  ASSERT_TRUE(renewed.ok());
  const usbmux::Device after = attach(otherPhone("00008120-001F5DACDCC99398"));
  lockdown::Pairing next(*renewed);
  // Pairing with the renewed identity saves a record naming its HostID.
  ASSERT_TRUE(device::Pair(after, next).ok());
  EXPECT_EQ(storedRecord(after.UDID).HostID, renewed->HostID);
  // The before phone still opens although its identity was replaced, because its own record
  // carries the old keys.
  for (const usbmux::Device& dev : {before, after}) {
    auto client = device::Open(dev);
    EXPECT_TRUE(client.ok()) << client.error().Text();
  }
}

}  // namespace
