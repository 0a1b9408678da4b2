#!/usr/bin/env python3
"""Peak memory and time of `tarnwick -report -load` on hostile and real captures.

A capture is a file anyone can hand you. This runs the built program on:
  - the blob bomb that once took 27 s and 3.9 GB before it was refused:
    32 MiB, one blob referenced 120 times;
  - the same bomb cut to the largest capture accepted (kMaxCaptureBytes);
  - a real capture (by default the simulator's clean iPhone 15).
and prints each run's outcome, wall time and peak resident memory. The bombs
must be refused with a bounded peak; the real capture's figure is the
program's own footprint.

    python3 bench/capture/load_memory.py [--tarnwick build/cmd/tarnwick/tarnwick] [--capture FILE]
"""
import argparse
import os
import plistlib
import subprocess
import tempfile
import time

MIB = 1024 * 1024
# As in src/inspect/capture/capture.h.
MAX_CAPTURE_BYTES = 8 * MIB


def bomb(size: int, copies: int = 120) -> bytes:
    """A capture whose Raw.Root holds one blob referenced `copies` times.

    The binary writer stores equal byte strings once, so the file is one
    blob and a list of references to it, padded to about `size` bytes."""
    overhead = 1024
    blob = b"\xab" * (size - overhead)
    capture = {
        "Format": "Tarnwick capture",
        "Version": 1,
        "Time": 1_741_257_000 * 10**9,
        "Raw": {"Root": {"Blob": [blob] * copies}},
    }
    return plistlib.dumps(capture, fmt=plistlib.FMT_BINARY, sort_keys=True)


def run(tarnwick: str, capture: str) -> tuple[int, float, float, str]:
    """Exit status, seconds, peak resident MiB and the first line of errors."""
    env = dict(os.environ, LC_ALL="C", LANG="C")
    with open(os.devnull, "wb") as devnull, tempfile.TemporaryFile() as err:
        start = time.monotonic()
        child = subprocess.Popen([tarnwick, "-report", "-load", capture], stdout=devnull, stderr=err, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.monotonic() - start
        err.seek(0)
        first = err.read().decode(errors="replace").splitlines()[:1]
    return os.waitstatus_to_exitcode(status), seconds, usage.ru_maxrss / 1024, (first[0] if first else "")


def main() -> None:
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tarnwick", default=os.path.join(root, "build/cmd/tarnwick/tarnwick"))
    parser.add_argument("--capture", default=os.path.join(root, "fuzz/capture/corpus/clean-iphone15.capture"))
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        cases = []
        for name, size in (("bomb, 32 MiB", 32 * MIB), ("bomb at the size limit", MAX_CAPTURE_BYTES)):
            path = os.path.join(folder, name.replace(" ", "-").replace(",", "") + ".capture")
            with open(path, "wb") as out:
                out.write(bomb(size))
            cases.append((name, path))
        cases.append(("real capture", args.capture))

        print(f"{'capture':<24} {'bytes':>10} {'exit':>4} {'seconds':>8} {'peak MiB':>9}  first error line")
        for name, path in cases:
            status, seconds, peak, err = run(args.tarnwick, path)
            print(f"{name:<24} {os.path.getsize(path):>10} {status:>4} {seconds:>8.2f} {peak:>9.1f}  {err[:70]}")


if __name__ == "__main__":
    main()
