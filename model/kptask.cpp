/*
 * Implements one project task: its dates, duration, name, resource rows with a parallel sub-row
 * list, bar rectangles and attached files. Every stored change bumps the revision through touch or
 * change, where change does so only when the value really differs. The date setters also consult
 * the project's scheduler, which may refuse a begin date and is told of each change with the old
 * date. The project is reached through a guarded pointer, so once it is gone the scheduler and the
 * modified mark are skipped. Resource lookups all go through indexOfRessource, and each read of a
 * parallel list checks the index against that list's own size.
 */
#include "model/kptask.h"

#include "model/kpproject.h"
#include "model/kpscheduler.h"
#include "platform/kpcheck.h"
#include "platform/preferences.h"

#include <algorithm>

KPTask::KPTask(const QString &name, const Preferences *prefs)
    : m_taskName(name)
{
    m_taskNameAttributes.font = KPFont{systemFontFamily(), 10.0};
    m_taskNameAttributes.alignment = KPTextAlignment::Center;
    if (prefs) {
        m_taskColor = prefs->colorForKey(QStringLiteral("task color"));
        m_taskStyle = qint32(prefs->integerForKey(QStringLiteral("default actions Style")));
    }
}

KPProject *KPTask::project() const
{
    return m_project.data();
}

void KPTask::setProject(KPProject *project)
{
    m_project = project;
}

void KPTask::setBeginDate(const CalendarDate &date, bool needToVerify)
{
    if (!date.isValid())
        return;
    KPProject *project = m_project.data();
    const std::shared_ptr<KPScheduler> scheduler = project ? project->scheduler() : nullptr;
    // The check runs only when asked for and a scheduler exists; a refused date returns before
    // anything is stored, so the revision does not move.
    if (needToVerify && scheduler && !scheduler->validateBeginDateForTask(*project, *this, date))
        return;
    // Kept so the scheduler can see where the task moved from.
    const CalendarDate old = m_taskBeginDate;
    // A date at 14:30 is stored as 00:00:00 of the same day.
    m_taskBeginDate = date.withTime(0, 0, 0);
    touch();
    if (scheduler)
        scheduler->taskBeginDateChanged(*project, *this, old);
}

void KPTask::setEndDate(const CalendarDate &date)
{
    if (!date.isValid())
        return;
    KPProject *project = m_project.data();
    const std::shared_ptr<KPScheduler> scheduler = project ? project->scheduler() : nullptr;
    const CalendarDate old = m_taskEndDate;
    // A date at 08:00 is stored as 23:59:00 of that day, so the end covers the whole last day.
    m_taskEndDate = date.withTime(23, 59, 0);
    touch();
    if (scheduler)
        scheduler->taskEndDateChanged(*project, *this, old);
}

void KPTask::setDuration(qint64 duration)
{
    // Clamped in 64 bits before narrowing, so -5 becomes 0 and 40000 becomes 36500 without
    // wrapping the qint32.
    change(m_taskDuration, qint32(std::clamp<qint64>(duration, 0, kMaxDuration)));
}

void KPTask::setName(const QString &name)
{
    m_taskName = name;
    touch();
    if (KPProject *project = m_project.data())
        project->projectHasBeenModified();
}

qsizetype KPTask::indexOfRessource(const KPRessourceRecordPtr &record) const
{
    // A null record never counts as present.
    if (!record)
        return -1;
    return m_taskRessources.indexOf(record);
}

void KPTask::addRessource(const KPRessourceRecordPtr &record, int position)
{
    // Null records are refused, which keeps the list free of the nulls that taskCost and
    // stringForToolTip would dereference.
    KP_CHECK(record, return );
    m_taskRessources.append(record);
    m_taskPositions.append(position);
    touch();
}

void KPTask::removeRessource(const KPRessourceRecordPtr &record)
{
    const qsizetype i = indexOfRessource(record);
    if (i < 0)
        return;
    m_taskRessources.removeAt(i);
    // Guards against a sub-row list shorter than the record list.
    if (i < m_taskPositions.size())
        m_taskPositions.removeAt(i);
    touch();
}

void KPTask::moveRemoveRessource(const KPRessourceRecordPtr &oldRecord,
                                 const KPRessourceRecordPtr &newRecord)
{
    // Removing first and then appending puts the new record last at sub-row 1, even when it equals
    // the old record or the old one was absent.
    removeRessource(oldRecord);
    addRessource(newRecord, 1);
}

