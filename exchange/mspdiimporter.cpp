#include "exchange/mspdiimporter.h"

#include "exchange/mspdidates.h"
#include "exchange/mspdilinkstyle.h"
#include "exchange/xmltree.h"
#include "model/kpproject.h"

#include <QSet>

#include <algorithm>

namespace {

bool isTrue(const QString &value)
{
    return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
}

bool isImported(const MspdiTask &task)
{
    return !isTrue(task.isNull) && task.uid != u"0" && !isTrue(task.summary);
}

int percentOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value > 0.0))
        return 0;
    return value >= 100.0 ? 100 : int(value);
}

// Two months after the given day (month and day overflow normalise).
MspdiDateTime twoMonthsAfter(const MspdiDateTime &date)
{
    const int months = date.year * 12 + (date.month - 1) + 2;
    const qint64 first = KPWorkingDays::dayNumber(months / 12, months % 12 + 1, 1);
    return MspdiDateTime::fromDayNumber(first + date.day - 1, date.hour, date.minute, date.second);
}

MspdiDateTime wallClockOf(const CalendarDate &date)
{
    return {date.year(), date.month(), date.day(), date.hour(), date.minute(), date.second()};
}

// No file needs more exception days than this, nor a longer range for one
// exception (about a century); a hostile file is cut there.
constexpr qint64 kMaxExceptionDays = 200000;
constexpr qint64 kMaxExceptionRange = 40000;

// The last day of a range: an end at midnight closes the day before.
std::optional<std::pair<qint64, qint64>> dayRange(const QString &from, const QString &to)
{
    const std::optional<MspdiDateTime> first = parseMspdiWallClock(from);
    if (!first)
        return std::nullopt;
    const std::optional<MspdiDateTime> last = to.isEmpty() ? first : parseMspdiWallClock(to);
    if (!last)
        return std::nullopt;
    qint64 lastDay = last->dayNumber();
    if (last->secondsOfDay() == 0 && lastDay > first->dayNumber())
        --lastDay;
    if (lastDay < first->dayNumber())
        return std::nullopt;
    return std::pair{first->dayNumber(),
                     std::min(lastDay, first->dayNumber() + kMaxExceptionRange)};
}

// The days an exception applies to: ranges of single days, every N days and
// weekly patterns. Other recurrences (monthly, yearly) are read from the
// old-style copies Project writes beside them; alone they count only when
// they name one day.
QList<qint64> exceptionDays(const MspdiException &exception, qint64 budget)
{
    QList<qint64> days;
    const auto range = dayRange(exception.fromDate, exception.toDate);
    if (!range)
        return days;
    const auto [first, last] = *range;
    const int period = std::max(1, exception.period.toInt());
    const QString &type = exception.type;
    if (type.isEmpty() || type == u"1" || type == u"7") {
        for (qint64 d = first; d <= last && days.size() < budget; d += period)
            days.append(d);
    } else if (type == u"6") {
        const int bits = exception.daysOfWeek.toInt();
        const qint64 firstWeek = first - KPWorkingDays::dayOfWeek(first);
        for (qint64 d = first; d <= last && days.size() < budget; ++d) {
            const qint64 week = (d - firstWeek) / 7;
            if (week % period == 0 && (bits & (1 << KPWorkingDays::dayOfWeek(d))))
                days.append(d);
        }
    } else if (first == last) {
        days.append(first);
    }
    return days;
}

const KPColor kLightGray{2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1.0};
const KPColor kYellow{1.0, 1.0, 0.0, 1.0};
const KPColor kBlack{0.0, 0.0, 0.0, 1.0};

// A task of the file that the import keeps, with its dates read once.
struct TaskToImport
{
    const MspdiTask *task = nullptr;
    std::optional<MspdiDateTime> start;
    std::optional<MspdiDateTime> finish;
};

} // namespace

MspdiImporter::MspdiImporter(const KPImportContext &context)
    : m_context(context)
{
}

KPResult<KPImportedProject> MspdiImporter::importFile(const QString &path) const
{
    KPResult<MspdiDocument> document = XMLTree::parseXMLFile(path);
    if (!document.ok())
        return KPFailure{document.error()};
    return importDocument(document.value());
}

QString MspdiImporter::projectName(const MspdiDocument &document)
{
    QString name = document.projectValue(QStringLiteral("Title"));
    if (name.isEmpty())
        name = document.projectValue(QStringLiteral("Name"));
    if (name.isEmpty())
        return tr("No title");
    if (name.size() > 4 && name.endsWith(u".xml"))
        name.chop(4);
    return name;
}

