/*
 * Builds a Microsoft Project XML document from a project as one UTF-8 byte array and writes it to
 * a file. document() fixes the working week, drops the nobody row from the resources, and collects
 * the closed days that fall inside task spans. It then writes the project settings, one base
 * calendar (via writeCalendar), the tasks with their predecessor links, the resources, and the
 * assignments, all in that order through a single Writer. Tasks and resources are numbered by list
 * position plus 1, and links and assignments refer to them by those numbers.
 */
#include "exchange/mspdiexport.h"

#include "exchange/exportmodel.h"
#include "exchange/exportxmltext.h"
#include "model/kpproject.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace KPMspdiExport {

namespace {

// The declared calendar: 7 working hours a day, 5 days a week.
constexpr int kHoursPerDay = 7;
// 420 minutes. It sets each task's Duration per day, the project's MinutesPerDay and
// MinutesPerWeek, and each TimephasedData value, so all of them agree.
constexpr int kMinutesPerDay = kHoursPerDay * 60;
// Appended to ISO day strings. 09:00 to 18:00 spans both working periods that writeCalendar
// declares.
const QString kDayStart = QStringLiteral("T09:00:00");
const QString kDayFinish = QStringLiteral("T18:00:00");
const QString kNoWork = QStringLiteral("PT0H0M0S");
const QString kNamespace = QStringLiteral("http://schemas.microsoft.com/project");

// Lengths the schema allows for names.
constexpr qsizetype kProjectNameLength = 255;
constexpr qsizetype kNameLength = 512;
constexpr qsizetype kCurrencySymbolLength = 20;

// Written as ResourceUID when an assigned record is not in the flat resource list; the importer
// reads this same value back as the nobody row.
constexpr int kNoResourceUid = -65535;

// An invalid date gives an empty string, which Writer::date turns into a missing element instead
// of a broken date.
QString at(const CalendarDate &date, const QString &time)
{
    return date.isValid() ? KPExportModel::isoDay(date) + time : QString();
}

// "%f", with 0 for values a decimal cannot hold.
QString amount(double value)
{
    // "%f" always prints six decimals, so 12.5 becomes "12.500000". NaN and infinities would
    // otherwise print as text that is not a number.
    return QString::asprintf("%f", std::isfinite(value) ? value : 0.0);
}

// Builds the whole document in one QString, one element per line indented with tabs, and converts
// it only at the end. Callers must pair open and close themselves; nesting is not checked.
class Writer
{
public:
    void line(const QString &text, int indent)
    {
        m_out += QString(indent, u'\t');
        m_out += text;
        m_out += u'\n';
    }
    void open(QStringView tag, int indent) { line(u'<' + tag + u'>', indent); }
    void close(QStringView tag, int indent) { line(u"</" + tag + u'>', indent); }
    // Text already escaped.
    void raw(QStringView tag, QStringView value, int indent)
    {
        // The value goes in verbatim, so it is used only for numbers, dates and constant strings;
        // text from the project goes through text().
        line(u'<' + tag + u'>' + value + u"</" + tag + u'>', indent);
    }
    // A date the task or project may lack: left out then.
    void date(QStringView tag, const QString &value, int indent)
    {
        if (!value.isEmpty())
            raw(tag, value, indent);
    }
    void text(QStringView tag, QStringView value, int indent, qsizetype maxLength = -1)
    {
        // maxLength is -1 when the caller gives no limit.
        raw(tag, KPExportXmlText::escape(value, maxLength), indent);
    }
    void number(QStringView tag, qint64 value, int indent)
    {
        raw(tag, QString::number(value), indent);
    }