bool KPTask::isRessourceUsedHere(const KPRessourceRecordPtr &record) const
{
    return indexOfRessource(record) >= 0;
}

int KPTask::subRow(const KPRessourceRecordPtr &record) const
{
    const qsizetype i = indexOfRessource(record);
    // A record that is absent or has no sub-row entry reads as 0.
    return i >= 0 && i < m_taskPositions.size() ? m_taskPositions.at(i) : 0;
}

void KPTask::setSubRow(int subRow, const KPRessourceRecordPtr &record)
{
    const qsizetype i = indexOfRessource(record);
    if (i >= 0 && i < m_taskPositions.size())
        change(m_taskPositions[i], subRow);
}

void KPTask::reInitPositionsForRessource(const KPRessourceRecordPtr &record)
{
    setSubRow(1, record);
}

void KPTask::setRessources(const KPRessourceList &records, const QList<int> &positions)
{
    m_taskRessources.clear();
    m_taskPositions.clear();
    // Touched even when no records follow, so clearing alone counts as a change.
    touch();
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i))
            addRessource(records.at(i), i < positions.size() ? positions.at(i) : 0);
    }
}

std::optional<NSRectObject> KPTask::rectForRessource(const KPRessourceRecordPtr &record) const
{
    const qsizetype i = indexOfRessource(record);
    // Rectangles come from the last layout and may be fewer than the resource rows; an index past
    // them gives nullopt.
    if (i < 0 || i >= m_taskRects.size())
        return std::nullopt;
    return m_taskRects.at(i);
}

void KPTask::removeFileFromTask(qsizetype index)
{
    KP_CHECK(index >= 0 && index < m_documentsAttached.size(), return );
    m_documentsAttached.removeAt(index);
    touch();
}

float KPTask::taskCost() const
{
    // Duration 2 means 3 working days, so a resource costing 100 adds 300.
    const float days = float(m_taskDuration) + 1.0f;
    float cost = 0.0f;
    for (const KPRessourceRecordPtr &record : m_taskRessources)
        cost += float(record->cost()) * days;
    return cost;
}

QString KPTask::stringForToolTip(int viewModeSelected) const
{
    if (viewModeSelected == 0)
        return m_taskName;
    QString text = m_taskName;
    for (const KPRessourceRecordPtr &record : m_taskRessources) {
        const QString name = record->name();
        // Resources without a name add no line.
        if (!name.isEmpty())
            text += QStringLiteral("\n- ") + name;
    }
    return text;
}

namespace {

// A date as a description shows it: "2007-06-11 00:00:00 +0200".
QString describe(const CalendarDate &date)
{
    if (!date.isValid())
        return QStringLiteral("(null)");
    // The offset is taken at the date's own instant, so daylight saving shows: 7200 seconds gives
    // 120 minutes and prints "+0200".
    const int offset = date.timeZone().offsetFromUtc(
        QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), QTimeZone::utc()));
    // The sign is printed on its own, so hours and minutes come from the absolute value: -16200
    // seconds gives 270 minutes and prints "-0430".
    const int minutes = qAbs(offset) / 60;
    return date.format(QStringLiteral("%Y-%m-%d %H:%M:%S ")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString KPTask::description() const
{
    return QStringLiteral("Task begin date: %1 end date: %2 duration: %3")
        .arg(describe(m_taskBeginDate), describe(m_taskEndDate))
        .arg(m_taskDuration);
}

KPTaskList KPTask::sortedByBeginDate(const KPTaskList &tasks)
{
    KPTaskList sorted = tasks;
    std::stable_sort(sorted.begin(), sorted.end(), [](const KPTaskPtr &a, const KPTaskPtr &b) {
        const CalendarDate &da = a->m_taskBeginDate;
        const CalendarDate &db = b->m_taskBeginDate;
        // A task without a begin date sorts before any dated one.
        if (da.isValid() != db.isValid())
            return !da.isValid();
        if (da.isValid() && da != db)
            return da < db;
        // On equal dates, or when both are absent, only a process ahead of a non-process counts as
        // less; two processes or two non-processes compare equal, and stable_sort keeps their
        // input order.
        return a->m_type == ProcessType && b->m_type != ProcessType;
    });
    return sorted;
}
