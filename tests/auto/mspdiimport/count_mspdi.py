#!/usr/bin/env python3
"""Counts what a Microsoft Project XML file holds, independently of our reader.

Prints one JSON object per file given: the raw numbers of elements and the
numbers an import keeps under its rules (summary, null and UID 0 tasks
skipped; UID 0 resources skipped; a task that no assignment places goes on
the nobody resource; links between two imported tasks, self-links dropped,
each pair once).
"""
import json
import sys
import xml.etree.ElementTree as ET


def local(tag):
    return tag.rsplit('}', 1)[-1]


def children(element, name):
    return [c for c in element if local(c.tag) == name]


def value(element, name):
    for c in element:
        if local(c.tag) == name:
            return ''.join(c.itertext()).strip()
    return ''


def true(text):
    return text.lower() in ('1', 'true')


def count(path):
    root = ET.parse(path).getroot()
    if local(root.tag) != 'Project':
        return {'error': 'root is ' + local(root.tag)}
    tasks = [t for lst in children(root, 'Tasks') for t in children(lst, 'Task')]
    resources = [r for lst in children(root, 'Resources') for r in children(lst, 'Resource')]
    assignments = [a for lst in children(root, 'Assignments') for a in children(lst, 'Assignment')]
    calendars = [c for lst in children(root, 'Calendars') for c in children(lst, 'Calendar')]
    raw_links = sum(len(children(t, 'PredecessorLink')) for t in tasks)

    imported = [t for t in tasks
                if not true(value(t, 'IsNull')) and value(t, 'UID') != '0'
                and not true(value(t, 'Summary'))]
    kept_resources = [r for r in resources if value(r, 'UID') != '0']
    resource_by_uid = {}
    for i, r in enumerate(kept_resources):
        resource_by_uid.setdefault(value(r, 'UID'), i)
    assignments_by_task = {}
    for a in assignments:
        assignments_by_task.setdefault(value(a, 'TaskUID'), []).append(value(a, 'ResourceUID'))

    placed = 0
    nobody = False
    for t in imported:
        rows = []
        for ruid in assignments_by_task.get(value(t, 'UID'), []):
            row = 'nobody' if ruid == '-65535' else resource_by_uid.get(ruid)
            if row is not None and row not in rows:
                rows.append(row)
        if not rows:
            rows = ['nobody']
        nobody = nobody or 'nobody' in rows
        placed += len(rows)

    task_by_uid = {}
    for i, t in enumerate(imported):
        task_by_uid.setdefault(value(t, 'UID'), i)
    pairs = set()
    for i, t in enumerate(imported):
        for link in children(t, 'PredecessorLink'):
            p = task_by_uid.get(value(link, 'PredecessorUID'))
            if p is not None and p != i:
                pairs.add((p, i))

    return {
        'rawTasks': len(tasks), 'rawResources': len(resources),
        'rawAssignments': len(assignments), 'rawCalendars': len(calendars),
        'rawLinks': raw_links,
        'tasks': len(imported), 'resources': len(kept_resources),
        'assignments': placed, 'links': len(pairs), 'nobody': nobody,
    }


def main():
    result = {}
    for path in sys.argv[1:]:
        try:
            result[path] = count(path)
        except ET.ParseError as e:
            result[path] = {'error': str(e)}
    json.dump(result, sys.stdout)


if __name__ == '__main__':
    main()
