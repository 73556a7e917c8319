#pragma once

#include <QHash>
#include <QList>
#include <QString>

// What the Microsoft Project XML reader keeps of a file: plain strings, as
// written, for the few elements the import maps. An element that is missing
// or empty reads as an empty string.

struct MspdiWeekDay
{
    QString dayType;    // 1 Sunday ... 7 Saturday; 0 an old-style exception
    QString dayWorking; // "1" / "true" working
    // An old-style exception's days ("TimePeriod").
    QString fromDate;
    QString toDate;
};

// An entry of a calendar's "Exceptions" (files from 2007 on).
struct MspdiException
{
    QString fromDate; // "TimePeriod": the first and last day of the range
    QString toDate;
    QString type;       // 1 daily, 6 weekly, 7 every N days, ...
    QString period;     // every N days or weeks
    QString daysOfWeek; // weekly: bits 1 Sunday ... 64 Saturday
    QString dayWorking;
};

struct MspdiCalendar
{
    QString uid;
    QString name;
    QList<MspdiWeekDay> weekDays; // the calendar's own "WeekDays", in file order
    QList<MspdiException> exceptions;
};

struct MspdiPredecessorLink
{
    QString predecessorUid;
    QString type;
    QString linkLag;
};

struct MspdiTask
{
    QString uid;
    QString name;
    QString type;
    QString isNull;
    QString summary;
    QString milestone;
    QString outlineLevel;
    QString percentComplete;
    QString start;
    QString finish;
    QList<MspdiPredecessorLink> predecessorLinks;
};

struct MspdiResource
{
    QString uid;
    QString name;
};

struct MspdiAssignment
{
    QString uid;
    QString taskUid;
    QString resourceUid;
};

struct MspdiDocument
{
    // Children of "Project" that hold text only, by element name ("Title",
    // "Name", "StartDate", "FinishDate", "CalendarUID", ...).
    QHash<QString, QString> projectInfo;
    QList<MspdiCalendar> calendars;
    QList<MspdiTask> tasks;
    QList<MspdiResource> resources;
    QList<MspdiAssignment> assignments;

    // Positions in the lists above by UID (the first of equal UIDs), and the
    // assignments of each task UID in file order; built by the reader so that
    // no link or assignment searches a whole list.
    QHash<QString, qsizetype> calendarIndexByUid;
    QHash<QString, qsizetype> taskIndexByUid;
    QHash<QString, qsizetype> resourceIndexByUid;
    QHash<QString, QList<qsizetype>> assignmentIndexesByTaskUid;

    QString projectValue(const QString &element) const { return projectInfo.value(element); }
    const MspdiCalendar *calendarByUid(const QString &uid) const;
    const MspdiTask *taskByUid(const QString &uid) const;
    const MspdiResource *resourceByUid(const QString &uid) const;
    void buildIndexes();
};
