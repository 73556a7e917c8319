/*
 * Exercises the date pickers: the field pop-up, the floating calendar window, the navigation
 * calendar, and the grid controls and controller they share. Some slots build widgets alone.
 * Others start a full KPController from a throwaway Account, open a generated sample project, and
 * watch both the target field's text and the chart's date origin. Helpers find the grid cell that
 * draws a given day number, so the tests can click or choose it the way a user would. initTestCase
 * points HOME and the config folder at a temporary directory and fixes a US English locale. Field
 * text therefore reads MM/DD/YYYY and titles use English month names.
 */
#include "app/calendars/kpcalendarcontrol.h"
#include "app/calendars/kpcalendarcontroller.h"
#include "app/calendars/kpcalendarmatrix.h"
#include "app/calendars/kpdatefield.h"
#include "app/calendars/kpdatepickers.h"
#include "app/calendars/kpfloatingcalendar.h"
#include "app/calendars/kppopupcalendar.h"
#include "app/calendars/kpweekdayinitials.h"
#include "app/kpcontroller.h"
#include "app/kpsampleproject.h"
#include "model/kpdefaults.h"
#include "model/kpprojectfile.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"

#include <QAction>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Passes only the date to fromParts and relies on its defaults for the time and zone.
CalendarDate day(int year, int month, int d)
{
    return CalendarDate::fromParts(year, month, d);
}

// The grid slot where the control draws that day.
int slotOf(const KPCalendarControl *control, int dayNumber)
{
    // Scans the slots in order and returns the first one whose stored day number matches. It
    // returns -1 when no slot matches, which pickInControl treats as a failure.
    for (int slot = 0; slot < KPMonthGrid::slotCount; ++slot) {
        if (control->grid().days[size_t(slot)] == dayNumber)
            return slot;
    }
    return -1;
}

// Finds cells the same way as slotOf, but for the floating window's matrix, whose cell index is
// used as a tag by choseDay and cellRect.
int tagOf(const KPCalendarMatrix *matrix, int dayNumber)
{
    for (int tag = 0; tag < KPMonthGrid::slotCount; ++tag) {
        if (matrix->grid().days[size_t(tag)] == dayNumber)
            return tag;
    }
    return -1;
}

} // namespace

class tst_Calendars : public QObject
{
    Q_OBJECT

private:
    // Serves as the home and config root for the whole run. It is set up in initTestCase, so
    // nothing the tests write reaches the real user folders.
    QTemporaryDir m_home;

