/*
 * Builds a KPProject from an MpxDocument under the settings of a KPImportContext. importFile reads
 * the file through MpxReader and MpxDocument, then importDocument does the work in order. It
 * settles the working week, picks the task rows to keep and gathers their earliest start and
 * latest finish. It derives the project name and dates from the project record or from those
 * tasks, then creates the resources. Last, it makes one task per kept row, with a duration counted
 * in the file's week. Project snapshots stay suspended for the whole build.
 */
#include "exchange/mpximporter.h"

#include "exchange/mspdidates.h"
#include "model/kpproject.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

const KPColor kOrange{1.0, 0.5, 0.0, 1.0};

// The leading integer of "55%", "55,5%", " 100 ".
int leadingInteger(const QString &text)
{
    const QStringView value = QStringView(text).trimmed();
    // At most nine digits are taken so toInt cannot overflow: "55,5%" gives 55, "" gives 0, and a
    // sign is not read, so "-5" gives 0.
    qsizetype digits = 0;
    while (digits < value.size() && digits < 9 && value.at(digits).isDigit())
        ++digits;
    return digits ? value.left(digits).toInt() : 0;
}

CalendarDate twoMonthsAfter(const CalendarDate &date)
{
    // Only the month moves; the day, time and zone are passed through unchanged.
    return CalendarDate::fromParts(date.year(), date.month() + 2, date.day(), date.hour(),
                                   date.minute(), date.second(), date.timeZone());
}

bool isZero(const std::optional<QString> &value)
{
    // Only a value that trims to exactly "0" counts; "00" or an absent value do not.
    return value && value->trimmed() == u"0";
}

// "Yes" in English files, "Ja", "Oui", "Sí"... elsewhere: anything but a no.
bool isYes(const QString &value)
{
    const QString v = value.trimmed().toLower();
    // Compared after trimming and lower-casing, so "NO " is a no, and an empty value is a no as
    // well.
    return !v.isEmpty() && v != u"no" && v != u"0" && v != u"nein" && v != u"non" && v != u"false";
}

std::optional<int> levelOf(const MpxTaskRecord &record)
{
    bool ok = false;
    // A missing or non-numeric level gives nothing rather than 0, so it cannot mark the project
    // summary.
    const int level = record.outlineLevel ? record.outlineLevel->trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(level) : std::nullopt;
}

// The rows that are no task of the plan: the project summary (ID or unique
// ID 0, outline level 0) and summary tasks, by their flag or, when the file
// has none, by the deeper task that follows them.
QList<bool> summaryRows(const QList<MpxTaskRecord> &tasks)
{
    QList<bool> summary(tasks.size(), false);
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const MpxTaskRecord &task = tasks.at(i);
        const std::optional<int> level = levelOf(task);
        // The project-summary test comes first and wins over any flag; level == 0 is false for an
        // absent level.
        if (isZero(task.uniqueId) || isZero(task.id) || level == 0) {
            summary[i] = true;
        } else if (task.summary) {
            summary[i] = isYes(*task.summary);
        } else if (level && i + 1 < tasks.size()) {
            const std::optional<int> next = levelOf(tasks.at(i + 1));
            summary[i] = next && *next > *level;
        }
    }
    return summary;
}

// A kept row with its parsed dates; record points into the document's task list, which must
// outlive the loop that builds tasks.
struct TaskToImport
{
    const MpxTaskRecord *record = nullptr;
    CalendarDate start;
    std::optional<CalendarDate> finish;
};

} // namespace

MpxImporter::MpxImporter(const KPImportContext &context)
    : m_context(context)
{
}

KPResult<KPImportedProject> MpxImporter::importFile(const QString &path) const
{
    KPResult<MpxFile> file = MpxReader::readFile(path);
    if (!file.ok())
        return KPFailure{file.error()};
    return importDocument(MpxDocument::fromFile(file.value()), QFileInfo(path).fileName());
}

