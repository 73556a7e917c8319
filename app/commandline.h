#pragma once

#include "model/kpenvironment.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

class QIODevice;
class Preferences;

// The command line of keplan-project. Without any of its commands the
// application starts with its windows; with one it works headless (Qt Core
// only, no window, no display needed):
//   --info [--schedule] FILE   one JSON object describing the project
//   --convert IN OUT           converts by file extension (--resource NAME
//                              for one resource's iCalendar, --own-xml for
//                              the program's own XML document; OUT.tsv
//                              is the project report's text)
//   --import-legacy FILE       the old file's projects, each beside it
//   --password-stdin           the password of a protected project, read
//                              from standard input
// Exit status: 0 success, 1 an input could not be read or an output not be
// written (one line on standard error says which and why), 2 usage errors.
class KPCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(KPCommandLine)

public:
    enum class Mode
    {
        Gui,        // start the application (with the files to open)
        Help,       // print the help text, exit 0
        Version,    // print the version, exit 0
        Command,    // run() does the work
        UsageError, // usageError() says what is wrong; exit 2
    };

    static constexpr int kSuccess = 0;
    static constexpr int kFileError = 1;
    static constexpr int kUsageError = 2;

    KPCommandLine();

    // `arguments` starts with the program's name, as argv does.
    Mode parse(const QStringList &arguments);
    QString usageError() const { return m_usageError; }
    QString helpText() const;
    QString versionText() const;
    // The files to open in the application.
    QStringList files() const { return m_parser.positionalArguments(); }

    // Runs the command with the user's preferences (or the given ones) and,
    // where they were never written, the application's first-launch
    // defaults, in memory: a command writes no preferences. The calendar
    // follows them.
    int run(QIODevice &in, QIODevice &out, QIODevice &err, const Preferences *preferences = nullptr,
            const KPEnvironment &environment = KPEnvironment::system());

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_info;
    QCommandLineOption m_schedule;
    QCommandLineOption m_load;
    QCommandLineOption m_convert;
    QCommandLineOption m_importLegacy;
    QCommandLineOption m_resource;
    QCommandLineOption m_ownXml;
    QCommandLineOption m_passwordStdin;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QString m_usageError;
};
