/*
 * Builds projects for the resource-load tests, each on a calendar read from its own preferences
 * file, and supplies a reference merge of busy periods. LoadFixture owns the temporary directory,
 * the preferences, the calendar and every project it creates. addProject, addResource and addTask
 * assemble the data, and gather runs KPRessourcesLoad::gather over the projects list with the
 * fixture's calendar. literalMerge repeats pairwise overlap splits, giving a slow result to check
 * the gathering against.
 */
#pragma once

// Open projects on a private preferences file and calendar, for the load
// tests and benchmark: every weekday works unless a test closes some.

#include "ganttlayout/kpressourcesload.h"
#include "model/kpproject.h"
#include "model/kptask.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

class LoadFixture
{
public:
    // activeDays holds seven flags, one per weekday. The no-working-days list is emptied so only
    // these flags decide working days. The preferences must exist before the calendar that reads
    // them, and reloadActiveDays makes the calendar take up the flags just stored.
    explicit LoadFixture(const QVariantList &activeDays = {1, 1, 1, 1, 1, 1, 1})
    {
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.plist")));
        prefs->setObject(QStringLiteral("active days"), activeDays);
        prefs->setDateArray(QStringLiteral("USA no working days list"), {});
        calendar = std::make_unique<KPCalendar>(prefs.get(), day(1));
        calendar->reloadActiveDays();
    }

    // Day n of January 2007 (a Monday is the 1st), 00:00 UTC.
    static CalendarDate day(int n)
    {
        return CalendarDate::fromParts(2007, 1, n, 0, 0, 0, QTimeZone::utc());
    }

    // owned keeps each project alive. projects holds raw pointers in creation order for gather,
    // and a test can remove an entry from it without destroying the project.
    KPProject *addProject(const QString &name)
    {
        owned.push_back(std::make_unique<KPProject>(name, KPProjectServices{}));
        KPProject *project = owned.back().get();
        project->setBeginDate(day(1));
        projects.append(project);
        return project;
    }

    static KPRessourceRecordPtr addResource(KPProject *project, const QString &name)
    {
        auto record = KPRessourceRecord::createResource(name);
        project->ressources().rootChilds().append(record);
        return record;
    }

    // A task of working days first..last (days of January 2007).
    KPTaskPtr addTask(KPProject *project, const QString &name, int first, int last,
                      const KPRessourceList &records, int type = KPTask::TaskType)
    {
        auto task = KPTask::create(name);
        task->setType(type);
        task->storeBeginDate(day(first));
        // The end is stored at 23:59 so the last day counts in full. The duration is the
        // calendar's count of working days between first and last, so closed weekdays shorten it.
        task->storeEndDate(day(last).withTime(23, 59, 0));
        task->setDuration(calendar->workingDaysNumberBetween(day(first), day(last)));
        for (const KPRessourceRecordPtr &record : records)
            task->addRessource(record, 0);
        // The task list is replaced as a whole through setProjectTasks rather than appended to in
        // place.
        KPTaskList tasks = project->projectTasks();
        tasks.append(task);
        project->setProjectTasks(tasks);
        return task;
    }

    KPRessourcesLoad gather(const KPProject *skip = nullptr) const
    {
        return KPRessourcesLoad::gather(projects, *calendar, skip);
    }

    // Members are destroyed in reverse order, so the calendar goes before the preferences it
    // points to, and the directory holding the preferences file goes last.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<KPCalendar> calendar;
    std::vector<std::unique_ptr<KPProject>> owned;
    QList<KPProject *> projects;
};

// The merge as a literal sequence of pairwise passes: intersect every pair,
// keep what each leaves uncovered of the other, until no two periods meet.
inline QList<KPRessourcesBusyInfos> literalMerge(QList<KPRessourcesBusyInfos> list)
{
    // In each pass, every index i is paired with the first later j it overlaps. Their intersection
    // and both remainders are added, and both are marked for removal. Unmarked periods are kept,
    // the new ones are appended, and the loop ends after a pass that found no overlap.
    bool overlapped = true;
    while (overlapped) {
        overlapped = false;
        QList<KPRessourcesBusyInfos> added;
        QList<bool> removed(list.size(), false);
        for (qsizetype i = 0; i < list.size(); ++i) {
            for (qsizetype j = i + 1; j < list.size(); ++j) {
                const auto common = list[i].intersectWithInfos(list[j]);
                if (!common)
                    continue;
                overlapped = true;
                added.append(*common);
                added.append(list[i].minusInfos(list[j]));
                added.append(list[j].minusInfos(list[i]));
                removed[i] = removed[j] = true;
                break;
            }
        }
        QList<KPRessourcesBusyInfos> next;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!removed[i])
                next.append(list[i]);
        }
        next.append(added);
        list = next;
    }
    return list;
}
