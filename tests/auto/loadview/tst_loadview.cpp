/*
 * Drives the whole application against a temporary home folder. `init` writes preferences, starts
 * the controller, adds two sample plans and opens the resource load view; `cleanup` tears down in
 * reverse. One test compares the load the controller gathered with `KPRessourcesLoad::gather` run
 * over the two plans alone, and checks that the chart shows the same data. The other builds the
 * context menu of a period where both plans meet and follows its actions to projects and tasks.
 * `sharedPeriod` finds that period for both tests.
 */
#include "app/kpcontroller.h"
#include "app/kpfilecommands.h"
#include "app/kpmainwindow.h"
#include "app/kpopenprojects.h"
#include "app/kpressourcesloadcontroller.h"
#include "app/kpsampleproject.h"
#include "gantt/kpganttinteraction.h"
#include "gantt/kpganttview.h"
#include "gantt/kpprojectview.h"
#include "model/kpproject.h"
#include "platform/preferences.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The load view in the application: two plans of the same people three
// weeks apart, with the global project built over them.
class tst_LoadView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void gathersWithoutTheGlobalProject();
    void menuLeadsToProjectsAndTasks();

private:
    // The first period that has tasks of both plans.
    const KPRessourcesBusyInfos *sharedPeriod() const;

    // Holds the config, Documents and share folders given to the controller.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<KPController> m_c;
    // Pointers returned by `addProject`; the menu targets are compared against them.
    KPProject *m_first = nullptr;
    KPProject *m_second = nullptr;
};

void tst_LoadView::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    KPEnvironment env;
    env.configFolder = m_home->filePath(QStringLiteral("config"));
    env.documentsFolder = m_home->filePath(QStringLiteral("Documents"));
    env.resourcesFolder = m_home->filePath(QStringLiteral("share"));
    const QString prefsPath = m_home->filePath(QStringLiteral("config/prefs.plist"));
    {
        // Scoped so the preferences are synchronized and this object is gone before the controller
        // opens the same file.
        Preferences prefs(prefsPath);
        prefs.setBool(QStringLiteral("KPFirstLaunchDone"), true);
        prefs.setBool(QStringLiteral("global project"), false); // build it
        prefs.setBool(QStringLiteral("display from yesterday on start"), false);
        prefs.synchronize();
    }
    m_c = std::make_unique<KPController>(std::make_unique<Preferences>(prefsPath), env);
    // Answers every save question with 1 without showing a dialog, so nothing modal blocks the
    // test.
    m_c->fileCommands()->saveQuestion = [](const QString &, bool) { return 1; };
    m_c->start();
    m_c->closeFirstTimeWindow();
    // The second plan starts 21 days later; the sample plans must still overlap for `sharedPeriod`
    // to find a period.
    const CalendarDate start = CalendarDate::fromParts(2025, 3, 3);
    m_first = m_c->addProject(
        KPSampleProject::create(*m_c->rulerView(), &m_c->preferences(), start).release());
    m_second = m_c->addProject(
        KPSampleProject::create(*m_c->rulerView(), &m_c->preferences(), start.addDays(21))
            .release());
    // A distinct name lets the menu texts tell the two plans apart.
    m_second->setName(QStringLiteral("Second plan"));
    m_c->switchToView(View::RessourceLoad);
}

void tst_LoadView::cleanup()
{
    // The controller goes first, while the folders it was given still exist.
    m_c.reset();
    m_home.reset();
}

const KPRessourcesBusyInfos *tst_LoadView::sharedPeriod() const
{
    // Walks the resources in order and stops at the first period with exactly two project groups;
    // returns null if there is none.
    for (const KPRessourceLoadEntry &entry : m_c->ressourcesLoad()->ressourcesUsedInfos()) {
        for (const KPRessourcesBusyInfos &period : entry.periods) {
            if (period.organizedRessourcesInfos().size() == 2)
                return &period;
        }
    }
    return nullptr;
}