KPResult<KPImportedProject> MpxImporter::importDocument(const MpxDocument &document,
                                                        const QString &fileName) const
{
    const QTimeZone &zone = m_context.zone;
    // An absent order means month/day/year; a stored -1 stays -1 and makes every date unreadable.
    const int order = document.dateOrder.value_or(0);
    const auto readDate = [&](const std::optional<QString> &text) -> std::optional<CalendarDate> {
        return text ? parseMpxDate(*text, order, zone) : std::nullopt;
    };

    // The file's week, day by day; what it leaves out is the application's.
    std::array<bool, 7> week = m_context.applicationWeek();
    for (int day = 0; day < 7; ++day) {
        if (document.weekDays[day])
            week[day] = *document.weekDays[day];
    }
    week = m_context.usableWeek(week);
    const KPWorkingDays workingDays = m_context.workingDays();

    KPImportedProject imported;
    QList<TaskToImport> toImport;
    toImport.reserve(document.tasks.size());
    std::optional<CalendarDate> earliestStart, latestFinish;
    // Computed over all rows first, since a row's status can depend on the row after it.
    const QList<bool> summary = summaryRows(document.tasks);
    for (qsizetype i = 0; i < document.tasks.size(); ++i) {
        const MpxTaskRecord &record = document.tasks.at(i);
        if (summary.at(i)) {
            // This counter also takes the blank resource 0 below.
            ++imported.summaryRowsSkipped;
            continue;
        }
        const std::optional<CalendarDate> start = readDate(record.start);
        // A row without a readable start is dropped uncounted, and its dates do not shape the
        // project span.
        if (!start)
            continue;
        const std::optional<CalendarDate> finish = readDate(record.finish);
        if (!earliestStart || *start < *earliestStart)
            earliestStart = start;
        if (finish && (!latestFinish || *finish > *latestFinish))
            latestFinish = finish;
        toImport.append({&record, *start, finish});
    }

    QString name = document.projectName.value_or(QString());
    // A blank name falls back on the file name without its extension: "plan.MPX" gives "plan",
    // while a file named just ".mpx" keeps its name.
    if (name.trimmed().isEmpty()) {
        name = fileName;
        if (name.size() > 4 && name.endsWith(u".mpx", Qt::CaseInsensitive))
            name.chop(4);
    }
    std::optional<CalendarDate> begin = readDate(document.projectStart);
    std::optional<CalendarDate> end = readDate(document.projectFinish);
    // A start after the finish cannot be trusted: the tasks say where the
    // project lies.
    if (begin && end && *end < *begin && earliestStart) {
        begin = earliestStart;
        end = latestFinish;
    }
    // Fallbacks in order: the file's date, then the tasks' span, then today for the begin, or two
    // months after the begin for the end.
    if (!begin)
        begin = earliestStart ? *earliestStart : m_context.currentDate();
    if (!end)
        end = latestFinish ? *latestFinish : twoMonthsAfter(*begin);
    // The end is never before the begin; a reversed pair with no task dates collapses to one day.
    if (*end < *begin)
        end = begin;

    imported.format = KPImportFormat::MPX;
    imported.project = std::make_unique<KPProject>(name, m_context.services);
    KPProject &project = *imported.project;
    // Resumed only after every change below is made.
    project.suspendSnapshots();
    project.setComment(QString());
    m_context.applyCurrency(project);
    project.setBeginDate(*begin);
    project.setEndDate(*end);
    // A header with its dates field is the one the orange colour goes with.
    if (document.projectStart)
        project.setColor(kOrange);

    KPRessourcesTree &tree = project.ressources();
    KPRessourceList ressources;
    QSet<QString> names;
    QList<KPRessourceRecordPtr> unnamed;
    for (qsizetype i = 0; i < document.resourceNames.size(); ++i) {
        // The blank resource 0 stands for "no resource".
        if (isZero(document.resourceIds.value(i))) {
            ++imported.summaryRowsSkipped;
            continue;
        }
        const std::optional<QString> &ressourceName = document.resourceNames.at(i);
        KPRessourceRecordPtr record = tree.createNewRessource();
        // Unnamed records wait until every name from the file is known, so a generated name never
        // repeats one of them.
        if (ressourceName && !ressourceName->isEmpty()) {
            record->setName(*ressourceName);
            names.insert(*ressourceName);
        } else {
            unnamed.append(record);
        }
        record->setValue(QStringLiteral("Cost"), 0.0);
        ressources.append(record);
    }
    int counter = 0;
    for (const KPRessourceRecordPtr &record : unnamed) {
        QString generated;
        do {
            // The counter keeps rising across records: with "New resource 0" taken, two unnamed
            // resources get 1 and 2.
            generated = tr("New resource %1").arg(counter++);
        } while (names.contains(generated));
        names.insert(generated);
        record->setName(generated);
    }
    tree.rootChilds() = ressources;
    imported.ressourcesImported = int(ressources.size());

    const KPImportContext::TaskDefaults taskDefaults = m_context.taskDefaults();
    KPTaskList tasks;
    tasks.reserve(toImport.size());
    for (const TaskToImport &entry : std::as_const(toImport)) {
        KPTaskPtr task =
            KPImportContext::createTask(entry.record->name.value_or(QString()), taskDefaults);
        task->setBeginDate(entry.start, false);
        // Counting starts from the begin the task holds after setBeginDate, not from the parsed
        // start.
        const CalendarDate first = task->taskBeginDate();
        int duration = 0;
        // A finish on a day before the begin leaves the duration at 0.
        if (entry.finish && entry.finish->localDayNumber() >= first.localDayNumber()) {
            // Up to the end of the finish day: both ends count.
            const CalendarDate afterFinish = entry.finish->withTime(0, 0, 0).addDays(1);
            const int days = calendarXmlWorkingDaysNumberBetween(first, afterFinish, week);
            duration = std::clamp(days - 1, 0, KPTask::kMaxDuration);
        }
        // The end the application's calendar gives, as every later layout
        // would: the file's finish may lie on a day the application closes.
        task->setDuration(duration);
        task->setEndDate(KPImportContext::endDateWithBeginDate(workingDays, first, duration));
        if (entry.record->percentComplete)
            task->setCompletion(std::min(leadingInteger(*entry.record->percentComplete), 100));
        // Every task gets the project's nobody resource; the file's assignments are not read.
        task->addRessource(project.createNobody(), 0);
        tasks.append(task);
    }
    project.setProjectTasks(tasks);
    imported.tasksImported = int(tasks.size());
    // One nobody assignment per task, so both counts match.
    imported.assignmentsImported = int(tasks.size());

    project.projectHasBeenModified();
    project.resumeSnapshots();
    return imported;
}
