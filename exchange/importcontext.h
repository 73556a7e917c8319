#pragma once

#include "model/kpdefaults.h"
#include "model/kpprojectservices.h"
#include "model/kptask.h"
#include "platform/calendardate.h"
#include "scheduling/kpworkingdays.h"

#include <QTimeZone>

#include <array>
#include <memory>

class KPCalendar;
class KPCurrencyFormatter;
class KPProject;
class Preferences;

// What an import takes from the application, handed in rather than reached
// through globals. Everything may be left out: an import without preferences
// adds no link style and gives new tasks and links the plain defaults; one
// without a calendar counts with Monday to Friday and no closed days.
struct KPImportContext
{
    // "links Styles" (the "MS Project Style" is added there), "task color",
    // "default actions Style", "default links Style", "active days".
    Preferences *preferences = nullptr;
    // The application's working week and closed days: the end dates of the
    // imported tasks follow them.
    const KPCalendar *calendar = nullptr;
    // Given to the new project (scheduler, snapshot writer, icons).
    KPProjectServices services = KPProjectServices::defaults();
    // Dates in the files are wall-clock times in this zone.
    QTimeZone zone = QTimeZone::systemTimeZone();
    // Stands for the current date (tests); invalid: the clock.
    CalendarDate today;
    // Draws the id of a new link style; none: the system's.
    KPDefaults::RandomSource random;
    // The application's currency symbol and formatter, given to the new
    // project when set.
    QString currencySymbol;
    std::shared_ptr<KPCurrencyFormatter> formatter;

    // The application's working week, Sunday first.
    std::array<bool, 7> applicationWeek() const;
    // A file's week when it works on some day, else the application's.
    std::array<bool, 7> usableWeek(const std::array<bool, 7> &fileWeek) const;
    // The application's working days, for the end dates.
    KPWorkingDays workingDays() const;
    CalendarDate currentDate() const;
    // What a new task takes from the preferences ("task color", "default
    // actions Style"), read once for a whole import rather than per task.
    struct TaskDefaults
    {
        std::optional<KPColor> color;
        int style = 0;
    };
    TaskDefaults taskDefaults() const;
    // A new task as KPTask makes it, with those defaults.
    static KPTaskPtr createTask(const QString &name, const TaskDefaults &defaults);

    // Gives the project the currency symbol and formatter, when set.
    void applyCurrency(KPProject &project) const;

    // endDateWithBeginDate: of the application's calendar, over `days`.
    static CalendarDate endDateWithBeginDate(const KPWorkingDays &days, const CalendarDate &begin,
                                             int duration);
    // The same on Julian day numbers.
    static qint64 endDayWithBeginDay(const KPWorkingDays &days, qint64 beginDay, int duration);
};

// Which importer made a project.
enum class KPImportFormat
{
    MSProjectXML,
    MPX
};

// An imported project with what the import counted.
struct KPImportedProject
{
    std::unique_ptr<KPProject> project;
    KPImportFormat format = KPImportFormat::MSProjectXML;
    int tasksImported = 0;
    int ressourcesImported = 0; // not counting the nobody resource
    // Task rows: every (task, resource) pair, the nobody resource included.
    int assignmentsImported = 0;
    int linksImported = 0;
    // Rows of the file that stand for no task or resource of the plan: the
    // project summary, summary tasks and the blank resource.
    int summaryRowsSkipped = 0;
};