    QString &out() { return m_out; }

private:
    QString m_out;
};

// Turns a Julian day number back into year, month and day through KPWorkingDays::civil,
// zero-padded; year 5 prints as "0005".
QString isoDayNumber(qint64 dayNumber)
{
    qint64 year = 0;
    int month = 0, day = 0;
    KPWorkingDays::civil(dayNumber, &year, &month, &day);
    return QString::asprintf("%04lld-%02d-%02d", static_cast<long long>(year), month, day);
}

// The closed days inside the tasks' spans that fall on working weekdays:
// the ones that change a count of working days. Closed days recur every year.
QList<qint64> closedDaysInTasks(const KPTaskList &tasks, const std::array<bool, 7> &week,
                                const QList<KPMonthDay> &closedDays, const KPWorkingDays &days)
{
    // A set, so that a day inside the spans of several tasks is written once.
    QSet<qint64> closed;
    if (closedDays.isEmpty())
        return {};
    for (const KPTaskPtr &task : tasks) {
        // A task without both dates has no span and adds nothing.
        if (!task->taskBeginDate().isValid() || !task->taskEndDate().isValid())
            continue;
        const qint64 first = task->taskBeginDate().localDayNumber();
        const qint64 last = task->taskEndDate().localDayNumber();
        qint64 firstYear = 0, lastYear = 0;
        int month = 0, day = 0;
        // Only the years are needed here, so month and day are overwritten. A span from December
        // 2023 to January 2024 tests every closed day in both years.
        KPWorkingDays::civil(first, &firstYear, &month, &day);
        KPWorkingDays::civil(last, &lastYear, &month, &day);
        for (qint64 year = firstYear; year <= lastYear; ++year) {
            for (const KPMonthDay &md : closedDays) {
                // Month or day out of range is skipped before any day number is made from it.
                if (md.month < 1 || md.month > 12 || md.day < 1 || md.day > 31)
                    continue;
                const qint64 d = KPWorkingDays::dayNumber(year, md.month, md.day);
                // (29 February of a common year is no day: it fails the mask
                // test only by chance, so check the date.)
                qint64 y = 0;
                int m = 0, dd = 0;
                KPWorkingDays::civil(d, &y, &m, &dd);
                // A date that does not exist rolls over, so 29 February 2023 gives 1 March: m is
                // 3, not 2, and it is skipped. A kept day lies in the task's span, on a working
                // weekday, and is reported non-working by days. A closed day on a weekend is
                // already non-working and needs no exception.
                if (m == md.month && d >= first && d <= last && week[KPWorkingDays::dayOfWeek(d)] &&
                    !days.isWorkingDay(d))
                    closed.insert(d);
            }
        }
    }
    // Sorted so that the calendar lists its exceptions in date order, whatever the set's iteration
    // order.
    QList<qint64> sorted(closed.cbegin(), closed.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// One base calendar: the application's working week with 7-hour days, and
// its closed days inside the tasks as exceptions, so that a reader
// counts the same working days between a task's Start and Finish. The
// exceptions come twice, as the format's readers expect: old-style
// week days (DayType 0) and the newer "Exceptions" list.
void writeCalendar(Writer &w, const std::array<bool, 7> &week, const QList<qint64> &closed)
{
    // UID 0 is the calendar named by the project's CalendarUID.
    w.open(u"Calendars", 1);
    w.open(u"Calendar", 2);
    w.number(u"UID", 0, 3);
    w.raw(u"Name", u"Standard", 3);
    w.number(u"IsBaseCalendar", 1, 3);
    w.number(u"BaseCalendarUID", -1, 3);
    w.open(u"WeekDays", 3);
    // DayType 1 to 7 reads week[0] to week[6], so Sunday comes first, the same order as
    // activeDays.
    for (int dayType = 1; dayType <= 7; ++dayType) {
        const bool working = week[dayType - 1];
        w.open(u"WeekDay", 4);
        w.number(u"DayType", dayType, 5);
        w.number(u"DayWorking", working ? 1 : 0, 5);
        if (working) {
            w.open(u"WorkingTimes", 5);
            // The two periods are 3 h and 4 h, 7 h in all, matching kHoursPerDay.
            for (const auto &[from, to] :
                 {std::pair{u"09:00:00", u"12:00:00"}, std::pair{u"14:00:00", u"18:00:00"}}) {
                w.open(u"WorkingTime", 6);
                w.raw(u"FromTime", from, 7);
                w.raw(u"ToTime", to, 7);
                w.close(u"WorkingTime", 6);
            }
            w.close(u"WorkingTimes", 5);
        }
        w.close(u"WeekDay", 4);
    }
    // The old-style copy of each closed day: DayType 0 with a one-day TimePeriod.
    for (const qint64 day : closed) {
        const QString date = isoDayNumber(day);
        w.open(u"WeekDay", 4);
        w.number(u"DayType", 0, 5);
        w.number(u"DayWorking", 0, 5);
        w.open(u"TimePeriod", 5);
        w.raw(u"FromDate", QString(date + QStringLiteral("T00:00:00")), 6);
        // Ending at 23:59 rather than the next midnight keeps the range on one day; the importer's
        // dayRange steps back a day only for an end exactly at midnight.
        w.raw(u"ToDate", QString(date + QStringLiteral("T23:59:00")), 6);
        w.close(u"TimePeriod", 5);
        w.close(u"WeekDay", 4);
    }
    w.close(u"WeekDays", 3);
    // The Exceptions element is left out entirely when there is nothing to put in it.
    if (!closed.isEmpty()) {
        w.open(u"Exceptions", 3);
        for (const qint64 day : closed) {
            const QString date = isoDayNumber(day);
            w.open(u"Exception", 4);
            w.number(u"EnteredByOccurrences", 0, 5);
            w.open(u"TimePeriod", 5);
            w.raw(u"FromDate", QString(date + QStringLiteral("T00:00:00")), 6);
            w.raw(u"ToDate", QString(date + QStringLiteral("T23:59:00")), 6);
            w.close(u"TimePeriod", 5);
            w.number(u"Occurrences", 1, 5);
            w.raw(u"Name", u"Closed", 5);
            // Each exception is a single day: Type 1 with one occurrence. The importer reads type
            // 1 as a plain range of days.
            w.number(u"Type", 1, 5);
            w.number(u"DayWorking", 0, 5);
            w.close(u"Exception", 4);
        }
        w.close(u"Exceptions", 3);
    }
    w.close(u"Calendar", 2);
    w.close(u"Calendars", 1);
}

// The days a task works on: its begin day when it is a working day, then
// the following working days, duration + 1 in all (the task's end day when
// the application counted with the same calendar).
QList<qint64> workingDaysOf(const KPTask &task, const KPWorkingDays &days)
{
    // With no begin date the list is empty, so the task's assignments get no timephased data.
    QList<qint64> list;
    if (!task.taskBeginDate().isValid())
        return list;
    // A negative duration counts as 0, so there is at least one day; duration 2 gives 3 days.
    const qint64 count = qint64(std::max(task.duration(), 0)) + 1;
    list.reserve(count);
    qint64 day = task.taskBeginDate().localDayNumber();
    // A begin on a non-working day moves to the day days.forward gives.
    if (!days.isWorkingDay(day))
        day = days.forward(day, 1);
    list.append(day);
    // Each further day is days.forward of the previous one, until count days are listed.
    while (list.size() < count) {
        day = days.forward(day, 1);
        list.append(day);
    }
    return list;
}

} // namespace

QString duration(qint64 minutes)
{
    // 1260 gives "PT21H0M0S"; 90 gives "PT1H30M0S".
    return QString::asprintf("PT%lldH%lldM0S", static_cast<long long>(minutes / 60),
                             static_cast<long long>(minutes % 60));
}

QString currencyCode(const QString &symbol)
{
    const QString trimmed = symbol.trimmed();
    // " EUR " trims to "EUR" and is returned; "eur" fails the uppercase test and falls through.
    if (trimmed.size() == 3 &&
        std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; }))
        return trimmed;
    // Static, so the table is built once.
    static const QList<std::pair<QString, QString>> known = {
        {QStringLiteral("$"), QStringLiteral("USD")},
        {QStringLiteral("€"), QStringLiteral("EUR")},
        {QStringLiteral("£"), QStringLiteral("GBP")},
        {QStringLiteral("¥"), QStringLiteral("JPY")},
        {QStringLiteral("₹"), QStringLiteral("INR")},
        {QStringLiteral("р."), QStringLiteral("RUB")},
        {QStringLiteral("Fr."), QStringLiteral("CHF")},
        {QStringLiteral("kr"), QStringLiteral("SEK")},
    };
    for (const auto &[sign, code] : known) {
        if (trimmed == sign)
            return code;
    }
    // The system locale's code is used only when its own symbol equals the trimmed one and its ISO
    // code has three characters.
    const QLocale system = QLocale::system();
    const QString systemCode = system.currencySymbol(QLocale::CurrencyIsoCode);
    if (!trimmed.isEmpty() && system.currencySymbol(QLocale::CurrencySymbol) == trimmed &&
        systemCode.size() == 3)
        return systemCode;
    // An empty symbol also ends here.
    return QStringLiteral("USD");
}

