#!/usr/bin/env python3
"""Reference of the catch-up check, written from the scheduled times alone.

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


def read_time(entry):
    # "HHmm"; anything else plans no backup that day.
    m = re.fullmatch(r"(\d\d)(\d\d)", entry)
    if not m or int(m.group(1)) > 23 or int(m.group(2)) > 59:
        return None
    return datetime.time(int(m.group(1)), int(m.group(2)))


# The scheduled backup may start up to three minutes before its time, so a
# backup from then on served that time.
SERVED_WINDOW = datetime.timedelta(minutes=3)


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
    this_minute = now.replace(second=0)
    for i in range(days + 1):
        day = now.date() - datetime.timedelta(days=i)
        at = read_time(schedule[day.weekday()])
        if at is None or retry[day.weekday()] != "1":
            continue
        slot = datetime.datetime.combine(day, at)
        served = last is not None and last >= slot - SERVED_WINDOW
        if slot < this_minute and not served:
            return True
    return False


def main():
    for line in sys.stdin.read().splitlines():
        fields = line.split("\t")
        print("1" if len(fields) == 4 and due(*fields) else "0")


if __name__ == "__main__":
    main()
