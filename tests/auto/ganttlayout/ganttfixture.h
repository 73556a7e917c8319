/*
 * Builds small projects for the Gantt layout tests, on a preferences file inside a temporary
 * directory. The constructor fills the preferences before the calendar is made from them, then
 * creates an empty project. Helpers add groups and resources to the project's resource tree, add
 * tasks and dependencies to its lists, and set the ruler range on the calendar. rows() and
 * taskRows() turn the model into the row lists that layout() hands to KPGanttLayout::compute along
 * with the project and calendar. All dates are built in UTC, so fixed dates compare exactly on any
 * machine.
 */
#pragma once

// A small project on a private preferences file and calendar, for the
// layout, ruler and drawing tests and the chart benchmark.

#include "ganttlayout/kpganttlayout.h"
#include "model/kpproject.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QSet>
#include <QTemporaryDir>

#include <memory>

class GanttFixture
{
public:
    // Every weekday a working day and no closed day unless a test says so,
    // so that a duration is the number of calendar days minus one.
    explicit GanttFixture(const CalendarDate &now = fixedNow())
    {
        // The file lives in the temporary directory, a member declared before prefs and so already
        // created when the body runs.
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.plist")));
        prefs->setObject(QStringLiteral("active days"), QVariantList{1, 1, 1, 1, 1, 1, 1});
        prefs->setDateArray(QStringLiteral("USA no working days list"), {});
        // The calendar is given a raw pointer to the preferences. Because prefs is declared before
        // calendar, it is destroyed after it, so the pointer outlives the calendar.
        calendar = std::make_unique<KPCalendar>(prefs.get(), now);
        project = std::make_unique<KPProject>(QStringLiteral("Plan"), KPProjectServices{});
    }

    static const QTimeZone &zone()
    {
        // A function-local static, so the returned reference stays valid for the whole run and
        // every date shares one zone object.
        static const QTimeZone utc = QTimeZone::utc();
        return utc;
    }
    // 20 March 2007 at 15:30 UTC, the default "now" given to the calendar.
    static CalendarDate fixedNow() { return day(2007, 3, 20, 15, 30); }
    static CalendarDate day(int y, int m, int d, int h = 0, int min = 0)
    {
        // Seconds are always 0: day(2007, 3, 5) is 5 March 2007 at 00:00 UTC.
        return CalendarDate::fromParts(y, m, d, h, min, 0, zone());
    }

    // The ruler shows first .. last (plus its spare day on each side).
    void setRange(const CalendarDate &first, const CalendarDate &last, float ppd)
    {
        calendar->setBeginDate(first);
        calendar->setEndDate(last);
        calendar->setPixelsPerDay(ppd);
    }

    KPRessourceRecordPtr addGroup(const QString &name, const KPRessourceRecordPtr &parent = {})
    {
        auto group = KPRessourceRecord::createGroup(name);
        // With no parent the record goes to the top level of the tree; otherwise it goes to the
        // end of the parent's child list.
        listOf(parent).append(group);
        return group;
    }
    KPRessourceRecordPtr addResource(const QString &name, const KPRessourceRecordPtr &parent = {})
    {
        auto record = KPRessourceRecord::createResource(name);
        listOf(parent).append(record);
        return record;
    }

    // A task from its first to its last day (both included).
    KPTaskPtr addTask(const QString &name, const CalendarDate &first, const CalendarDate &last,
                      const KPRessourceList &records, int type = KPTask::TaskType)
    {
        auto task = KPTask::create(name);
        task->setType(type);
        // The begin is always stored at midnight of the first day, whatever time first carries.
        task->storeBeginDate(first.withTime(0, 0, 0));
        if (type == KPTask::MilestoneType) {
            // For a milestone, last is ignored. It ends at 23:59 on the day before its date, so
            // its end lies before its begin, and its duration is 0.
            task->storeEndDate(first.addDays(-1).withTime(23, 59, 0));
            task->setDuration(0);
        } else {
            // Other kinds end at 23:59 of the last day, so a one-day task spans 00:00 to 23:59 of
            // that day.
            task->storeEndDate(last.withTime(23, 59, 0));
            task->setDuration(first.withTime(0, 0, 0).daysTo(last.withTime(23, 59, 0)));
        }
        for (const KPRessourceRecordPtr &record : records)
            task->addRessource(record, 0);
        // The list is read, extended and written back through setProjectTasks, so tasks keep the
        // order of the calls.
        KPTaskList tasks = project->projectTasks();
        tasks.append(task);
        project->setProjectTasks(tasks);
        return task;
    }
    KPTaskPtr addMilestone(const QString &name, const CalendarDate &date,
                           const KPRessourceList &records)
    {
        return addTask(name, date, date, records, KPTask::MilestoneType);
    }

    KPDependencyPtr link(const KPTaskPtr &from, const KPTaskPtr &to,
                         const KPRessourceRecordPtr &fromRecord = {},
                         const KPRessourceRecordPtr &toRecord = {}, int style = 0)
    {
        // An end left unset becomes the first resource of its task, or null when that task has
        // none.
        auto dependency = KPDependency::create(
            from, to, fromRecord ? fromRecord : from->taskRessources().value(0),
            toRecord ? toRecord : to->taskRessources().value(0));
        dependency->setStyleFast(style);
        KPDependencyList list = project->projectDependencies();
        list.append(dependency);
        project->setProjectDependencies(list);
        return dependency;
    }

    // The outline's rows: the root's members depth first, without the
    // members of the collapsed groups.
    KPGanttRowList rows(const QSet<const KPRessourceRecord *> &collapsed = {}) const
    {
        KPGanttRowList list;
        // The first entry of the resource tree is taken as the root, so the root itself gets no
        // row. That entry must exist.
        addRows(project->ressources().ressourcesTree().value(0)->childs(), collapsed, list);
        return list;
    }
    // One row per task, in the project's order (the chart without resources).
    KPGanttRowList taskRows() const
    {
        KPGanttRowList list;
        for (const KPTaskPtr &task : project->projectTasks())
            list.append(KPGanttRow{nullptr, task, false});
        return list;
    }

    KPGanttLayout layout(const KPGanttRowList &rows, KPGanttLayout::Options options = {},
                         const KPGanttStyles &styles = {}) const
    {
        return KPGanttLayout::compute(*project, rows, *calendar, options, styles);
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<KPCalendar> calendar;
    std::unique_ptr<KPProject> project;

private:
    KPRessourceList &listOf(const KPRessourceRecordPtr &parent)
    {
        // The top-level list when there is no parent; otherwise the list behind the parent's
        // childs() pointer.
        return parent ? *parent->childs() : project->ressources().rootChilds();
    }
    static void addRows(const KPRessourceList *list,
                        const QSet<const KPRessourceRecord *> &collapsed, KPGanttRowList &rows)
    {
        // A record without a child list ends the descent here.
        if (!list)
            return;
        for (const KPRessourceRecordPtr &record : *list) {
            // A group's own row comes before its members and is marked expandable. A collapsed
            // group keeps its row, but its members are skipped.
            rows.append(KPGanttRow{record, nullptr, record->isGroup()});
            if (record->isGroup() && !collapsed.contains(record.get()))
                addRows(record->childs(), collapsed, rows);
        }
    }
};
