#include "app/kpcontroller.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstring>
#include <memory>

namespace {

// Options that only print: they must work without a display.
bool onlyPrints(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"-h", "--help", "--help-all", "-?", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool gui = !onlyPrints(argc, argv);
    std::unique_ptr<QCoreApplication> app = gui ? std::make_unique<QApplication>(argc, argv)
                                                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Keplan Project"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("corvane.com"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KP_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Keplan Project, a project planner"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Projects to open."),
                                 QStringLiteral("[FILE...]"));
    parser.process(*app);
    if (!gui)
        return 0;

    // Quitting goes through the controller, which may cancel it.
    QApplication::setQuitOnLastWindowClosed(false);
    KPController controller;
    controller.start();
    return QCoreApplication::exec();
}
