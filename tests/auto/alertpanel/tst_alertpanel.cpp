/*
 * Tests the alert panel of a project. Clicking in the day view selects the alert under the point,
 * fills the fields and marks that alert as selected. The remove button follows both the selection
 * and the project's lock. Before every test function, init builds preferences in a temporary
 * folder, a project with three alerts (two on one day, one on the next) and a new panel, so the
 * click counter and the list of loaded alerts start empty each time.
 */
#include "model/kpproject.h"
#include "platform/preferences.h"
#include "views/kpalertpanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

CalendarDate at(int day, int hour, int minute = 0)
{
    // All dates fall in March 2007; only the day and time vary.
    return CalendarDate::fromParts(2007, 3, day, hour, minute);
}

// Adds an alert on the given day from hour from to hour to, and returns it.
KPAlertPtr addAlert(KPProject &project, const QString &name, int day, int from, int to)
{
    auto alert = KPAlert::create(at(day, from));
    alert->setAlertName(name);
    alert->setEndHour(at(day, to));
    project.addAlert(alert);
    return alert;
}

} // namespace

class tst_AlertPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void clicks_data();
    void clicks();
    void removeButton();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<KPProject> m_project;
    std::unique_ptr<KPAlertPanel> m_panel;
    QList<KPAlertPtr> m_loaded; // what the controller was given
    int m_calls = 0;
};

void tst_AlertPanel::init()
{
    m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.plist")));
    // Fixed preferences keep the view's hours and the date text in the fields the same on every
    // machine; 949 expects the %d/%m/%Y form.
    m_prefs->setString(QStringLiteral("alerts start hour"), QStringLiteral("09"));
    m_prefs->setString(QStringLiteral("alerts end hour"), QStringLiteral("19"));
    m_prefs->setInteger(QStringLiteral("time format"), 1);
    m_prefs->setString(QStringLiteral("user default date format"), QStringLiteral("%d/%m/%Y"));
    m_project = std::make_unique<KPProject>(QStringLiteral("Plan"), KPProjectServices{});
    addAlert(*m_project, QStringLiteral("first"), 20, 10, 12);
    addAlert(*m_project, QStringLiteral("second"), 20, 11, 13);
    addAlert(*m_project, QStringLiteral("other day"), 21, 10, 11);
    m_panel = std::make_unique<KPAlertPanel>(m_prefs.get());
    m_panel->setProject(m_project.get());
    m_loaded.clear();
    m_calls = 0;
    // Counts each alertClicked and keeps the alert it carried, which is null when the click hits
    // no block.
    connect(m_panel.get(), &KPAlertPanel::alertClicked, this, [this](const KPAlertPtr &alert) {
        ++m_calls;
        m_loaded.append(alert);
    });
}

void tst_AlertPanel::clicks_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QString>("loaded"); // name, "-" for none
    QTest::addColumn<QString>("count");
    // The view is 436 x 440: blocks at x 33 and 236, 200 wide, 40 an hour.
    QTest::newRow("first block") << 20 << QPoint(40, 70) << 1 << "first"
                                 << "2 Daily events";
    // The two overlapping alerts of day 20 sit side by side, and x 300 falls in the block that
    // starts at 236.
    QTest::newRow("second block") << 20 << QPoint(300, 150) << 1 << "second"
                                  << "2 Daily events";
    // A click beside the blocks still emits once, with a null alert, and empties the fields.
    QTest::newRow("beside the blocks") << 20 << QPoint(300, 400) << 1 << "-"
                                       << "2 Daily events";
    // With no alerts on day 22, no signal is emitted.
    QTest::newRow("day without blocks") << 22 << QPoint(40, 70) << 0 << ""
                                        << "No daily events";
}

void tst_AlertPanel::clicks()
{
    QFETCH(int, day);
    QFETCH(QPoint, point);
    QFETCH(int, calls);
    QFETCH(QString, loaded);
    QFETCH(QString, count);
    m_panel->showAlertsOnDate(at(day, 8));
    KPAlertsView *view = m_panel->alertsView();
    // The fixed size gives the block geometry the click points were chosen for.
    view->setFixedSize(436, 440);
    QCOMPARE(m_panel->countLine()->text(), count);
    QTest::mouseClick(view, Qt::LeftButton, {}, point);
    QCOMPARE(m_calls, calls);
    if (calls == 0)
        return;
    // The signalled alert may be null; "-" stands for that case in the data.
    const KPAlertPtr alert = m_loaded.value(0);
    QCOMPARE(alert ? alert->alertName() : QStringLiteral("-"), loaded);
    // The fields follow the click, and so does the alert's own flag.
    QCOMPARE(m_panel->fields().at(0)->text(), alert ? alert->alertName() : QString());
    // Exactly the clicked alert is selected, and none after a click beside the blocks.
    for (const KPAlertPtr &a : m_project->projectAlerts())
        QCOMPARE(a->isSelected(), a == alert);
    if (alert) {
        QCOMPARE(m_panel->fields().at(2)->text(), QStringLiteral("20/03/2007"));
        QCOMPARE(m_panel->fields().at(3)->text(), alert->alertStartHour().format("%H:%M"));
    }
}

void tst_AlertPanel::removeButton()
{
    m_panel->showAlertsOnDate(at(20, 8));
    KPAlertsView *view = m_panel->alertsView();
    view->setFixedSize(436, 440);
    // Nothing is selected before the first click, so removal is not offered.
    QVERIFY(!m_panel->removeButton()->isEnabled());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 70));
    QVERIFY(m_panel->removeButton()->isEnabled());

    // A locked project disables the button on reload, and removeGraphicalAlert then removes
    // nothing.
    m_project->setLocked(true);
    m_panel->loadAlert(m_panel->currentAlert());
    QVERIFY(!m_panel->removeButton()->isEnabled());
    m_panel->removeGraphicalAlert();
    QCOMPARE(m_project->projectAlerts().size(), 3);

    m_project->setLocked(false);
    m_panel->loadAlert(m_panel->currentAlert());
    // Removal empties the fields and the selection, and the count line and the view drop to the
    // one alert left on that day.
    QTest::mouseClick(m_panel->removeButton(), Qt::LeftButton);
    QCOMPARE(m_project->projectAlerts().size(), 2);
    QCOMPARE(m_panel->fields().at(0)->text(), QString());
    QCOMPARE(m_panel->countLine()->text(), QStringLiteral("1 Daily events"));
    QCOMPARE(view->alertsArray().size(), 1);
    QVERIFY(!m_panel->removeButton()->isEnabled());
}

QTEST_MAIN(tst_AlertPanel)
#include "tst_alertpanel.moc"
