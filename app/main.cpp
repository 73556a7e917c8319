#include <QApplication>
#include <QCommandLineParser>
#include <QMainWindow>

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

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Keplan Project"));
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
