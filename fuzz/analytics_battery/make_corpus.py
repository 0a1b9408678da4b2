#!/usr/bin/env python3
"""Writes the seed corpus: small analytics logs with the entry forms the
scan must find and the near misses it must not."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

SEEDS = {
    "json.ips": b'{"bug_type":"211","os_version":"iPhone OS 17.3.1 (21D61)"}\n'
                b'{"message":{"last_value_CycleCount":312,"last_value_MaximumCapacityPercent":87,'
                b'"last_value_ScreenOn":3}}\n',
    "equals.txt": b"last_value_BatteryTemperature = -5\nlast_value_Qmax_0 = 3021\nlast_value_SoC=\"77\"\n",
    "near_misses.txt": b"last_valu_CycleCount: 1 last_value_Cycle Count: 2 last_value_CycleCount:: 3 "
                       b"last_value_last_value_CycleCount: 4 \"last_value_Ra0\"\t:\t\"-0\" last_value_x",
    "overflow.txt": b"last_value_CycleCount: 5 last_value_CycleCount: 99999999999999999999",
    "binary.bin": bytes(range(256)) + b"last_value_FCC:\xff1 last_value_FCC:\x0c2",
    "cut_off.txt": b"\"last_value_MaximumCapacityPercent\": ",
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
