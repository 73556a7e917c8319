// The report page of the main window: the outline, its columns, when it is
// rebuilt, and the text export from the File menu; and the PERT page as the
// controller shows it.

#include "app/kpcontroller.h"
#include "app/kpmainwindow.h"
#include "app/kpreportcontroller.h"
#include "model/kpproject.h"
#include "platform/kpcurrencyformatter.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpreport.h"
#include "views/kppertview.h"
#include "views/kpreportmodel.h"
#include "views/kpreportview.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

CalendarDate day(int year, int month, int d)
{
    return CalendarDate::fromParts(year, month, d);
}

struct Account
{
    QTemporaryDir dir;
    KPEnvironment env;
    Account()
    {
        env.configFolder = dir.filePath(QStringLiteral("config"));
        env.documentsFolder = dir.filePath(QStringLiteral("Documents"));
        env.resourcesFolder = dir.filePath(QStringLiteral("share"));
        Preferences prefs(prefsPath());
        prefs.setBool(QStringLiteral("KPFirstLaunchDone"), true);
        prefs.setBool(QStringLiteral("display from yesterday on start"), false);
        // Every column shown, as a first start leaves them.
        for (const QString &key : KPReport::columnKeys())
            prefs.setBool(key, true);
        prefs.synchronize();
    }
    QString prefsPath() const
    {
        return dir.filePath(QStringLiteral("config/com.corvane.KeplanProject.plist"));
    }
    std::unique_ptr<KPController> started() const
    {
        auto c = std::make_unique<KPController>(std::make_unique<Preferences>(prefsPath()), env);
        c->fileCommands()->saveQuestion = [](const QString &, bool) { return 1; };
        c->quitAnywayQuestion = [](const QString &) { return true; };
        c->start();
        c->closeFirstTimeWindow();
        return c;
    }
};

// March 2025: Plan (Ann, 3 days) then Build (no resource), in yen.
KPProject *project()
{
    KPProjectServices services = KPProjectServices::defaults();
    services.snapshotWriter.reset();
    auto *p = new KPProject(QStringLiteral("Shop"), services);
    p->setBeginDate(day(2025, 3, 3));
    p->setEndDate(day(2025, 3, 28));
    p->setCurrencySymbol(QStringLiteral("¥"));
    KPRessourceRecordPtr group = KPRessourceRecord::createGroup(QStringLiteral("Team"));
    KPRessourceRecordPtr ann = KPRessourceRecord::createResource(QStringLiteral("Ann"));
    ann->setValue(QStringLiteral("Cost"), 100.0);
    group->childs()->append(ann);
    p->ressources().rootChilds().append(group);
    const char *names[] = {"Plan", "Build"};
    for (int i = 0; i < 2; ++i) {
        KPTaskPtr t = KPTask::create(QString::fromLatin1(names[i]));
        t->storeBeginDate(day(2025, 3, 3 + 7 * i));
        t->storeEndDate(day(2025, 3, 5 + 7 * i).withTime(23, 59, 0));
        t->setDuration(2);
        if (i == 0)
            t->addRessource(ann, 1);
        p->addTaskToProject(t);
    }
    p->projectHasBeenSaved();
    return p;
}

QStringList headers(const KPReportModel *model)
{
    QStringList out;
    for (int i = 0; i < model->columnCount(); ++i)
        out.append(model->headerData(i, Qt::Horizontal).toString());
    return out;
}

} // namespace

