/*
 * Drives the password sheet and the icon picker window through simulated mouse and key input. The
 * password test is data-driven: each row types some text, closes the sheet in one of five ways,
 * and checks that the callback given to ask runs exactly once with the expected optional password
 * and that the sheet is then destroyed. The icon tests find buttons by index, press them by mouse
 * and by keyboard, and read the emitted index through a signal spy. The static placement function
 * is checked against a fixed screen rectangle.
 */
#include "app/sheets/kpiconswindow.h"
#include "app/sheets/kppasswordsheet.h"
#include "gantt/kpgeneratedicons.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Each value is one way a passwordSheet row closes the sheet. The last value first presses Return
// on an empty entry, which must be ignored, and then cancels.
enum class Ending
{
    OkButton,
    ReturnKey,
    CancelButton,
    EscapeKey,
    EmptyReturnThenCancel
};

} // namespace

// Registering Ending with the meta-type system lets it be a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(Ending)

class tst_Sheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passwordSheet_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Ending>("ending");
        // An empty optional is what a cancelled sheet reports. A filled one carries the confirmed
        // text, which may contain spaces, as the Return row shows.
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("OK") << "s3cret" << Ending::OkButton << std::optional<QString>("s3cret");
        QTest::newRow("Return") << "a b" << Ending::ReturnKey << std::optional<QString>("a b");
        QTest::newRow("Cancel") << "typed" << Ending::CancelButton << std::optional<QString>();
        QTest::newRow("Escape") << "typed" << Ending::EscapeKey << std::optional<QString>();
        QTest::newRow("empty entry cannot be confirmed")
            << "" << Ending::EmptyReturnThenCancel << std::optional<QString>();
    }
    void passwordSheet()
    {
        QFETCH(QString, typed);
        QFETCH(Ending, ending);
        QFETCH(std::optional<QString>, expected);
        QMainWindow window;
        window.show();
        int calls = 0;
        // This starts at a value no row expects, so a callback that never runs also fails the
        // final comparison.
        std::optional<QString> answer = QStringLiteral("not told");
        KPPasswordSheet::ask(&window, QStringLiteral("<b>Plan</b>"),
                             [&](std::optional<QString> password) {
                                 ++calls;
                                 answer = password;
                             });
        // The sheet is found by object name among the window's children. The last check of the
        // test relies on this same lookup failing once the sheet is gone.
        auto *sheet = window.findChild<QDialog *>(QStringLiteral("passwordSheet"));
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        // The name as it stands, not as markup.
        auto *name = sheet->findChild<QLabel *>(QStringLiteral("projectNamePassword"));
        QCOMPARE(name->text(), QStringLiteral("<b>Plan</b>"));
        // PlainText keeps the angle brackets visible instead of rendering them as bold markup.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        auto *prompt = sheet->findChild<QLineEdit *>(QStringLiteral("projectPasswordPrompt"));
        QCOMPARE(prompt->echoMode(), QLineEdit::Password);
        auto *ok = sheet->findChild<QPushButton *>(QStringLiteral("validPassword"));
        auto *cancel = sheet->findChild<QPushButton *>(QStringLiteral("cancelPassword"));
        QVERIFY(!ok->isEnabled());

        QTest::keyClicks(prompt, typed);
        // Confirmation follows the entry: it is enabled after any typed character and stays
        // disabled in the empty row.
        QCOMPARE(ok->isEnabled(), !typed.isEmpty());
        switch (ending) {
        case Ending::OkButton:
            QTest::mouseClick(ok, Qt::LeftButton);
            break;
        case Ending::ReturnKey:
            QTest::keyClick(prompt, Qt::Key_Return);
            break;
        case Ending::CancelButton:
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        case Ending::EscapeKey:
            QTest::keyClick(prompt, Qt::Key_Escape);
            break;
        case Ending::EmptyReturnThenCancel:
            QTest::keyClick(prompt, Qt::Key_Return);
            // Return on an empty entry must neither close the sheet nor run the callback.
            QVERIFY(sheet->isVisible());
            QCOMPARE(calls, 0);
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        }
        QCOMPARE(calls, 1);
        QCOMPARE(answer, expected);
        // The sheet must be destroyed, not just hidden. QTRY_VERIFY keeps processing events until
        // the lookup fails, which allows for a deferred deletion.
        QTRY_VERIFY(!window.findChild<QDialog *>(QStringLiteral("passwordSheet")));
    }

    void iconsWindowEmitsTheIndex()
    {
        KPGeneratedIcons icons;
        QWidget owner;
        auto *button = new QToolButton(&owner);
        owner.show();
        KPIconsWindow window(icons);
        QSignalSpy chosen(&window, &KPIconsWindow::iconChosen);
        window.showBeside(button);
        QVERIFY(window.isVisible());

        // Indices 0 to 169 have buttons and 170 has none.
        QVERIFY(window.iconButton(169));
        QVERIFY(!window.iconButton(170));
        QToolButton *twelfth = window.iconButton(11);
        // The accessible name counts from one, so index 11 is announced as Icon 12.
        QCOMPARE(twelfth->accessibleName(), QStringLiteral("Icon 12"));
        QVERIFY(!twelfth->icon().isNull());
        QTest::mouseClick(twelfth, Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        // The signal carries the zero-based index, not the accessible number.
        QCOMPARE(chosen.at(0).at(0).toInt(), 11);
        QVERIFY(!window.isVisible());

        // Again, by keyboard on the last icon.
        window.showBeside(button);
        window.iconButton(169)->setFocus();
        // Space on a focused tool button activates it as a click does, so the same signal fires.
        QTest::keyClick(window.iconButton(169), Qt::Key_Space);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(1).at(0).toInt(), 169);
    }

    void iconsWindowStaysOnScreen_data()
    {
        QTest::addColumn<QRect>("button");
        QTest::addColumn<QPoint>("topLeft");
        // The button's right edge is 100+20=120. The window starts 3 pixels past it at x=123, with
        // its top level with the button at y=50.
        QTest::newRow("right of the button") << QRect(100, 50, 20, 20) << QPoint(123, 50);
        QTest::newRow("left of it near the right edge")
            << QRect(900, 50, 20, 20) << QPoint(900 - 3 - 400, 50);
        // A top at 650 with a height of 300 would end at 950, below 700. y is pulled up to
        // 700-300=400, while x stays at 123.
        QTest::newRow("pulled up from the bottom") << QRect(100, 650, 20, 20) << QPoint(123, 400);
    }
    void iconsWindowStaysOnScreen()
    {
        QFETCH(QRect, button);
        QFETCH(QPoint, topLeft);
        const QRect r = KPIconsWindow::placement(button, QSize(400, 300), QRect(0, 0, 1000, 700));
        QCOMPARE(r.topLeft(), topLeft);
    }
};

QTEST_MAIN(tst_Sheets)
#include "tst_sheets.moc"
