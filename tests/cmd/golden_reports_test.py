#!/usr/bin/env python3
"""Checks every golden report of the shipped phones as a whole:
- each JSON report is valid against docs/report.schema.json;
- the German and Chinese text reports show no raw English device token
  (activation, SIM, SIM tray and baseband states) as a value.
Prints one line per failure and a closing "N passed, N failed" line."""
import json
import pathlib
import re
import sys

import jsonschema

RAW_TOKENS = re.compile(
    r"\b(Unactivated|FactoryActivated|BBInfoAvailable|NoTelephonyCapabilty|kCTSIMSupport\w*|InsertedNoSIM|"
    r"InsertedWithSIM|NotInserted|PINLocked|OperatorLocked)\b|[:：] ?(Activated|Ready)$")


def main(schema_path, golden_dir):
    schema = json.loads(pathlib.Path(schema_path).read_text(encoding="utf-8"))
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    passed = failed = 0
    reports = sorted(pathlib.Path(golden_dir).glob("*/*.json"))
    if not reports:
        print(f"no golden JSON reports under {golden_dir}")
        return 1
    for path in reports:
        errors = sorted(validator.iter_errors(json.loads(path.read_text(encoding="utf-8"))), key=str)
        for error in errors[:5]:
            print(f"{path}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
        passed, failed = (passed + 1, failed) if not errors else (passed, failed + 1)
    for path in sorted(pathlib.Path(golden_dir).glob("*/de.txt")) + sorted(pathlib.Path(golden_dir).glob("*/zh-Hans.txt")):
        hits = [line for line in path.read_text(encoding="utf-8").splitlines() if RAW_TOKENS.search(line)]
        for line in hits:
            print(f"{path}: raw device token: {line.strip()}")
        passed, failed = (passed + 1, failed) if not hits else (passed, failed + 1)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