std::optional<std::array<bool, 7>> MspdiImporter::calendarWeek(const MspdiCalendar &calendar)
{
    std::array<bool, 7> week{};
    std::array<bool, 7> named{};
    bool anyDayType = false;
    for (const MspdiWeekDay &day : calendar.weekDays) {
        anyDayType = anyDayType || !day.dayType.isEmpty();
        bool ok = false;
        const int type = day.dayType.toInt(&ok);
        // DayType 0 entries are exceptions on dates, not days of the week.
        if (ok && type >= 1 && type <= 7 && !named[type - 1]) {
            named[type - 1] = true;
            week[type - 1] = isTrue(day.dayWorking);
        }
    }
    if (std::all_of(named.begin(), named.end(), [](bool n) { return n; }))
        return week;
    // Writers that leave DayType out list the seven days in order.
    if (!anyDayType && calendar.weekDays.size() >= 7) {
        for (int k = 0; k < 7; ++k)
            week[k] = isTrue(calendar.weekDays.at(k).dayWorking);
        return week;
    }
    return std::nullopt;
}

std::optional<MspdiCalendarDays> MspdiImporter::calendarDays(const MspdiCalendar &calendar)
{
    const std::optional<std::array<bool, 7>> week = calendarWeek(calendar);
    if (!week || std::none_of(week->begin(), week->end(), [](bool working) { return working; }))
        return std::nullopt;
    QMap<qint64, bool> exceptions;
    const auto add = [&](const QList<qint64> &days, bool working) {
        for (const qint64 day : days)
            exceptions.insert(day, working);
    };
    // Project writes every occurrence as an old-style day too: those, when
    // there are any, are the whole list.
    bool oldStyle = false;
    for (const MspdiWeekDay &day : calendar.weekDays) {
        if (day.dayType != u"0")
            continue;
        oldStyle = true;
        MspdiException range;
        range.fromDate = day.fromDate;
        range.toDate = day.toDate;
        add(exceptionDays(range, kMaxExceptionDays - exceptions.size()), isTrue(day.dayWorking));
    }
    if (!oldStyle) {
        for (const MspdiException &exception : calendar.exceptions)
            add(exceptionDays(exception, kMaxExceptionDays - exceptions.size()),
                isTrue(exception.dayWorking));
    }
    return MspdiCalendarDays(*week, std::move(exceptions));
}