void tst_LoadView::gathersWithoutTheGlobalProject()
{
    KPRessourcesLoadController *load = m_c->ressourcesLoad();
    // A non-null fusion shows the global project was built.
    QVERIFY(m_c->fusion());
    QVERIFY(!load->ressourcesUsedInfos().isEmpty());
    // The same load as over the two plans alone.
    const KPRessourcesLoad alone = KPRessourcesLoad::gather({m_first, m_second}, *m_c->rulerView());
    QCOMPARE(load->allProjetsRessources(), alone.allProjetsRessources);
    QCOMPARE(load->ressourcesUsedInfos().size(), alone.ressourcesUsedInfos.size());
    for (qsizetype i = 0; i < alone.ressourcesUsedInfos.size(); ++i) {
        const auto &mine = load->ressourcesUsedInfos()[i].periods;
        const auto &theirs = alone.ressourcesUsedInfos[i].periods;
        QCOMPARE(mine.size(), theirs.size());
        for (qsizetype p = 0; p < mine.size(); ++p) {
            QCOMPARE(mine[p].projects().size(), theirs[p].projects().size());
            // The global project must not leak into any tooltip.
            QVERIFY(!mine[p].toolTip().contains(u"Project:All"));
        }
    }
    QVERIFY(sharedPeriod());
    // The chart draws what was gathered.
    KPProjectView *chart = m_c->kpMainWindow()->projectView();
    QCOMPARE(chart->ressourcesLoad().allProjetsRessources, load->allProjetsRessources());
    QVERIFY(!chart->loadGeometry().bars().isEmpty());
}

void tst_LoadView::menuLeadsToProjectsAndTasks()
{
    KPRessourcesLoadController *load = m_c->ressourcesLoad();
    const KPRessourcesBusyInfos *period = sharedPeriod();
    QVERIFY(period);
    // The unique_ptr owns the menu and deletes it at the end of the test.
    std::unique_ptr<QMenu> menu(load->menuForResourcesInfos(*period));
    QStringList texts;
    QList<int> tags;
    for (QAction *action : menu->actions()) {
        texts.append(action->text());
        tags.append(action->data().toInt());
    }
    QStringList expected;
    // Each group gives a project line followed by one indented line per task, in the same order as
    // the actions.
    for (const KPProjectTasksGroup &group : period->organizedRessourcesInfos()) {
        expected.append(QStringLiteral("Project: ") + group.project->projectName());
        for (const KPTaskPtr &task : group.tasks)
            expected.append(QStringLiteral("  Task: ") + task->taskName());
    }
    QCOMPARE(texts, expected);
    // Each action's data is its own position, which also indexes `menuTargets`.
    for (int i = 0; i < tags.size(); ++i)
        QCOMPARE(tags[i], i);
    const auto &targets = load->menuTargets();
    QCOMPARE(targets.size(), tags.size());
    QCOMPARE(targets[0].project, m_first);
    // A project entry has no task.
    QVERIFY(!targets[0].task);

    // The second plan's first task: its project is shown and the task is
    // selected in the chart's editing and in its own flag.
    const int taskTag = int(period->organizedRessourcesInfos()[0].tasks.size()) + 2;
    const auto target = targets[taskTag];
    QCOMPARE(target.project, m_second);
    // Triggering opens that plan and selects the task.
    menu->actions()[taskTag]->trigger();
    QCOMPARE(m_c->openedProject(), m_second);
    KPGanttInteraction *editing = m_c->kpMainWindow()->ganttView()->interaction();
    QCOMPARE(editing->selectedTasks(), KPTaskList{target.task});
    QVERIFY(target.task->isSelected());

    // Triggering left the load view, so the test returns to it and rebuilds the menu from a fresh
    // lookup.
    m_c->switchToView(View::RessourceLoad);
    menu.reset(load->menuForResourcesInfos(*sharedPeriod()));
    // Entry 0 is the first plan's project line; triggering it opens that plan.
    menu->actions()[0]->trigger();
    QCOMPARE(m_c->openedProject(), m_first);
}

QTEST_MAIN(tst_LoadView)
#include "tst_loadview.moc"
