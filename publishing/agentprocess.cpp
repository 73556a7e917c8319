/*
 * Runs the external upload agent through a QProcess. The static builders produce its argument list
 * and an optional password; start launches it, writes the password line to its standard input and
 * closes that input. Output chunks from readyReadStandardOutput go through an AgentOutputReader,
 * and apply turns each update into info and progress signals. When the process ends,
 * processFinished drains the remaining output and the reader's unfinished line before emitting
 * finished, so the last progress signals come before it; waitForFinished blocks and kills the
 * agent on timeout.
 */
#include "publishing/agentprocess.h"

#include "platform/kpcheck.h"

#include <QCoreApplication>

AgentProcess::AgentProcess(QObject *parent)
    : QObject(parent)
{
    // The agent's diagnostics go where ours go.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &AgentProcess::readOutput);
    connect(&m_process, &QProcess::finished, this, &AgentProcess::processFinished);
}

AgentProcess::~AgentProcess()
{
    // A running agent is killed rather than left behind, with up to five seconds for it to exit.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString AgentProcess::defaultProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Skiffer");
}

AgentProcess::Command AgentProcess::ftpCommand(const QStringList &files, const QString &host,
                                               const QString &user, const QString &password,
                                               const QString &port, const QString &remotePath)
{
    Command command;
    command.arguments.append(QStringLiteral("noWindow"));
    for (const QString &file : files)
        command.arguments << QStringLiteral("-s") << file;
    const bool anonymous = user.isEmpty();
    // On the command line the password value is always "-"; any real password goes to the agent's
    // standard input in start.
    command.arguments << QStringLiteral("-command") << QStringLiteral("ftpu")
                      << QStringLiteral("-host") << host << QStringLiteral("-user")
                      << (anonymous ? QStringLiteral("anonymous") : user)
                      << QStringLiteral("-password") << QStringLiteral("-")
                      << QStringLiteral("-rport") << (port.isEmpty() ? QStringLiteral("21") : port)
                      << QStringLiteral("-rpath")
                      << (remotePath.isEmpty() ? QStringLiteral("/") : remotePath);
    // Assigning a QString always engages the optional, so start writes a line in every FTP case:
    // an empty line for anonymous.
    command.password = anonymous ? QString() : password;
    return command;
}

AgentProcess::Command AgentProcess::dotMacCommand(const QStringList &files)
{
    Command command;
    command.arguments.append(QStringLiteral("noWindow"));
    for (const QString &file : files)
        command.arguments << QStringLiteral("-s") << file;
    // No password is set here, so start writes nothing before closing the agent's input.
    command.arguments << QStringLiteral("-command") << QStringLiteral(".mac")
                      << QStringLiteral("-rpath") << QStringLiteral("/Sites")
                      << QStringLiteral("-appID") << QStringLiteral("----");
    return command;
}

bool AgentProcess::start(const QString &program, const Command &command)
{
    // One upload at a time: the caller waits for the running one first.
    KP_CHECK(m_process.state() == QProcess::NotRunning, return false);
    // A fresh reader so no partial line from a previous run leaks into this one.
    m_reader = AgentOutputReader();
    m_process.start(program, command.arguments);
    // On failure the process error becomes FailedToStart, which waitForFinished checks before
    // waiting.
    if (!m_process.waitForStarted())
        return false;
    if (command.password) {
        QByteArray line = command.password->toUtf8() + '\n';
        m_process.write(line);
        // Blanks the local byte copy of the password once it has been handed to write.
        line.fill('\0');
    }
    // Ends the agent's input, so it sees end of input right after the password line, or at once
    // when there is none.
    m_process.closeWriteChannel();
    return true;
}

int AgentProcess::waitForFinished(int timeoutMs)
{
    // A failed start leaves no process to wait for.
    if (m_process.error() == QProcess::FailedToStart)
        return -1;
    // Each chunk is handled by readOutput as it arrives, the last ones once
    // the output has ended.
    m_process.waitForFinished(timeoutMs);
    // Still running after the timeout: the agent is killed and the run reported as -1.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }
    // After a crash the exit code means nothing, so -1 is returned instead.
    if (m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

void AgentProcess::readOutput()
{
    apply(m_reader.feed(m_process.readAllStandardOutput()));
}

void AgentProcess::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // Output can still be unread when the process ends; it is fed first, then finish flushes a
    // last line without a newline, so all info and progress signals precede finished.
    apply(m_reader.feed(m_process.readAllStandardOutput()));
    apply(m_reader.finish());
    Q_EMIT finished(exitCode, exitStatus);
}

void AgentProcess::apply(const AgentOutputUpdate &update)
{
    if (update.info)
        Q_EMIT infoChanged(*update.info);
    // Info is emitted before progress; Unchanged emits nothing.
    switch (update.progress) {
    case AgentOutputUpdate::Progress::Unchanged:
        break;
    case AgentOutputUpdate::Progress::Indeterminate:
        Q_EMIT progressIndeterminate();
        break;
    case AgentOutputUpdate::Progress::Determinate:
        Q_EMIT progressChanged(update.value, update.maximum);
        break;
    }
}
