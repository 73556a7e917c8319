#pragma once

#include "skiffer/argparser.h"

#include <QObject>
#include <QStringList>

#include <optional>

class StatusDisplay;
class Uploader;

// Walks the files of "-s" with one uploader at a time and ends the program:
// 0 after the last file, 1 after a failure, a cancel or an unknown command, 2
// for a command line that cannot be used.
class MainController : public QObject
{
    Q_OBJECT

public:
    enum ExitStatus
    {
        Success = 0,
        Failure = 1,
        UsageError = 2,
    };

    // words: the whole argument vector, the program's path first. Parses and
    // logs them at once.
    explicit MainController(const QStringList &words, QObject *parent = nullptr);
    ~MainController() override;

    bool windowLessMode() const { return m_windowLessMode; }
    // false when the run ends without showing anything (windowless, or a
    // command line that cannot be used).
    bool needsWindow() const;

    // The status window, when not windowless; not owned.
    void setStatusDisplay(StatusDisplay *display) { m_display = display; }

    // Start-up: read what comes on standard input, then upload the first file.
    // Each of "-password -", "-cafile -" and "-knownhosts -" takes one line of
    // standard input, in that order, so none of them shows in the process list.
    void start();

    // The status window's button, a closed window, or a termination signal:
    // cancels the running upload and ends once it has stopped.
    void cancelPressed();

    // The next line of standard input, without its line break.
    static QString readLineFromStandardInput();

Q_SIGNALS:
    void finished(int exitStatus);

private:
    void uploadNextFile();
    void uploadTerminated(Uploader *uploader);
    void uploadFailed(Uploader *uploader);
    void attach(Uploader *uploader);
    void end(ExitStatus status);
    void showUnknownCommand();

    QStringList m_words;
    std::optional<ArgumentMap> m_pArgs;
    QStringList m_filesToUpload;
    QString m_command;
    bool m_windowLessMode = false;
    std::optional<QString> m_password;
    std::optional<QString> m_caFile;
    std::optional<QString> m_knownHostsFile;
    StatusDisplay *m_display = nullptr;
    Uploader *m_uploader = nullptr;
    bool m_ending = false;
    bool m_ended = false;
};
