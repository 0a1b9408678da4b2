#!/usr/bin/env python3
"""Writes the seed corpus: device answers to ReadDir("/"), Stat("/a") and
ReadFile("/a"), as the fuzz target asks for them (packets 1, 2, 3 …)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def packet(number, op, payload=b"", data=b"", magic=b"CFA6LPAA", this=None, entire=None):
    this = 40 + len(payload) if this is None else this
    entire = 40 + len(payload) + len(data) if entire is None else entire
    return magic + struct.pack("<QQQQ", entire, this, number, op) + payload + data


def status(number, code):
    return packet(number, 1, struct.pack("<Q", code))


def happy(read_chunks):
    out = packet(1, 6, data=b".\0..\0a\0b\0")
    out += packet(2, 6, data=b"st_size\0005\0st_mtime\0001714555815000000000\0st_ifmt\0S_IFREG\0")
    out += packet(3, 14, struct.pack("<Q", 7))
    n = 4
    for chunk in read_chunks:
        out += packet(n, 6, data=chunk)
        n += 1
    out += packet(n, 6)
    out += status(n + 1, 0)
    return out


SEEDS = {
    "happy.bin": happy([b"hello"]),
    "two_chunks.bin": happy([b"x" * 4096, b"y" * 100]),
    "status_errors.bin": status(1, 8) + status(2, 10) + status(3, 8),
    "wrong_number.bin": status(2, 0),
    "bad_magic.bin": packet(1, 6, magic=b"CFA6LPAB"),
    "length_39.bin": packet(1, 1, this=39, entire=39),
    "this_past_entire.bin": packet(1, 6, this=48, entire=40),
    "short_status.bin": packet(1, 1, b"\1\0\0\0"),
    "truncated.bin": packet(1, 6, data=b"abcdef")[:-3],
    "no_handle.bin": packet(1, 6) + packet(2, 6) + packet(3, 14, b"\1\2"),
    "read_fails.bin": packet(1, 6) + packet(2, 6) + packet(3, 14, struct.pack("<Q", 1)) + status(4, 7),
    "odd_stat.bin": packet(1, 6) + packet(2, 6, data=b"st_size\0big\0st_ifmt\0S_IFDIR\0lonely"),
    "empty.bin": b"",
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
