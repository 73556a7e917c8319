#include "app/commandline.h"
#include "app/kpcontroller.h"
#include "platform/processmemory.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>

#include <cstdio>

namespace {

void setApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Keplan Project"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("corvane.com"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KP_VERSION));
}

int print(FILE *stream, const QString &text, int status)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    keepFreedMemoryForReuse();
    // The arguments decide the kind of application: the commands, help and
    // version run on Qt Core alone, without a display; only the windowed
    // application makes a QApplication.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    setApplicationNames();
    KPCommandLine commandLine;
    const KPCommandLine::Mode mode = commandLine.parse(arguments);

    if (mode != KPCommandLine::Mode::Gui) {
        QCoreApplication app(argc, argv);
        setApplicationNames();
        switch (mode) {
        case KPCommandLine::Mode::Help:
            return print(stdout, commandLine.helpText(), KPCommandLine::kSuccess);
        case KPCommandLine::Mode::Version:
            return print(stdout, commandLine.versionText() + u'\n', KPCommandLine::kSuccess);
        case KPCommandLine::Mode::UsageError:
            return print(stderr,
                         QStringLiteral("keplan-project: ") + commandLine.usageError() +
                             QStringLiteral("\nTry 'keplan-project --help'.\n"),
                         KPCommandLine::kUsageError);
        default:
            break;
        }
        // Standard error carries the one line about a failure; the log's
        // notes stay out of it (QT_LOGGING_RULES can bring them back).
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
        QFile in, out, err;
        in.open(stdin, QIODevice::ReadOnly);
        out.open(stdout, QIODevice::WriteOnly);
        err.open(stderr, QIODevice::WriteOnly);
        return commandLine.run(in, out, err);
    }

    QApplication app(argc, argv);
    setApplicationNames();
    // Quitting goes through the controller, which may cancel it.
    QApplication::setQuitOnLastWindowClosed(false);
    KPController controller;
    controller.start();
    controller.openFilesAtStart(commandLine.files());
    return QCoreApplication::exec();
}
