#include "app/kpcontroller.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Keplan Project"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationDomain(QStringLiteral("corvane.com"));
    QApplication::setApplicationVersion(QStringLiteral(KP_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Keplan Project, a project planner"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Projects to open."),
                                 QStringLiteral("[FILE...]"));
    parser.process(app);

    // Quitting goes through the controller, which may be cancelled.
    QApplication::setQuitOnLastWindowClosed(false);
    KPController controller;
    controller.start();
    return QApplication::exec();
}