    // A disposable user. Its temporary folder holds config, documents and resources, and it writes
    // preferences before any controller reads them.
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
            prefs.setBool(QStringLiteral("global project"), true);
            prefs.setBool(QStringLiteral("display from yesterday on start"), false);
            // The preferences are flushed to disk here, so the Preferences object that started()
            // opens on the same path sees them.
            prefs.synchronize();
        }
        QString prefsPath() const
        {
            return dir.filePath(QStringLiteral("config/com.corvane.KeplanProject.plist"));
        }
        std::unique_ptr<KPController> started() const
        {
            auto c =
                std::make_unique<KPController>(std::make_unique<Preferences>(prefsPath()), env);
            // Answers any quit question with true, so closing the window needs no user input.
            c->quitAnywayQuestion = [](const QString &) { return true; };
            c->start();
            c->mainWindow()->resize(1200, 700);
            // Lets pending events from start and resize run before the test inspects widgets.
            QCoreApplication::processEvents();
            return c;
        }
    };

    // Writes a sample project built around 3 March 2025 into the folder and opens it. It returns
    // nullptr when the write fails, so a caller's QVERIFY on the result covers both steps.
    static KPProject *openSample(KPController &c, const QString &folder)
    {
        const QString path = QDir(folder).filePath(QStringLiteral("sample.kpp"));
        auto sample = KPSampleProject::create(*c.rulerView(), &c.preferences(), day(2025, 3, 3));
        if (!KPProjectFile::write(*sample, path))
            return nullptr;
        return c.openFile(path);
    }

    static void pickInControl(KPCalendarControl *control, int dayNumber)
    {
        const int slot = slotOf(control, dayNumber);
        QVERIFY(slot >= 0);
        // Clicks the centre of the cell, sending the same mouse path a user would, rather than
        // calling the controller directly.
        QTest::mouseClick(control, Qt::LeftButton, {}, control->cellRect(slot).center());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both variables are set before any Preferences or controller is created, so anything that
        // reads them uses the temporary tree.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The pop-up opens only for the dialogs' and inspector's tags, fills the
    // field, closes, and has the inspector's fields validate.
    void popUpFillsAndValidates_data()
    {
        // Tags 1 to 13 open the pop-up. Only 4, 5, 6 and 12 also emit dateChosen. Tags 0, 14 and
        // -1 leave the pop-up closed.
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("validates");
        for (int tag = 1; tag <= 13; ++tag) {
            const bool validates = tag == 4 || tag == 5 || tag == 6 || tag == 12;
            QTest::addRow("tag %d", tag) << tag << true << validates;
        }
        QTest::newRow("no tag") << 0 << false << false;
        QTest::newRow("tag 14") << 14 << false << false;
        QTest::newRow("tag -1") << -1 << false << false;
    }
    void popUpFillsAndValidates()
    {
        QFETCH(int, tag);
        QFETCH(bool, opens);
        QFETCH(bool, validates);
        KPDatePickers pickers;
        QWidget window;
        KPDateField *field = new KPDateField(&window);
        field->setPopUpTag(tag);
        field->setDate(day(2025, 3, 15));
        window.show();
        pickers.attach(field);
        QSignalSpy chosen(field, &KPDateField::dateChosen);

        QTest::mouseClick(field->calendarButton(), Qt::LeftButton);
        KPPopUpCalendar *popUp = pickers.popUpCalendar();
        QCOMPARE(popUp->isVisible(), opens);
        // When the pop-up stays closed, the field must keep its text and emit nothing.
        if (!opens) {
            QCOMPARE(field->text(), QStringLiteral("03/15/2025"));
            QCOMPARE(chosen.size(), 0);
            return;
        }
        QCOMPARE(popUp->size(), QSize(133, 170));
        // Shows the field's month; month navigation neither fills nor closes.
        KPCalendarController *controller = popUp->controller();
        QCOMPARE(controller->currentDate(), day(2025, 3, 15));
        // Moving to the next month changes the view only. The later pick of day 20 therefore lands
        // in April, giving 04/20/2025.
        controller->displayNextMonth();
        QVERIFY(popUp->isVisible());
        QCOMPARE(field->text(), QStringLiteral("03/15/2025"));

        pickInControl(controller->theCalendar(), 20);
        QCOMPARE(field->text(), QStringLiteral("04/20/2025"));
        QVERIFY(!popUp->isVisible());
        QCOMPARE(chosen.size(), validates ? 1 : 0);
    }

    // The pop-up normally sits 3 pixels right of the button, with the tops aligned: 100 + 20 + 3 =
    // 123. At the right edge, 983 + 133 would pass 1000, so x is clamped to 1000 - 133 = 867. At
    // the bottom, 650 + 170 passes 700, so y becomes 530.
    void popUpStaysOnScreen_data()
    {
        QTest::addColumn<QRect>("button");
        QTest::addColumn<QPoint>("topLeft");
        const QRect screen(0, 0, 1000, 700);
        QTest::newRow("beside the button") << QRect(100, 200, 20, 20) << QPoint(123, 200);
        QTest::newRow("right edge") << QRect(960, 200, 20, 20) << QPoint(1000 - 133, 200);
        QTest::newRow("bottom edge") << QRect(100, 650, 20, 20) << QPoint(123, 700 - 170);
    }
    void popUpStaysOnScreen()
    {
        QFETCH(QRect, button);
        QFETCH(QPoint, topLeft);
        const QRect r = KPPopUpCalendar::placement(button, QRect(0, 0, 1000, 700));
        QCOMPARE(r.topLeft(), topLeft);
        QCOMPARE(r.size(), QSize(133, 170));
    }

    // Month and year steps keep the day when it exists, clamp it when not,
    // and cross the year's end; the titles follow.
    void controlNavigation_data()
    {
        // The steps use a day the target month lacks, clamping it to the month's last day (31
        // March to 30 April or 28 February), and they also cross the year boundary.
        QTest::addColumn<CalendarDate>("from");
        QTest::addColumn<int>("step"); // 1/-1 month, 12/-12 year
        QTest::addColumn<CalendarDate>("to");
        QTest::addColumn<QString>("month");
        QTest::newRow("31st into April") << day(2025, 3, 31) << 1 << day(2025, 4, 30) << "April";
        QTest::newRow("31st back into February")
            << day(2025, 3, 31) << -1 << day(2025, 2, 28) << "February";
        QTest::newRow("December to January")
            << day(2025, 12, 10) << 1 << day(2026, 1, 10) << "January";
        QTest::newRow("January to December")
            << day(2026, 1, 10) << -1 << day(2025, 12, 10) << "December";
        QTest::newRow("29 February a year on")
            << day(2024, 2, 29) << 12 << day(2025, 2, 28) << "February";
    }
    void controlNavigation()
    {
        QFETCH(CalendarDate, from);
        QFETCH(int, step);
        QFETCH(CalendarDate, to);
        QFETCH(QString, month);
        KPCalendarController controller;
        controller.displayDate(from);
        switch (step) {
        case 1:
            controller.displayNextMonth();
            break;
        case -1:
            controller.displayPreviousMonth();
            break;
        case 12:
            controller.displayNextYear();
            break;
        // Any step other than 1, -1 or 12 takes this branch, which is how the data's -12 steps
        // back a year.
        default:
            controller.displayPreviousYear();
        }
        QCOMPARE(controller.currentDate(), to);
        QCOMPARE(controller.monthText(), month);
        QCOMPARE(controller.yearText(), QString::number(to.year()));
    }

    void weekdayInitials_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<bool>("mondayFirst");
        QTest::addColumn<QString>("initials");
        // Each string is the seven initials joined without separators, in Sunday-first or
        // Monday-first order. A language with no table of its own gets the English initials.
        QTest::newRow("English") << QLocale::English << false << "SMTWTFS";
        QTest::newRow("English, Monday first") << QLocale::English << true << "MTWTFSS";
        QTest::newRow("French") << QLocale::French << false << "DLMMJVS";
        QTest::newRow("French, Monday first") << QLocale::French << true << "LMMJVSD";
        QTest::newRow("Spanish") << QLocale::Spanish << false << "DLMMJVS";
        QTest::newRow("German, Monday first") << QLocale::German << true << "MDMDFSS";
        QTest::newRow("Italian falls back to English") << QLocale::Italian << true << "MTWTFSS";
    }
    void weekdayInitials()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(bool, mondayFirst);
        QFETCH(QString, initials);
        QCOMPARE(KPWeekdayInitials::initials(language, mondayFirst).join(QString()), initials);
    }

    // The floating calendar fills its target; with none (toolbar, menu) the
    // day picked moves the chart; a tag it does not know does nothing.
    void floatingCalendarTargets()
    {
        Account account;
        auto c = account.started();
        QVERIFY(openSample(*c, account.dir.path()));
        c->switchDisplay(DisplayPeriod::Month);
        KPDatePickers *pickers = c->datePickers();
        QVERIFY(pickers);
        KPFloatingCalendar *floating = pickers->floatingCalendar();
        KPCalendarMatrix *matrix = floating->calendarMatrix();

        auto *field = new KPDateField(c->mainWindow());
        field->setPopUpTag(4);
        field->setDate(day(2025, 3, 15));
        pickers->attach(field);
        QSignalSpy chosen(field, &KPDateField::dateChosen);

        // Tag 11 is one the floating calendar does not handle, so it stays hidden.
        pickers->showCalendar(11);
        QVERIFY(!floating->isVisible());

        pickers->showCalendar(4);
        QVERIFY(floating->isVisible());
        QCOMPARE(floating->target(), field);
        QCOMPARE(floating->titleText(), QStringLiteral("March 2025"));
        const CalendarDate originBefore = c->rulerView()->dateOrigin();
        // Choosing a day with a field as the target fills the field, emits once and leaves the
        // chart's date origin where it was.
        matrix->choseDay(tagOf(matrix, 21));
        QCOMPARE(field->text(), QStringLiteral("03/21/2025"));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(c->rulerView()->dateOrigin(), originBefore);

        // The same command hides it; the menu item opens it with no target,
        // even after a field had it.
        pickers->showCalendar(-1);
        QVERIFY(!floating->isVisible());
        QAction *menuItem =
            c->mainWindow()->findChild<QAction *>(QStringLiteral("showCalendarItem"));
        QVERIFY(menuItem);
        menuItem->trigger();
        QVERIFY(floating->isVisible());
        QVERIFY(!floating->target());
        // The next-month button is found by object name, so renaming it in the window breaks this
        // lookup.
        QTest::mouseClick(floating->findChild<QToolButton *>(QStringLiteral("nextMonthButton")),
                          Qt::LeftButton);
        QCOMPARE(floating->titleText(), QStringLiteral("April 2025"));
        const QRect cell = matrix->cellRect(tagOf(matrix, 7));
        QTest::mouseClick(matrix, Qt::LeftButton, {}, cell.center());
        // With no target, the click leaves the field and its signal count alone. Instead it moves
        // the chart origin and the navigation calendar to 7 April.
        QCOMPARE(field->text(), QStringLiteral("03/21/2025"));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(c->rulerView()->dateOrigin(), day(2025, 4, 7));
        QCOMPARE(pickers->navigationCalendar()->currentDate(), day(2025, 4, 7));
        floating->close();
    }

    // The window comes back where the user left it.
    void floatingFrameIsKept()
    {
        // Both windows share one preferences file, so the second window reads what the first
        // stored.
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.plist")));
        {
            // The inner scope destroys the first window before the array is checked, so the frame
            // must already be saved by then. The test expects it stored as a four-element array.
            KPFloatingCalendar calendar(&prefs);
            calendar.showWindow();
            calendar.move(140, 120);
            calendar.close();
        }
        QCOMPARE(prefs.arrayForKey(QStringLiteral("calendar")).size(), 4);
        KPFloatingCalendar again(&prefs);
        again.showWindow();
        QCOMPARE(again.pos(), QPoint(140, 120));
    }

    void floatingCalendarByKeyboard()
    {
        KPFloatingCalendar calendar;
        KPDateField field;
        // Arrow keys move the selection a day or a week without emitting anything, and only Return
        // commits it. From 31 January, Right goes to 1 February, which also changes the title, and
        // Down adds 7 days to reach 8 February.
        field.setDate(day(2025, 1, 31));
        QSignalSpy chosen(&field, &KPDateField::dateChosen);
        calendar.setTarget(&field);
        KPCalendarMatrix *matrix = calendar.calendarMatrix();
        QTest::keyClick(matrix, Qt::Key_Right);
        QCOMPARE(calendar.titleText(), QStringLiteral("February 2025"));
        QTest::keyClick(matrix, Qt::Key_Down);
        QCOMPARE(chosen.size(), 0);
        QTest::keyClick(matrix, Qt::Key_Return);
        QCOMPARE(field.text(), QStringLiteral("02/08/2025"));
        QCOMPARE(chosen.size(), 1);
        calendar.close();
    }

    void navigationCalendarGoesToItsDay()
    {
        Account account;
        auto c = account.started();
        QVERIFY(openSample(*c, account.dir.path()));
        // The navigation calendar must be visible in the week display.
        c->switchDisplay(DisplayPeriod::Week);
        KPCalendarController *navigation = c->datePickers()->navigationCalendar();
        QVERIFY(navigation->isVisible());
        // Clicking day 14 after showing May must move the chart's date origin to that day.
        navigation->displayDate(day(2025, 5, 1));
        pickInControl(navigation->theCalendar(), 14);
        QCOMPARE(c->rulerView()->dateOrigin(), day(2025, 5, 14));
    }

    // "monday first" and the working week reach both grids.
    void setUpCalendarReachesBothGrids()
    {
        Account account;
        auto c = account.started();
        KPDatePickers *pickers = c->datePickers();
        // Changing preferences alone does nothing visible. Each change is followed by
        // setUpCalendar, which pushes it into all three grids.
        c->preferences().setBool(QStringLiteral("monday first"), false);
        c->setUpCalendar();
        QVERIFY(!pickers->floatingCalendar()->calendarMatrix()->mondayFirst());
        QVERIFY(!pickers->navigationCalendar()->theCalendar()->mondayFirst());
        QVERIFY(!pickers->popUpCalendar()->controller()->theCalendar()->mondayFirst());
        c->preferences().setBool(QStringLiteral("monday first"), true);
        // Friday off as well.
        c->preferences().setObject(QStringLiteral("active days"),
                                   QVariantList{0, 1, 1, 1, 1, 0, 0});
        // The seven-entry list is read back as the same seven booleans, and it reaches the
        // navigation grid and the pop-up grid unchanged.
        c->setUpCalendar();
        QVERIFY(pickers->floatingCalendar()->calendarMatrix()->mondayFirst());
        QVERIFY(pickers->navigationCalendar()->theCalendar()->mondayFirst());
        const std::array<bool, 7> fridayOff{false, true, true, true, true, false, false};
        QCOMPARE(KPDefaults::activeDays(c->preferences()), fridayOff);
        QCOMPARE(pickers->navigationCalendar()->theCalendar()->activeDays(), fridayOff);
        QCOMPARE(pickers->popUpCalendar()->controller()->theCalendar()->activeDays(), fridayOff);
    }
};

// QTEST_MAIN is used because these tests create widgets and need a full application object.
QTEST_MAIN(tst_Calendars)
#include "tst_calendars.moc"
