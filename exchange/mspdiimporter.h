#pragma once

#include "exchange/importcontext.h"
#include "exchange/mspdidates.h"
#include "exchange/mspdidocument.h"
#include "platform/kpresult.h"

#include <QCoreApplication>

#include <array>
#include <optional>

// Builds a new project from a Microsoft Project XML file: its name and
// dates, its resources, its ordinary tasks (summary, null and UID 0 tasks are
// left out) with completion and dates, their resources and their links, all
// as finish-to-start links in the "MS Project Style" link style.
//
// Durations count the working days of the project calendar (its week and
// its exceptions) between Start and Finish, never below one day; a missing
// calendar, or one without a working day, counts with the application's
// week. End dates then follow the application's own calendar. Project dates
// that contradict each other are taken from the tasks. A task that no assignment places lies on the
// project's nobody resource. The project is built without an undo snapshot
// per change: it is marked modified once, at the end.
class MspdiImporter
{
    Q_DECLARE_TR_FUNCTIONS(KPController)

public:
    explicit MspdiImporter(const KPImportContext &context);

    KPResult<KPImportedProject> importFile(const QString &path) const;
    KPResult<KPImportedProject> importDocument(const MspdiDocument &document) const;

    // "Title", else "Name", else "No title"; a name longer than four
    // characters loses a final ".xml".
    static QString projectName(const MspdiDocument &document);
    // The working weekdays (Sunday first) of a calendar's week, by DayType;
    // nothing when the calendar does not name all seven days.
    static std::optional<std::array<bool, 7>> calendarWeek(const MspdiCalendar &calendar);
    // The calendar's week with the days its exceptions close or open; nothing
    // when its week is unknown or has no working day.
    static std::optional<MspdiCalendarDays> calendarDays(const MspdiCalendar &calendar);

private:
    KPImportContext m_context;
};
