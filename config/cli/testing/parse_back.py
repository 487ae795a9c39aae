#!/usr/bin/env python3
"""Reads an event list file, the same events as CSV and as JSON lines, with
Python's own csv and json modules, and checks that all three tell the same
events: name, local date and time, and every detail bit.

Usage: parse_back.py EVENTS.txt EVENTS.csv EVENTS.jsonl (TZ as for the tool)."""
import csv
import datetime
import json
import sys

INPUT_TEXTS = [("smoke", "smoke on,", "smoke off,"), ("set", "set on,", "set off,"),
               ("fire", "fire on,", "fire off,"), ("aux_in", "aux-in on,", "aux-in off,"),
               ("test", "test on,", "test off,"), ("case_closed", "Case closed,", "Case open,"),
               ("cs", "CS on,", "CS off,"), ("pir", "PIR on,", "PIR off")]
STATUS_TEXTS = [("battery", "Bat on,", "Bat off,"), ("mains", "Mains on,", "Mains off,"),
                ("ready", "Ready on,", "Ready off,"),
                ("temp_error", "Temp-err on,", "Temp-err off,"),
                ("low_fluid", "Low flu on,", "Low flu off,"),
                ("no_fluid", "No flu on,", "No flu off,"), ("system_ok", "Sys ok,", "Sys fault")]


def from_list(path):
    """Each file line: the event, then its detail entries after ten blanks."""
    with open(path, newline="") as f:
        lines = f.read().split("\r\n")
    assert lines[-1] == "", "the file ends with a line end"
    events = []
    for line in lines[:-1]:
        main, *details = line.split("          ***")
        assert main.startswith("Event = ")
        when = main[-17:]
        name = main[len("Event = "):-17].strip()
        if name.endswith(" at"):
            name = name[:-3]
        bits = {}
        for detail in details:
            heading, texts = detail.split(" = ", 1)
            table = INPUT_TEXTS if heading == "Inputs" else STATUS_TEXTS
            for key, on, off in table:
                assert texts.startswith(on) or texts.startswith(off), (texts, on)
                bits[key] = texts.startswith(on)
                texts = texts[len(on) if texts.startswith(on) else len(off):]
            assert texts == ""
        events.append((name, when, bits))
    return events


def local_text(iso):
    if iso is None or iso == "":
        return "--/--/-- --:--:--"
    moment = datetime.datetime.fromisoformat(iso)
    assert moment.utcoffset() is not None, iso
    return moment.astimezone().strftime("%m/%d/%y %H:%M:%S")


def from_rows(rows, as_bool):
    events = []
    for row in rows:
        bits = {key: as_bool(row[key]) for key, _, _ in INPUT_TEXTS + STATUS_TEXTS
                if row[key] not in ("", None)}
        events.append((row["event"], local_text(row["time"]), bits))
    return events


def main(text_path, csv_path, json_path):
    listed = from_list(text_path)
    with open(csv_path, newline="") as f:
        from_csv = from_rows(csv.DictReader(f), lambda v: v == "1")
    with open(json_path, newline="") as f:
        from_json = from_rows([json.loads(line) for line in f if line.strip()], bool)
    assert len(listed) > 10, len(listed)
    assert from_csv == listed, (from_csv, listed)
    assert from_json == listed, (from_json, listed)
    assert any(bits for _, _, bits in listed), "some events carry detail bits"
    print("%d events agree" % len(listed))


if __name__ == "__main__":
    main(*sys.argv[1:])
