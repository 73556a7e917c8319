// Pictures of the file commands for the documentation: the password sheet,
// the save prompt, the File menu with Open Recent, Import and Export open,
// the alert after a Microsoft Project XML import and the failed export.

#include "app/kpcontroller.h"
#include "app/kpexchangecommands.h"
#include "app/kpfilecommands.h"
#include "app/sheets/kppasswordsheet.h"
#include "model/kpproject.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QTimer>

namespace {

bool save(const QPixmap &picture, const QString &out, const char *name)
{
    const QString path = QDir(out).filePath(QString::fromLatin1(name) + u".png");
    if (picture.save(path))
        return true;
    qWarning("Cannot write %s", qPrintable(path));
    return false;
}

// Grabs the modal window the next command shows, then closes it (as
// Escape would), so the command returns.
void grabNextModal(const QString &out, const char *name, bool *saved)
{
    QTimer::singleShot(400, qApp, [out, name, saved] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            qWarning("No window for %s", name);
            return;
        }
        *saved = save(modal->grab(), out, name);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
}

QMenu *subMenu(QMenu *menu, const QString &objectName)
{
    return menu->findChild<QMenu *>(objectName);
}

// The menu and its submenus side by side, as the eye follows them.
QPixmap fileMenuPicture(QMenu *file)
{
    QList<QMenu *> menus{file};
    for (const char *name : {"openRecentMenu", "importMenu", "exportMenu"}) {
        if (QMenu *menu = subMenu(file, QString::fromLatin1(name)))
            menus.append(menu);
    }
    QList<QPixmap> pictures;
    int width = 8;
    int height = 0;
    for (QMenu *menu : menus) {
        menu->popup(QPoint(0, 0));
        QTest::qWait(100);
        pictures.append(menu->grab());
        menu->hide();
        width += pictures.last().width() + 8;
        height = std::max(height, pictures.last().height());
    }
    QPixmap picture(width, height + 16);
    picture.fill(QColor(0xe9, 0xec, 0xf0));
    QPainter p(&picture);
    int x = 8;
    for (const QPixmap &menu : pictures) {
        p.drawPixmap(x, 8, menu);
        x += menu.width() + 8;
    }
    return picture;
}

} // namespace

int takeFileShots(KPController &controller, const QString &out)
{
    int failures = 0;
    KPFileCommands *files = controller.fileCommands();
    QMainWindow *window = controller.mainWindow();
    KPProject *project = controller.openedProject();
    if (!files || !window || !project)
        return 5;

    // The password sheet, as opening a protected project shows it.
    bool saved = false;
    grabNextModal(out, "password-sheet", &saved);
    KPPasswordSheet::ask(window, project->projectName(), [](std::optional<QString>) {});
    QTest::qWait(700);
    failures += saved ? 0 : 1;

    // The save prompt of a modified project, answered with Cancel.
    project->projectHasBeenModified();
    saved = false;
    grabNextModal(out, "save-prompt", &saved);
    files->closeProject(true);
    failures += saved ? 0 : 1;

    // The File menu with its submenus.
    QMenu *file = nullptr;
    for (QAction *action : window->menuBar()->actions()) {
        if (action->menu() && action->text().contains(QStringLiteral("File")))
            file = action->menu();
    }
    failures += file && save(fileMenuPicture(file), out, "file-menu") ? 0 : 1;

    // A Microsoft Project XML import: the alert that says what it took.
    const QString xml = QDir(out).filePath(QStringLiteral("import-sample.xml"));
    {
        QFile sample(xml);
        if (sample.open(QIODevice::WriteOnly))
            sample.write(
                "<?xml version=\"1.0\"?>\n"
                "<Project xmlns=\"http://schemas.microsoft.com/project\">"
                "<Name>Office move</Name><StartDate>2025-03-03T08:00:00</StartDate>"
                "<Tasks><Task><UID>1</UID><ID>1</ID><Name>Pack</Name>"
                "<Start>2025-03-03T08:00:00</Start><Finish>2025-03-05T17:00:00</Finish></Task>"
                "<Task><UID>2</UID><ID>2</ID><Name>Move</Name>"
                "<Start>2025-03-06T08:00:00</Start><Finish>2025-03-07T17:00:00</Finish></Task>"
                "</Tasks><Resources><Resource><UID>1</UID><ID>1</ID><Name>Movers</Name>"
                "</Resource></Resources></Project>\n");
    }
    files->filesPanel = [xml](const KPPanelRequest &) { return QStringList{xml}; };
    saved = false;
    grabNextModal(out, "import-success", &saved);
    controller.exchangeCommands()->importFile(KPExchangeCommands::Import::Mspdi);
    QFile::remove(xml);
    failures += saved ? 0 : 1;

    // An export whose folder is a plain file.
    const QString blocker = QDir(out).filePath(QStringLiteral("not-a-folder"));
    {
        QFile plain(blocker);
        if (plain.open(QIODevice::WriteOnly))
            plain.write("x");
    }
    files->savePanel = [blocker](const KPPanelRequest &) { return blocker + u"/plan.txt"; };
    saved = false;
    grabNextModal(out, "export-failed", &saved);
    controller.exchangeCommands()->exportFile(KPExchangeCommands::Export::Text);
    QFile::remove(blocker);
    failures += saved ? 0 : 1;
    files->savePanel = nullptr;
    files->filesPanel = nullptr;
    return failures;
}