QByteArray document(const KPProject &project, const KPMspdiExportOptions &options)
{
    using namespace KPExportModel;
    // As the application counts: a week without a working day works every day.
    std::array<bool, 7> week = options.activeDays;
    // With no working day all seven work, so MinutesPerWeek becomes 2940.
    if (std::none_of(week.begin(), week.end(), [](bool working) { return working; }))
        week.fill(true);
    // Built from the adjusted week. It decides both which closed days matter and which days the
    // assignments work.
    const KPWorkingDays days(week, options.closedDays);
    // The nobody row is no resource: its tasks are written without one.
    KPRessourceList ressources = flatRessources(project);
    const KPRessourceRecordPtr nobody = project.nobody();
    // Removed so that the resources are numbered without it; assignments to it are skipped below.
    if (nobody)
        ressources.removeAll(nobody);
    const KPTaskList &tasks = project.projectTasks();
    const CalendarDate firstDate = project.firstDate();
    const CalendarDate lastDate = project.lastDate();
    const QList<qint64> closed = closedDaysInTasks(tasks, week, options.closedDays, days);
    // The default Monday to Friday week gives 5, so MinutesPerWeek is 2100.
    const qint64 workingDaysPerWeek = std::count(week.begin(), week.end(), true);

    Writer w;
    w.line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"), 0);
    w.line(u"<Project xmlns=\"" + kNamespace + u"\">", 0);
    w.number(u"SaveVersion", 14, 1);
    w.text(u"Name", project.projectName(), 1, kProjectNameLength);
    w.raw(u"Company", u"", 1);
    w.raw(u"Author", u"", 1);
    // The project's span, widened to tasks that lie outside it (an import can
    // leave such tasks), so that readers keep them where they are.
    w.date(u"StartDate", at(firstDate, QStringLiteral("T08:00:00")), 1);
    w.date(u"FinishDate", at(lastDate, kDayFinish), 1);
    w.number(u"FYStartDate", 1, 1);
    w.number(u"CurrencyDigits", 2, 1);
    // CurrencySymbol is left out when the project has none. CurrencyCode is always written: the
    // option cut to three characters, or else a code derived from the symbol.
    if (!project.currencySymbol().isEmpty())
        w.text(u"CurrencySymbol", project.currencySymbol(), 1, kCurrencySymbolLength);
    w.text(u"CurrencyCode",
           options.currencyCode.isEmpty() ? currencyCode(project.currencySymbol())
                                          : options.currencyCode.left(3),
           1);
    // Names the one calendar that writeCalendar writes with UID 0.
    w.number(u"CalendarUID", 0, 1);
    w.raw(u"DefaultStartTime", QStringLiteral("09:00:00"), 1);
    w.raw(u"DefaultFinishTime", QStringLiteral("18:00:00"), 1);
    w.number(u"MinutesPerDay", kMinutesPerDay, 1);
    w.number(u"MinutesPerWeek", kMinutesPerDay * workingDaysPerWeek, 1);
    w.number(u"MicrosoftProjectServerURL", 1, 1);
    // The calendar goes after the project settings and before Tasks, as the schema orders them.
    writeCalendar(w, week, closed);

    w.open(u"Tasks", 1);
    // UID, ID, WBS and OutlineNumber are all p + 1. UID 0, which the importer skips, is never
    // used, and PredecessorUID relies on the same numbering.
    for (qsizetype p = 0; p < tasks.size(); ++p) {
        const KPTask &task = *tasks.at(p);
        const bool milestone = task.type() == KPTask::MilestoneType;
        const CalendarDate begin = task.taskBeginDate();
        const QString start = at(begin, kDayStart);
        // A milestone is an instant: it finishes when it starts.
        const QString finish = milestone ? start : at(task.taskEndDate(), kDayFinish);
        // A task of duration 2 takes 3 days, which is 1260 minutes; a milestone takes 0.
        const qint64 minutes =
            milestone ? 0 : (qint64(std::max(task.duration(), 0)) + 1) * kMinutesPerDay;
        // Completion is clamped to 0 to 100. At 40% of 1260 minutes, integer division leaves 756
        // minutes remaining, and ActualDuration is 504, or "PT8H24M0S".
        const int completion = std::clamp(task.taskCompletion(), 0, 100);
        const qint64 remaining = minutes * (100 - completion) / 100;

        w.open(u"Task", 1);
        w.number(u"UID", p + 1, 2);
        w.number(u"ID", p + 1, 2);
        w.text(u"Name", task.taskName(), 2, kNameLength);
        w.number(u"Type", 0, 2);
        w.number(u"IsNull", 0, 2);
        w.raw(u"CreateDate", QStringLiteral("2004-12-09T11:58:00"), 2);
        w.number(u"WBS", p + 1, 2);
        w.number(u"OutlineNumber", p + 1, 2);
        w.number(u"OutlineLevel", 1, 2);
        w.number(u"Priority", 500, 2);
        w.date(u"Start", start, 2);
        w.date(u"Finish", finish, 2);
        w.raw(u"Duration", duration(minutes), 2);
        w.number(u"DurationFormat", 39, 2);
        w.raw(u"Work", kNoWork, 2);
        w.number(u"ResumeValid", 0, 2);
        w.number(u"EffortDriven", 1, 2);
        w.number(u"Recurring", 0, 2);
        w.number(u"OverAllocated", 0, 2);
        w.number(u"Estimated", 1, 2);
        w.number(u"Milestone", milestone ? 1 : 0, 2);
        w.number(u"Summary", 0, 2);
        w.number(u"Critical", 1, 2);
        w.number(u"IsSubproject", 0, 2);
        w.number(u"IsSubprojectReadOnly", 0, 2);
        w.number(u"ExternalTask", 0, 2);
        w.date(u"EarlyStart", start, 2);
        w.date(u"EarlyFinish", finish, 2);
        w.date(u"LateStart", start, 2);
        w.date(u"LateFinish", finish, 2);
        w.number(u"StartVariance", 0, 2);
        w.number(u"FinishVariance", 0, 2);
        w.number(u"WorkVariance", 0, 2);
        w.number(u"FreeSlack", 0, 2);
        w.number(u"TotalSlack", 0, 2);
        w.number(u"FixedCost", 0, 2);
        w.number(u"FixedCostAccrual", 3, 2);
        w.number(u"PercentComplete", completion, 2);
        w.number(u"PercentWorkComplete", completion, 2);
        w.raw(u"Cost", amount(task.taskCost()), 2);
        w.number(u"OvertimeCost", 0, 2);
        w.raw(u"OvertimeWork", kNoWork, 2);
        w.raw(u"ActualDuration", duration(minutes - remaining), 2);
        w.number(u"ActualCost", 0, 2);
        w.number(u"ActualOvertimeCost", 0, 2);
        w.raw(u"ActualWork", kNoWork, 2);
        w.raw(u"ActualOvertimeWork", kNoWork, 2);
        w.raw(u"RegularWork", kNoWork, 2);
        w.raw(u"RemainingDuration", duration(remaining), 2);
        w.number(u"RemainingCost", 0, 2);
        w.raw(u"RemainingWork", kNoWork, 2);
        w.number(u"RemainingOvertimeCost", 0, 2);
        w.raw(u"RemainingOvertimeWork", kNoWork, 2);
        w.number(u"ACWP", 0, 2);
        w.number(u"CV", 0, 2);
        w.number(u"ConstraintType", 4, 2);
        w.number(u"CalendarUID", -1, 2);
        w.date(u"ConstraintDate", start, 2);
        w.number(u"LevelAssignments", 1, 2);
        w.number(u"LevelingCanSplit", 1, 2);
        w.number(u"LevelingDelay", 0, 2);
        w.number(u"LevelingDelayFormat", 8, 2);
        w.number(u"IgnoreResourceCalendar", 0, 2);
        w.number(u"HideBar", 0, 2);
        w.number(u"Rollup", 0, 2);
        w.number(u"BCWS", 0, 2);
        w.number(u"BCWP", 0, 2);
        w.number(u"PhysicalPercentComplete", completion, 2);
        w.number(u"EarnedValueMethod", 0, 2);
        // Finish-to-start links, one per preceding task.
        QSet<qsizetype> preceding;
        // For each task, every dependency of the project is scanned for the ones it follows.
        for (const KPDependencyPtr &link : project.projectDependencies()) {
            if (link->dependencyFollowingTask().get() != &task)
                continue;
            const qsizetype from = indexOfTask(tasks, link->dependencyPrecedingTask().get());
            // Skips predecessors outside the task list (index below 0), links from the task to
            // itself, and repeats, so several links between one pair become one.
            if (from < 0 || from == p || preceding.contains(from))
                continue;
            preceding.insert(from);
            w.open(u"PredecessorLink", 2);
            w.number(u"PredecessorUID", from + 1, 3);
            w.number(u"Type", 1, 3);
            w.number(u"LinkLag", 0, 3);
            w.number(u"LagFormat", 7, 3);
            w.close(u"PredecessorLink", 2);
        }
        w.raw(u"ActualWorkProtected", kNoWork, 2);
        w.raw(u"ActualOvertimeWorkProtected", kNoWork, 2);
        w.close(u"Task", 1);
    }
    w.close(u"Tasks", 1);

    w.open(u"Resources", 1);
    // Position plus 1 in the flat list without the nobody row; indexOfRecord below must see the
    // same list for ResourceUID to match.
    for (qsizetype k = 0; k < ressources.size(); ++k) {
        const KPRessourceRecordPtr &record = ressources.at(k);
        w.open(u"Resource", 1);
        w.number(u"UID", k + 1, 2);
        w.number(u"ID", k + 1, 2);
        w.text(u"Name", record->name(), 2, kNameLength);
        w.raw(u"Cost", amount(record->cost()), 2);
        w.close(u"Resource", 1);
    }
    w.close(u"Resources", 1);

    w.open(u"Assignments", 1);
    // Counts assignments over all tasks, so Assignment UIDs run 1, 2, ... across the document.
    // Each TimephasedData repeats its assignment's UID.
    qint64 n = 0;
    for (qsizetype p = 0; p < tasks.size(); ++p) {
        const KPTask &task = *tasks.at(p);
        const bool milestone = task.type() == KPTask::MilestoneType;
        const QString start = at(task.taskBeginDate(), kDayStart);
        // The daily work, as counted in "Duration": none for a milestone.
        const QList<qint64> workDays = milestone ? QList<qint64>() : workingDaysOf(task, days);
        for (const KPRessourceRecordPtr &record : task.taskRessources()) {
            // A task whose only resource is the nobody row gets no assignment at all.
            if (!record || record == nobody)
                continue;
            ++n;
            const qsizetype r = indexOfRecord(ressources, record);
            w.open(u"Assignment", 1);
            w.number(u"UID", n, 2);
            w.number(u"TaskUID", p + 1, 2);
            // r is below 0 when the record is not in the flat resource list.
            w.number(u"ResourceUID", r < 0 ? kNoResourceUid : r + 1, 2);
            w.date(u"Start", start, 2);
            w.date(u"Stop", start, 2);
            w.date(u"Resume", start, 2);
            // One entry per working day, each of 420 minutes. A task of duration 2 carries three
            // entries totalling 1260 minutes, its Duration.
            for (const qint64 day : workDays) {
                const QString date = isoDayNumber(day);
                w.open(u"TimephasedData", 2);
                w.number(u"Type", 1, 3);
                w.number(u"UID", n, 3);
                w.date(u"Start", date + kDayStart, 3);
                w.date(u"Finish", date + kDayFinish, 3);
                w.number(u"Unit", 2, 3);
                w.raw(u"Value", duration(kMinutesPerDay), 3);
                w.close(u"TimephasedData", 2);
            }
            w.close(u"Assignment", 1);
        }
    }
    w.close(u"Assignments", 1);
    w.line(QStringLiteral("</Project>"), 0);
    // The text becomes UTF-8 here, the encoding the XML declaration states.
    return w.out().toUtf8();
}

KPResult<void> writeFile(const KPProject &project, const QString &path,
                         const KPMspdiExportOptions &options)
{
    // Whatever writeFileAtomically reports, success or failure, is returned as is.
    return FileServices::writeFileAtomically(path, document(project, options));
}

} // namespace KPMspdiExport