KPResult<KPImportedProject> MspdiImporter::importDocument(const MspdiDocument &document) const
{
    const QTimeZone &zone = m_context.zone;
    const int linkStyle = m_context.preferences
                              ? MspdiLinkStyle::ensure(*m_context.preferences, m_context.random)
                              : 0;

    // The days that count durations: the project calendar's, when it names
    // all seven days and works on one of them, else the application's week.
    MspdiCalendarDays fileDays(m_context.applicationWeek());
    if (const MspdiCalendar *calendar = document.calendarByUid(
            document.projectValue(QStringLiteral("CalendarUID")).trimmed())) {
        if (std::optional<MspdiCalendarDays> own = calendarDays(*calendar))
            fileDays = std::move(*own);
    }
    const KPWorkingDays workingDays = m_context.workingDays();

    KPImportedProject imported;
    QList<TaskToImport> toImport;
    toImport.reserve(document.tasks.size());
    // Dates stay wall-clock times until the day arithmetic is done: a zone
    // conversion costs more than the rest of a task's import.
    std::optional<MspdiDateTime> earliestStart, latestFinish;
    for (const MspdiTask &task : document.tasks) {
        if (!isImported(task)) {
            if (!isTrue(task.isNull))
                ++imported.summaryRowsSkipped;
            continue;
        }
        TaskToImport entry{&task, parseMspdiWallClock(task.start),
                           parseMspdiWallClock(task.finish)};
        if (entry.start && (!earliestStart || *entry.start < *earliestStart))
            earliestStart = entry.start;
        if (entry.finish && (!latestFinish || *entry.finish > *latestFinish))
            latestFinish = entry.finish;
        toImport.append(entry);
    }

    // Project dates: the file's, else those of its tasks, else from today.
    std::optional<MspdiDateTime> begin =
        parseMspdiWallClock(document.projectValue(QStringLiteral("StartDate")));
    std::optional<MspdiDateTime> end =
        parseMspdiWallClock(document.projectValue(QStringLiteral("FinishDate")));
    // A start after the finish cannot be trusted (moving the tasks to it
    // would shift them years): the tasks say where the project lies.
    if (begin && end && *end < *begin && earliestStart) {
        begin = earliestStart;
        end = latestFinish;
    }
    if (!begin)
        begin = earliestStart ? *earliestStart : wallClockOf(m_context.currentDate());
    if (!end)
        end = latestFinish ? *latestFinish : twoMonthsAfter(*begin);
    if (*end < *begin)
        end = begin;

    imported.format = KPImportFormat::MSProjectXML;
    imported.project = std::make_unique<KPProject>(projectName(document), m_context.services);
    KPProject &project = *imported.project;
    project.suspendSnapshots();
    project.setComment(QString());
    m_context.applyCurrency(project);
    project.setBeginDate(begin->toCalendarDate(zone));
    project.setEndDate(end->toCalendarDate(zone));
    project.setColor(kLightGray);
    project.setProjectCost(0.0);
    const qint64 projectBeginDay = begin->dayNumber();

    // Resources, in file order; UID 0 is Project's blank resource.
    KPRessourcesTree &tree = project.ressources();
    KPRessourceList ressources;
    QHash<QString, KPRessourceRecordPtr> ressourceByUid;
    QList<KPRessourceRecordPtr> unnamed;
    QSet<QString> names;
    for (const MspdiResource &resource : document.resources) {
        if (resource.uid == u"0") {
            ++imported.summaryRowsSkipped;
            continue;
        }
        KPRessourceRecordPtr record = tree.createNewRessource();
        if (resource.name.isEmpty()) {
            unnamed.append(record);
        } else {
            record->setName(resource.name);
            names.insert(resource.name);
        }
        record->setValue(QStringLiteral("Cost"), 0.0);
        ressources.append(record);
        if (!ressourceByUid.contains(resource.uid))
            ressourceByUid.insert(resource.uid, record);
    }
    // A resource without a name keeps a generated one, unique in the project.
    int counter = 0;
    for (const KPRessourceRecordPtr &record : unnamed) {
        QString name;
        do {
            name = tr("New resource %1").arg(counter++);
        } while (names.contains(name));
        names.insert(name);
        record->setName(name);
    }
    tree.rootChilds() = ressources;
    imported.ressourcesImported = int(ressources.size());

    // Tasks, in file order.
    const KPImportContext::TaskDefaults taskDefaults = m_context.taskDefaults();
    const QString noResource = QStringLiteral("-65535");
    QHash<QString, KPTaskPtr> taskByUid;
    taskByUid.reserve(toImport.size());
    KPTaskList tasks;
    tasks.reserve(toImport.size());
    for (const TaskToImport &entry : std::as_const(toImport)) {
        const MspdiTask &source = *entry.task;
        KPTaskPtr task = KPImportContext::createTask(
            source.name.isEmpty() ? tr("New Action") : source.name, taskDefaults);
        task->setCompletion(percentOf(source.percentComplete));
        // The begin day at 00:00, then the file's weekdays up to Finish.
        const qint64 startDay = entry.start ? entry.start->dayNumber() : projectBeginDay;
        int duration = 0;
        if (entry.finish) {
            const qint64 days =
                entry.finish->dayNumber() - startDay + (entry.finish->secondsOfDay() > 0 ? 1 : 0);
            duration = fileDays.count(startDay, days) - 1;
        }
        duration = std::clamp(duration, 0, KPTask::kMaxDuration);
        const qint64 beginDay = std::max(startDay, projectBeginDay);
        const qint64 endDay = KPImportContext::endDayWithBeginDay(workingDays, beginDay, duration);
        task->setDuration(duration);
        task->storeBeginDate(MspdiDateTime::fromDayNumber(beginDay).toCalendarDate(zone));
        task->storeEndDate(MspdiDateTime::fromDayNumber(endDay, 23, 59).toCalendarDate(zone));
        const bool instant = entry.start && entry.finish && *entry.start == *entry.finish;
        task->setColor(instant ? kBlack : kYellow);
        task->setPartOfCriticalPath(false);
        task->setDisplayed(true);

        for (const qsizetype index : document.assignmentIndexesByTaskUid.value(source.uid)) {
            const QString &ressourceUid = document.assignments.at(index).resourceUid;
            const KPRessourceRecordPtr record = ressourceUid == noResource
                                                    ? project.createNobody()
                                                    : ressourceByUid.value(ressourceUid);
            if (record && !task->isRessourceUsedHere(record))
                task->addRessource(record, 0);
        }
        // Unplaced tasks would be invisible and lose their links.
        if (task->taskRessources().isEmpty())
            task->addRessource(project.createNobody(), 0);
        imported.assignmentsImported += int(task->taskRessources().size());

        if (!taskByUid.contains(source.uid))
            taskByUid.insert(source.uid, task);
        tasks.append(task);
    }
    // The project is new, so its lists can be given whole: adding one by one
    // would check every earlier entry for a duplicate.
    project.setProjectTasks(tasks);
    imported.tasksImported = int(tasks.size());

    // Links between two imported tasks, each pair once; a task never
    // precedes itself.
    KPDependencyList dependencies;
    QSet<QPair<const KPTask *, const KPTask *>> linked;
    for (qsizetype i = 0; i < toImport.size(); ++i) {
        const KPTaskPtr &following = tasks.at(i);
        for (const MspdiPredecessorLink &link : toImport.at(i).task->predecessorLinks) {
            const KPTaskPtr preceding = taskByUid.value(link.predecessorUid);
            if (!preceding || preceding == following)
                continue;
            const QPair<const KPTask *, const KPTask *> pair(preceding.get(), following.get());
            if (linked.contains(pair))
                continue;
            linked.insert(pair);
            KPDependencyPtr dependency =
                KPDependency::create(preceding, following, preceding->taskRessources().first(),
                                     following->taskRessources().first());
            dependency->setStyleFast(linkStyle);
            dependencies.append(dependency);
        }
    }
    project.setProjectDependencies(dependencies);
    imported.linksImported = int(dependencies.size());

    // One change for the whole import: one undo snapshot.
    project.projectHasBeenModified();
    project.resumeSnapshots();
    return imported;
}
