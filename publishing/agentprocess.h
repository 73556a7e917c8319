#pragma once

#include "publishing/agentoutputreader.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <optional>

// One run of the upload agent Skiffer: its command line, its start with the
// password on standard input (never on the command line), and its output read
// line by line into info and progress signals.
class AgentProcess : public QObject
{
    Q_OBJECT

public:
    struct Command
    {
        QStringList arguments;
        std::optional<QString> password; // written to the agent's standard input
    };

    explicit AgentProcess(QObject *parent = nullptr);
    ~AgentProcess() override;

    // The agent installed beside the application.
    static QString defaultProgram();

    // The FTP upload of files. An empty user means "anonymous" with an empty
    // password; an empty port means "21"; an empty remote path "/".
    static Command ftpCommand(const QStringList &files, const QString &host, const QString &user,
                              const QString &password, const QString &port,
                              const QString &remotePath);
    // The upload to the user's remote disk, into "/Sites".
    static Command dotMacCommand(const QStringList &files);

    bool start(const QString &program, const Command &command);
    // Reads the output until its end, then waits for the agent to exit; the
    // signals come on the way. The exit code, or -1 when the agent crashed,
    // could not start or timed out (then it is killed).
    int waitForFinished(int timeoutMs = -1);

    QString errorString() const { return m_process.errorString(); }

Q_SIGNALS:
    void infoChanged(const QString &info);
    void progressIndeterminate();
    void progressChanged(double value, double maximum);
    // After the last output was read.
    void finished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    void readOutput();
    void apply(const AgentOutputUpdate &update);
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);

    QProcess m_process;
    AgentOutputReader m_reader;
};
