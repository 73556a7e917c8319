// Pictures of the date pickers and the icons window for the documentation:
// the floating calendar, the pop-up calendar beside a date field, and the
// icons window.

#include "app/calendars/kpcalendarmatrix.h"
#include "app/calendars/kpdatefield.h"
#include "app/calendars/kpdatepickers.h"
#include "app/calendars/kpfloatingcalendar.h"
#include "app/calendars/kppopupcalendar.h"
#include "app/kpcontroller.h"
#include "app/sheets/kpiconswindow.h"

#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>

namespace {

bool save(const QPixmap &picture, const QString &out, const char *name)
{
    const QString path = QDir(out).filePath(QString::fromLatin1(name) + u".png");
    if (picture.save(path))
        return true;
    qWarning("Cannot write %s", qPrintable(path));
    return false;
}

// The window with the pop-up drawn where it sits on screen.
QPixmap withPopUp(QWidget *window, QWidget *popUp)
{
    const QRect windowFrame(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect popUpFrame(popUp->mapToGlobal(QPoint(0, 0)), popUp->size());
    const QRect all = windowFrame.united(popUpFrame).adjusted(-8, -8, 8, 8);
    QPixmap picture(all.size());
    picture.fill(QColor(0xe9, 0xec, 0xf0));
    QPainter p(&picture);
    p.drawPixmap(windowFrame.topLeft() - all.topLeft(), window->grab());
    p.setPen(QColor(0x9a, 0xa3, 0xae));
    p.drawRect(
        QRect(popUpFrame.topLeft() - all.topLeft(), popUpFrame.size()).adjusted(-1, -1, 0, 0));
    p.drawPixmap(popUpFrame.topLeft() - all.topLeft(), popUp->grab());
    return picture;
}

} // namespace

int takeCalendarShots(KPController &controller, const QString &out)
{
    int failures = 0;
    KPDatePickers *pickers = controller.datePickers();
    if (!pickers)
        return 1;

    // The floating calendar, opened with no target on today's month.
    pickers->showCalendar(-1);
    KPFloatingCalendar *floating = pickers->floatingCalendar();
    QTest::qWait(150);
    failures += save(floating->grab(), out, "calendar-floating") ? 0 : 1;
    floating->close();

    // A date field of a small form, its pop-up open beside the button.
    QWidget form;
    form.setWindowTitle(QStringLiteral("Task"));
    auto *layout = new QFormLayout(&form);
    auto *name = new QLineEdit(QStringLiteral("Design review"));
    auto *begin = new KPDateField;
    begin->setPopUpTag(6);
    begin->setDate(CalendarDate::now());
    layout->addRow(QStringLiteral("Name:"), name);
    layout->addRow(QStringLiteral("Begin date:"), begin);
    form.resize(300, 90);
    form.move(100, 100);
    form.show();
    pickers->attach(begin);
    QTest::qWait(100);
    QTest::mouseClick(begin->calendarButton(), Qt::LeftButton);
    QTest::qWait(150);
    failures += save(withPopUp(&form, pickers->popUpCalendar()), out, "calendar-popup") ? 0 : 1;
    pickers->popUpCalendar()->close();

    // The icons window beside a button.
    KPIconsWindow icons(controller.iconProvider());
    auto *iconButton = new QToolButton(&form);
    iconButton->move(10, 10);
    iconButton->show();
    icons.showBeside(iconButton);
    QTest::qWait(150);
    failures += save(icons.grab(), out, "icons-window") ? 0 : 1;
    icons.close();
    return failures;
}
