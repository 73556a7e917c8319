#!/usr/bin/env python3
"""Counts what an MPX file holds, independently of our reader.

Prints one JSON object per file given: the raw numbers of resource ("50") and
task ("70") records, and the numbers an import keeps: every resource but the
blank one (unique ID, else ID, 0), the tasks that are no summary row (ID or
unique ID 0, outline level 0, the summary flag, or without that flag a deeper
task next) and whose start date can be read in the file's date order (record
12, month/day/year when absent), each of them on the nobody resource, no links.
"""
import csv
import datetime
import json
import re
import sys

MONTHS = ['january', 'february', 'march', 'april', 'may', 'june', 'july',
          'august', 'september', 'october', 'november', 'december']


def decode(data):
    if data.startswith(b'\xef\xbb\xbf'):
        data = data[3:]
    try:
        return data.decode('utf-8')
    except UnicodeDecodeError:
        # cp1252, with its five unassigned bytes read as Latin-1
        return ''.join(bytes([b]).decode('cp1252', errors='ignore') or chr(b) for b in data)


def month_of(word):
    w = word.lower()
    for i, name in enumerate(MONTHS):
        if w == name or w == name[:3]:
            return i + 1
    return 0


def year_of(digits):
    v = int(digits)
    if len(digits) <= 2:
        return 2000 + v if v < 69 else 1900 + v
    return v


def read_date(text, order):
    if order not in (0, 1, 2):
        return None
    m = re.search(r'\d+:', text)
    if m:
        text = text[:m.start()]
    numbers = re.findall(r'\d+', text)
    words = re.findall(r'[^\W\d_]+', text)
    try:
        if len(numbers) >= 3:
            a, b, c = numbers[:3]
            if order == 0:
                return datetime.date(year_of(c), int(a), int(b))
            if order == 1:
                return datetime.date(year_of(c), int(b), int(a))
            return datetime.date(year_of(a), int(b), int(c))
        if len(numbers) == 2:
            month = next((month_of(w) for w in words if month_of(w)), 0)
            if not month:
                return None
            a, b = numbers
            year_first = len(a) > 2 or (len(b) <= 2 and order == 2)
            return datetime.date(year_of(a if year_first else b), month,
                                 int(b if year_first else a))
    except (ValueError, OverflowError):
        return None
    return None


def count(path):
    with open(path, 'rb') as f:
        text = decode(f.read())
    if not text.startswith('MPX'):
        return {'error': 'not MPX'}
    sep = text[3] if len(text) > 3 else ','
    records = []
    for line in re.split(r'\r\n|\r|\n', text):
        if line.strip():
            records.append(next(csv.reader([line], delimiter=sep, quotechar='"')))
    first = {}
    resources = tasks = 0
    resource_records = []
    task_starts = []
    for rec in records[1:]:
        number = rec[0].strip() if rec else ''
        if number in ('12', '41', '61') and number not in first:
            first[number] = rec
        elif number == '50':
            resources += 1
            resource_records.append(rec)
        elif number == '70':
            tasks += 1
            task_starts.append(rec)
    order = 0
    if '12' in first and len(first['12']) > 1 and first['12'][1].strip():
        try:
            order = int(first['12'][1].strip())
        except ValueError:
            order = -1
    def position(record, code):
        codes = [c.strip() for c in first.get(record, [])]
        return codes.index(code, 1) if code in codes[1:] else None

    def value(rec, at):
        return rec[at].strip() if at is not None and at < len(rec) else None

    resource_id = position('41', '49')
    if resource_id is None:
        resource_id = position('41', '40')
    kept_resources = sum(1 for rec in resource_records if value(rec, resource_id) != '0')

    start_at = position('61', '50')
    level_at = position('61', '3')
    summary_at = position('61', '120')
    ids = (position('61', '90'), position('61', '98'))

    def level(rec):
        v = value(rec, level_at)
        return int(v) if v is not None and v.lstrip('-').isdigit() else None

    imported = 0
    for i, rec in enumerate(task_starts):
        lv = level(rec)
        if any(value(rec, at) == '0' for at in ids) or lv == 0:
            continue
        if summary_at is not None:
            flag = (value(rec, summary_at) or '').lower()
            if flag and flag not in ('no', '0', 'nein', 'non', 'false'):
                continue
        elif lv is not None and i + 1 < len(task_starts):
            nxt = level(task_starts[i + 1])
            if nxt is not None and nxt > lv:
                continue
        start = value(rec, start_at)
        if start is not None and read_date(rec[start_at], order):
            imported += 1
    return {'rawResources': resources, 'rawTasks': tasks, 'tasks': imported,
            'resources': kept_resources, 'assignments': imported, 'links': 0}


def main():
    json.dump({p: count(p) for p in sys.argv[1:]}, sys.stdout)


if __name__ == '__main__':
    main()
