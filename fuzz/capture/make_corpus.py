#!/usr/bin/env python3
"""Writes the hand-made seeds of the capture reader: a minimal capture, one
with every kind of error, one with every optional field, and near misses (a
newer version, another property list). The seeds clean-iphone15.capture and
log-battery-iphone8.capture are real captures of the simulated phones
(`tarnwick -json -save FILE` against tarnwick-devicesim)."""
import os
import plistlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
TIME = 1741257000 * 10**9  # nanoseconds, written as an 8-byte integer


def raw(**fields):
    base = {"UDID": "00008110-000A1C2E3C41801E", "Root": {}, "Domains": {}, "Parts": {}, "PartsFailed": [],
            "Apps": [], "Errors": []}
    base.update(fields)
    return base


def capture(raw_dict, version=1):
    return {"Format": "Tarnwick capture", "Version": version, "Time": TIME, "Raw": raw_dict}


def step(number, target, cause):
    return {"Text": "step", "Payload": {"Kind": "step", "Step": number, "Target": target, "ErrCause": 0},
            "Causes": [cause]}


ERRORS = [
    step(6, "com.apple.fmip", {"Text": "lockdown GetValue: i/o timeout", "Timeout": True}),
    step(8, "", step(11, "", {"Text": "the device does not trust this computer", "Sentinel": "device.NotTrusted"})),
    {"Text": "usbmux Connect: connection refused (3)", "Payload": {"Kind": "usbmux", "Op": "Connect", "Code": 3}},
    {"Text": "lockdown StartService: InvalidService",
     "Payload": {"Kind": "lockdown", "Request": "StartService", "Code": "InvalidService"}},
    {"Text": "afc read: afc status 8", "Causes": [{"Text": "afc status 8", "Payload": {"Kind": "afc", "Code": 8}}]},
    {"Text": "a condition of a newer version", "Sentinel": "future.Something"},
    {"Text": "step with its own cause", "Payload": {"Kind": "step", "Step": 7, "Target": "", "Err": {"Text": "x"}}},
]

FULL = raw(
    Root={"DeviceName": "Anna\n\x1b[2J iPhone", "ProductType": "iPhone14,5", "UniqueChipID": 2**63 + 5, "Signed": -5},
    Domains={"com.apple.disk_usage": {"TotalDiskCapacity": 128000000000}},
    BatteryReg={"CycleCount": 312}, PlatformReg={"IOPlatformSerialNumber": "F17X8FUXJC67"},
    Gestalt={"HWModelStr": "D63AP"},
    GestaltErr={"Text": "MobileGestalt queries are disabled", "Sentinel": "services.GestaltDisabled"},
    SysCfg=[{"Tag": "SrNm", "Value": b"F17X8FUXJC67\0"}, {"Tag": b"\xff\x00\x80z", "Value": b"\x01\x02"}],
    DiagAll={"GasGauge": {"CycleCount": 9}}, Parts={"camera": {"SerialNumber": "DNM1234"}}, PartsFailed=["display"],
    Apps=[{"BundleID": "org.coolstar.sileo", "Name": b"Sileo\xc3", "Version": "2.5", "Type": "User", "DiskUsage": 42}],
    AppsErr={"Text": "read: i/o timeout", "Timeout": True}, AFC2=True,
    MC={"Profiles": [{"Identifier": "com.corp.mdm", "DisplayName": "Corp", "Organization": "Corp", "IsMDM": True,
                      "RemovalDisallowed": True}], "Cloud": {"IsSupervised": True}, "RawProfiles": {}},
    Analytics={"File": "/Analytics/a.ips", "Date": TIME - 30 * 3600 * 10**9, "Values": {"CycleCount": 312}},
    AnalyticsScan={"MoveErr": "", "Listing": [{"Dir": "/Analytics", "Names": ["a.ips", b"bad\xfe"]}],
                   "Total": [{"Dir": "/Analytics", "Count": 612}], "Read": ["/Analytics/a.ips"]},
    AnalyticsErr={"Text": "no records", "Sentinel": "services.NoBatteryRecords"},
    Errors=ERRORS,
)

SEEDS = {
    "minimal.capture": capture(raw()),
    "errors.capture": capture(raw(Errors=ERRORS)),
    "full.capture": capture(FULL),
    "newer.capture": capture(raw(), version=2),
    "foreign.bplist": {"Format": "Something else", "Version": 1},
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, value in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as out:
            plistlib.dump(value, out, fmt=plistlib.FMT_BINARY, sort_keys=True)
