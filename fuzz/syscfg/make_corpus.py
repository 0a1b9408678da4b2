#!/usr/bin/env python3
"""Writes the seed corpus: syscfg blocks laid out as real phones store them."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def block(entries, tail_pad=0):
    """entries: (tag, bytes) pairs; values over 16 bytes go through CNTB."""
    count = len(entries)
    data_start = 24 + 20 * count
    table, data = b"", b""
    for tag, value in entries:
        rtag = tag.encode()[::-1]
        if len(value) <= 16:
            table += rtag + value.ljust(16, b"\0")
        else:
            table += b"BTNC" + rtag + struct.pack("<III", len(value), data_start + len(data), 0)
            data += value
    body = table + data + b"\0" * tail_pad
    header = b"gfCS" + struct.pack("<IIIII", 24 + len(body), 0x20000, 0x00020002, 0, count)
    return header + body


def iphone8():
    return block([
        ("SrNm", b"F17X8FUXJC67"), ("Mod#", b"MQ6K2"), ("Regn", b"LL/A"),
        ("MLB#", b"F3X7331A0C2JKLM8"), ("WMac", bytes.fromhex("8c861e4a02b7")),
        ("BMac", bytes.fromhex("8c861e4a02b8")), ("EMac", bytes.fromhex("8c861e4a02b9")),
        ("Batt", b"F5D7311MABCHJKL1A"), ("FCMS", b"DNM7284Q1JCHK7P3A"),
        ("BCMS", b"DN87281X5QJHK93DS"), ("MtSN", b"C1173091KZZHJ3RAB+3410212160100131+A01"),
        ("NSrN", bytes.fromhex("000000004a1b2c3d5e6f70819203a4b5c6d7e8f9")),
        ("CLHS", struct.pack("<IIII", 2, 0, 0, 0)), ("CLCG", struct.pack("<IIII", 1, 0, 0, 0)),
        ("LCM#", b"C117309A8ZZHJ3R2B+A20A1622A1722"),
    ], tail_pad=64)


def iphone11():
    return block([
        ("SrNm", b"DX3ZK9Q8N735"), ("Mod#", b"MWLT2"), ("Regn", b"ZD/A"),
        ("MLB#", b"C7H9413004HLNK7AX"), ("WMac", bytes.fromhex("f0989d1c22a0")),
        ("BMac", bytes.fromhex("f0989d1c22a1")), ("EMac", bytes.fromhex("f0989d1c22a2")),
        ("Batt", b"F8Y9361A2B9PQCLA4"), ("CBAT", b"F8Y9361A2B9PQCLA4"),
        ("RMd#", b"A2221"), ("CFG#", b"MWLT2/A"),
    ])


def empty():
    return block([])


def outside():
    good = bytearray(block([("SrNm", b"ABC"), ("Batt", b"F5D7311MABCHJKL1A")]))
    struct.pack_into("<I", good, 24 + 20 + 8, 1000)  # Batt's size now runs past the end
    return bytes(good)


def truncated():
    return iphone8()[:24 + 20 * 3 + 7]


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, maker in [("iphone8", iphone8), ("iphone11", iphone11), ("empty", empty),
                        ("outside", outside), ("truncated", truncated)]:
        with open(os.path.join(HERE, name + ".bin"), "wb") as f:
            f.write(maker())


if __name__ == "__main__":
    main()
