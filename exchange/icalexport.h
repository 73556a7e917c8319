#pragma once

#include "model/kptask.h"
#include "platform/calendardate.h"
#include "platform/fileservices.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <functional>

class KPProject;

struct KPIcalOptions
{
    // Stands for the current date (tests); invalid: the clock.
    CalendarDate now;
    // Named in "X-WR-TIMEZONE".
    QTimeZone zone = QTimeZone::systemTimeZone();
    // Draws the random part of each event's UID; none: the system's
    // generator (16 hex digits).
    std::function<QString()> token;
    // Ends every UID, so that ours never meet another program's.
    QString domain = QStringLiteral("keplan.corvane.com");
};

// iCalendar files of tasks: one all-day event per task, from its first day
// to the day after its last. Written as RFC 5545 asks: UTF-8, CRLF line ends,
// text values escaped, lines folded at 75 octets; DTSTAMP in UTC; UIDs made
// unique across exports by a random token and a domain.
namespace KPIcalExport {

// The tasks of an export in list order: all of them (no record), or those
// lying on that very record.
KPTaskList tasksFor(const KPProject &project, const KPRessourceRecordPtr &record);

// A whole calendar of these tasks.
QByteArray calendar(const KPTaskList &tasks, const KPIcalOptions &options = {});
// A calendar of one event for the desktop calendar, with the task's notes.
QByteArray taskCalendar(const KPTask &task, const KPIcalOptions &options = {});

// Writes the calendar of tasksFor() atomically.
KPResult<void> writeFile(const KPProject &project, const KPRessourceRecordPtr &record,
                         const QString &path, const KPIcalOptions &options = {});

// Writes the one-event calendar of the task into `folder` (the private
// temporary folder when empty) under a new name; *writtenPath gets the file.
KPResult<void> writeTaskFile(const KPTask &task, QString *writtenPath, const QString &folder = {},
                             const KPIcalOptions &options = {});

// The alert shown when a calendar cannot be written.
QString failureTitle();
QString failureMessage();

// A TEXT value: backslash, semicolon, comma and line breaks escaped, other
// control characters dropped.
QString escapeText(const QString &text);
// One content line, folded into lines of at most 75 octets (never inside a
// UTF-8 sequence), each ended by CRLF.
QByteArray foldLine(const QByteArray &utf8);

} // namespace KPIcalExport
