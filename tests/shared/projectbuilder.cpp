#include "projectbuilder.h"

#include <QRandomGenerator>
#include <QSet>

namespace ProjectBuilder {

std::unique_ptr<KPProject> build(const PlanShape &shape, const KPProjectServices &services)
{
    QRandomGenerator rng(shape.seed);
    auto project = std::make_unique<KPProject>(shape.name, services);
    // One snapshot for the whole construction, as an importer does.
    project->suspendSnapshots();
    const CalendarDate begin = CalendarDate::fromParts(shape.beginYear, 1, 1, 0, 0, 0, shape.zone);
    project->setBeginDate(begin);
    project->setEndDate(begin.addDays(3650));
    project->setComment(QStringLiteral("A generated plan"));
    project->setProjectCost(1.5e6);
    project->setCurrencySymbol(QStringLiteral("€"));

    KPRessourceList all;
    KPRessourceList &root = project->ressources().rootChilds();
    for (int g = 0; g < shape.groups; ++g) {
        KPRessourceRecordPtr group =
            KPRessourceRecord::createGroup(QStringLiteral("Team %1").arg(g));
        KPRessourceList members;
        for (int i = 0; i < shape.resourcesPerGroup; ++i) {
            KPRessourceRecordPtr r =
                KPRessourceRecord::createResource(QStringLiteral("Person %1-%2").arg(g).arg(i));
            r->setValue(QStringLiteral("Cost"), 100.0 + i);
            r->setValue(QStringLiteral("iconFile"), 8);
            if (shape.iconBytes > 0) {
                r->setValue(
                    QStringLiteral("Icon"),
                    QVariant::fromValue(KPImage{QByteArray(shape.iconBytes, char(g)), 32, 32}));
            }
            members.append(r);
            all.append(r);
        }
        group->setChilds(members);
        root.append(group);
    }

    KPTaskList tasks;
    tasks.reserve(shape.tasks);
    for (int i = 0; i < shape.tasks; ++i) {
        KPTaskPtr t = KPTask::create(QStringLiteral("Task number %1").arg(i));
        const CalendarDate b = begin.addDays(rng.bounded(shape.beginSpreadDays));
        t->storeBeginDate(b);
        t->setDuration(rng.bounded(shape.longestDuration + 1));
        t->storeEndDate(b.addDays(t->duration() + 2).withTime(23, 59, 0));
        t->setColor(KPColor{1.0, 1.0, 0.0, 1.0});
        t->setNotes(QStringLiteral("Notes of task %1").arg(i));
        t->setCompletion(int(rng.bounded(101)));
        if (!all.isEmpty()) {
            t->addRessource(all.at(rng.bounded(all.size())), 1);
            if (i % 3 == 0) {
                const KPRessourceRecordPtr second = all.at(rng.bounded(all.size()));
                if (!t->isRessourceUsedHere(second))
                    t->addRessource(second, 2);
            }
        }
        t->addRect(KPRect{float(i), float(i % 500) * 20.0f, 80.0f, 18.0f});
        tasks.append(t);
    }
    project->setProjectTasks(tasks);

    // At most every ordered pair once: fewer tasks cap the links asked for.
    const qint64 pairs = qint64(shape.tasks) * (shape.tasks - 1);
    const int links = int(std::min<qint64>(shape.links, pairs));
    KPDependencyList dependencies;
    QSet<QPair<int, int>> seen;
    while (dependencies.size() < links) {
        const int a = int(rng.bounded(shape.tasks));
        const int b = int(rng.bounded(shape.tasks));
        if (a == b || seen.contains({a, b}))
            continue;
        seen.insert({a, b});
        dependencies.append(KPDependency::create(tasks.at(a), tasks.at(b),
                                                 tasks.at(a)->taskRessources().value(0),
                                                 tasks.at(b)->taskRessources().value(0)));
    }
    // The whole list at once: adding links one by one checks each against
    // the others for duplicates.
    project->setProjectDependencies(dependencies);

    KPAlertList alerts;
    for (int i = 0; i < shape.alerts; ++i) {
        KPAlertPtr a = KPAlert::create(begin.addDays(i * 7).withTime(9, 30, 0));
        a->setAlertName(QStringLiteral("Alert %1").arg(i));
        a->setAlertComment(QStringLiteral("Weekly review %1").arg(i));
        alerts.append(a);
    }
    project->setProjectAlerts(alerts);
    project->resumeSnapshots();
    return project;
}

} // namespace ProjectBuilder