class tst_ReportView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The outline on entering the report: columns in their first order,
    // the project line open, task lines closed but openable, the blank line
    // empty; a change while shown appears at once.
    void outline()
    {
        Account account;
        auto c = account.started();
        KPMainWindow *w = c->kpMainWindow();
        KPReportModel *model = w->reportOutline()->reportModel();
        QCOMPARE(model->columnCount(), 0);
        KPProject *p = project();
        c->addProject(p);
        c->switchToView(View::Report);
        QCOMPARE(w->currentViewFrame()->currentWidget(), w->reportOutline());
        QCOMPARE(headers(model),
                 (QStringList{"Name", "Begin date", "End date", "Owner", "Duration", "Cost",
                              "Completion", "Task margin", "Left", "Budget"}));
        const QModelIndex root = model->index(0, 0);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->rowCount(root), 4);
        QVERIFY(w->reportOutline()->isExpanded(root));
        const QModelIndex plan = model->index(0, 0, root);
        const QModelIndex build = model->index(1, 0, root);
        QVERIFY(!w->reportOutline()->isExpanded(plan));
        QVERIFY(model->hasChildren(build));
        QCOMPARE(model->rowCount(build), 0);
        QCOMPARE(model->index(0, 3, plan).data().toString(), QStringLiteral("Ann"));
        QCOMPARE(model->parent(model->index(0, 3, plan)), plan.siblingAtColumn(0));
        QVERIFY(!model->index(2, 0, root).data().isValid());
        QCOMPARE(model->index(0, 0, root).data(Qt::FontRole).value<QFont>().pointSize(), 11);
        QVERIFY(!(model->flags(plan) & Qt::ItemIsEditable));
        QCOMPARE(w->reportOutline()->header()->sectionResizeMode(0), QHeaderView::Interactive);

        // A change while shown: in the outline at once, the widths kept.
        w->reportOutline()->header()->resizeSection(2, 77);
        p->projectTasks().constFirst()->setName(QStringLiteral("Plan again"));
        QCOMPARE(model->index(0, 0, model->index(0, 0)).data().toString(),
                 QStringLiteral("Plan again"));
        QCOMPARE(w->reportOutline()->header()->sectionSize(2), 77);
    }

    // "Owner" switched off and on again comes back at the right end; the
    // shared formatter keeps its symbol after a report in another currency.
    void columnsAndFormatter()
    {
        Account account;
        auto c = account.started();
        const QString symbol = c->currentFormatter().currencySymbol();
        QVERIFY(symbol != QStringLiteral("¥"));
        c->addProject(project());
        c->switchToView(View::Report);
        KPReportModel *model = c->kpMainWindow()->reportOutline()->reportModel();
        QVERIFY(model->index(0, 5).data().toString().contains(QStringLiteral("¥")));
        QCOMPARE(c->currentFormatter().currencySymbol(), symbol);

        c->preferences().setBool(QStringLiteral("report owner"), false);
        c->reloadPreferences();
        QVERIFY(!model->columns().contains(QStringLiteral("report owner")));
        QCOMPARE(model->columnCount(), 9);
        c->preferences().setBool(QStringLiteral("report owner"), true);
        c->reloadPreferences();
        QCOMPARE(model->columns().constLast(), QStringLiteral("report owner"));
        QCOMPARE(headers(model).constLast(), QStringLiteral("Owner"));
    }

    // The File menu's export: ".txt" added only when missing (any case),
    // the text as the core writes it, a failure shown in the window.
    void exportAsText_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare name") << "report"
                                   << "report.txt";
        QTest::newRow("upper-case extension") << "report.TXT"
                                              << "report.TXT";
        QTest::newRow("another extension") << "report.tsv"
                                           << "report.tsv.txt";
    }
    void exportAsText()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        Account account;
        auto c = account.started();
        QAction *item = c->kpMainWindow()->exportReportItem();
        QVERIFY(!item->isEnabled());
        KPProject *p = project();
        c->addProject(p);
        QVERIFY(item->isEnabled());

        QTemporaryDir dir;
        KPReportController *report = c->reportController();
        report->savePanel = [&] { return dir.filePath(chosen); };
        QStringList alerts;
        report->failureAlert = [&](const QString &title, const QString &message) {
            alerts << title << message;
        };
        item->trigger();
        QFile file(dir.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), KPReport::text(*p));
        QVERIFY(alerts.isEmpty());

        // A folder that is a file: the alert says so.
        report->savePanel = [&] { return file.fileName() + QStringLiteral("/out.txt"); };
        item->trigger();
        QCOMPARE(alerts.size(), 2);
        QCOMPARE(alerts.at(0), QStringLiteral("Unable to export"));
        QVERIFY(alerts.at(1).startsWith(QStringLiteral("The file could not be created.")));
    }

    // Entering the PERT page computes the PERT values of the project shown
    // and lays it out; without a project the chart has none.
    void pertPageOnEntering()
    {
        Account account;
        auto c = account.started();
        KPPertView *chart = c->kpMainWindow()->pertChart();
        KPProject *p = project();
        const KPTaskPtr plan = p->projectTasks().at(0);
        const KPTaskPtr build = p->projectTasks().at(1);
        p->addDependencyToProject(KPDependency::create(plan, build, nullptr, nullptr));
        c->addProject(p);
        QCOMPARE(build->pertLevel(), 0);
        c->switchToView(View::Pert);
        QCOMPARE(c->kpMainWindow()->currentViewFrame()->currentWidget(),
                 c->kpMainWindow()->pertView());
        QCOMPARE(chart->project(), p);
        QCOMPARE(build->pertLevel(), 1);
        QCOMPARE(chart->chartLayout().links().size(), size_t(1));
        QVERIFY(build->pertRect().x > plan->pertRect().x);
        c->closeProject(false);
        QVERIFY(!chart->project());
    }
};

QTEST_MAIN(tst_ReportView)
#include "tst_reportview.moc"
