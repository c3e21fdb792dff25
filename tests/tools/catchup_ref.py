#!/usr/bin/env python3
"""Reference of the catch-up check, written from the day walk alone.

Reads lines "last_backup<TAB>system_date<TAB>cron_schedule<TAB>cron_retry" on
stdin and prints "1" (a catch-up backup is due) or "0" for each.
"""
import datetime
import re
import sys


def read_last(text):
    # "dd/MM/yy HH:mm"; the two-digit year reads as 19yy, then moves 100 years on.
    m = re.fullmatch(r"(\d\d)/(\d\d)/(\d\d) (\d\d):(\d\d)", text)
    if not m:
        return None
    d, mo, y, h, mi = map(int, m.groups())
    try:
        first = datetime.datetime(1900 + y, mo, d, h, mi)
        return first.replace(year=first.year + 100)
    except ValueError:
        return None


def read_now(text):
    m = re.fullmatch(r"(\d\d)-(\d\d)-(\d\d\d\d) (\d\d):(\d\d):(\d\d)", text)
    if not m:
        return None
    d, mo, y, h, mi, s = map(int, m.groups())
    try:
        return datetime.datetime(y, mo, d, h, mi, s)
    except ValueError:
        return None


def due(last_text, now_text, schedule_text, retry_text):
    last = read_last(last_text)
    now = read_now(now_text)
    schedule = schedule_text.split(",")
    retry = retry_text.split(",")
    if len(schedule) != 7 or len(retry) != 7:
        return False
    if now is None:
        return False
    days = 7 if last is None else (now.date() - last.date()).days
    if days < 0:
        return False
    days = min(days, 7)
    now_hm = now.strftime("%H%M")
    last_hm = "" if last is None else last.strftime("%H%M")
    d = now.weekday()
    for i in range(days + 1):
        at = schedule[d]
        if at != "n" and retry[d] == "1":
            if i == 0:
                if at < now_hm and (days > 0 or at > last_hm):
                    return True
            elif i < days:
                return True
            elif at > last_hm:
                return True
        d = (d + 6) % 7
    return False


def main():
    for line in sys.stdin.read().splitlines():
        fields = line.split("\t")
        print("1" if len(fields) == 4 and due(*fields) else "0")


if __name__ == "__main__":
    main()
