/*
 * Drives a run from parsed arguments to an exit status. The constructor parses the words, start()
 * reads secrets from standard input and launches the first upload, and each uploader's terminated
 * or failed signal leads to the next file, to a waiting Close button, or to end(). Only one
 * uploader exists at a time, held in m_uploader; m_ending records a cancel in flight and m_ended
 * makes finished fire once. Status signals from the worker thread reach the display through queued
 * connections.
 */
#include "skiffer/maincontroller.h"

#include "skiffer/dotmacupload.h"
#include "skiffer/ftpupload.h"
#include "skiffer/localpath.h"
#include "skiffer/skifferlog.h"
#include "skiffer/statusdisplay.h"
#include "skiffer/statuslines.h"

#include <QFileInfo>

#include <iostream>
#include <string>

MainController::MainController(const QStringList &words, QObject *parent)
    : QObject(parent)
    , m_words(words)
{
    QString error;
    // A failed parse leaves m_pArgs empty, which needsWindow() and start() both treat as a usage
    // error.
    m_pArgs = ArgParser::parse(m_words, &error);
    if (m_pArgs)
        qCInfo(lcSkiffer, "%s", qUtf8Printable(ArgParser::describe(*m_pArgs)));
    else
        qCWarning(lcSkiffer, "%s", qUtf8Printable(error));
    if (m_pArgs) {
        m_filesToUpload = m_pArgs->value(QStringLiteral("s"));
        m_windowLessMode = m_pArgs->contains(QStringLiteral("noWindow"));
        m_command = ArgParser::firstValue(*m_pArgs, QStringLiteral("command")).value_or(QString());
    }
}

bool MainController::needsWindow() const
{
    // No window for a bad command line or a missing command, since start() then ends at once with
    // UsageError.
    return m_pArgs && !m_command.isEmpty() && !m_windowLessMode;
}

MainController::~MainController() = default;

QString MainController::readLineFromStandardInput()
{
    std::string line;
    std::getline(std::cin, line);
    // Drops the carriage return of a CRLF line; at end of input the line stays empty.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

void MainController::start()
{
    if (!m_pArgs || m_command.isEmpty()) {
        qCWarning(lcSkiffer, "No command specified");
        end(UsageError);
        return;
    }

    const auto fromArguments = [this](const QString &name) {
        std::optional<QString> value = ArgParser::firstValue(*m_pArgs, name);
        // Only the exact value "-" reads standard input; an absent optional never compares equal
        // to it.
        if (value == u"-")
            value = readLineFromStandardInput();
        return value;
    };
    // Absent or empty values are returned as they are.
    const auto localFile = [](std::optional<QString> path) {
        if (path && !path->isEmpty())
            path = standardizedLocalPath(*path);
        return path;
    };
    // The order of these three calls fixes which standard-input line goes to which option.
    m_password = fromArguments(QStringLiteral("password"));
    m_caFile = localFile(fromArguments(QStringLiteral("cafile")));
    m_knownHostsFile = localFile(fromArguments(QStringLiteral("knownhosts")));

    uploadNextFile();
}

void MainController::uploadNextFile()
{
    if (m_filesToUpload.isEmpty()) {
        qCInfo(lcSkiffer, "Nothing to do");
        end(Success);
        return;
    }
    QString path = m_filesToUpload.takeFirst();
    // An empty path is only logged; the upload still goes ahead, leaving the uploader to report
    // it.
    if (path.isEmpty())
        qCWarning(lcSkiffer, "Invalid file path");
    else
        path = standardizedLocalPath(path);
    const QString fileName = QFileInfo(path).fileName();

    const ArgumentMap &args = *m_pArgs;
    const std::optional<QString> user = ArgParser::firstValue(args, QStringLiteral("user"));
    const QString remotePath =
        ArgParser::firstValue(args, QStringLiteral("rpath")).value_or(QStringLiteral("/"));

    Uploader *uploader = nullptr;
    QString title;
    if (m_command == u"ftpu") {
        const QString host =
            ArgParser::firstValue(args, QStringLiteral("host")).value_or(QString());
        // Empty or absent: the protocol's own port, 21 for FTP.
        const QString port =
            ArgParser::firstValue(args, QStringLiteral("rport")).value_or(QString());
        // Parented to the controller; uploadTerminated or uploadFailed later schedules its
        // deletion.
        auto *ftp = new FTPUpload(path, host, remotePath, user, m_password, port, this);
        ftp->setTrust({m_caFile, m_knownHostsFile});
        uploader = ftp;
        title = tr("Uploading %1 to %2").arg(fileName, host);
    } else if (m_command == u".mac") {
        DotMacUpload::Options options;
        options.remotePath = remotePath;
        options.username = user;
        options.password = m_password;
        options.host = ArgParser::firstValue(args, QStringLiteral("host"));
        options.applicationID =
            ArgParser::firstValue(args, QStringLiteral("appID")).value_or(QString());
        uploader = new DotMacUpload(path, options, this);
        title = tr("Uploading %1 to .mac").arg(fileName);
    } else {
        showUnknownCommand();
        return;
    }

    // Connecting before doTransfer() means a terminated or failed signal emitted at once is still
    // caught.
    attach(uploader);
    if (!m_windowLessMode && m_display)
        m_display->showUpload(title);
    uploader->doTransfer();
}

void MainController::attach(Uploader *uploader)
{
    m_uploader = uploader;
    connect(uploader, &Uploader::uploadTerminated, this, &MainController::uploadTerminated);
    connect(uploader, &Uploader::uploadFailed, this, &MainController::uploadFailed);
    const bool windowed = !m_windowLessMode && m_display;
    uploader->setWindowed(windowed);
    if (!windowed)
        return;
    // The worker thread never touches the window itself.
    StatusDisplay *display = m_display;
    QObject *context = display->displayObject();
    connect(
        uploader, &Uploader::ilMessageChanged, context,
        [display](const QString &message) { display->setMessage(message); }, Qt::QueuedConnection);
    connect(
        uploader, &Uploader::piValueChanged, context,
        [display](double value, double max) { display->setProgress(value, max); },
        Qt::QueuedConnection);
    connect(
        uploader, &Uploader::piIndeterminateChanged, context,
        [display](bool indeterminate) { display->setIndeterminate(indeterminate); },
        Qt::QueuedConnection);
}

void MainController::uploadTerminated(Uploader *uploader)
{
    // deleteLater, not delete: this slot runs from the uploader's own signal.
    uploader->deleteLater();
    m_uploader = nullptr;
    if (m_ending) {
        // Cancelled just as the file was done: the rest stays unsent.
        end(Failure);
        return;
    }
    uploadNextFile();
}

void MainController::uploadFailed(Uploader *uploader)
{
    uploader->deleteLater();
    m_uploader = nullptr;
    // With no window to show the failure on, the run ends right away; with one, it waits for the
    // Close button.
    if (m_ending || m_windowLessMode || !m_display) {
        end(Failure);
        return;
    }
    // A later press reaches cancelPressed() with m_uploader null and so ends with Failure.
    m_display->setButtonToClose();
}

void MainController::showUnknownCommand()
{
    const QString message = tr("Unknown command : %1").arg(m_command);
    qCWarning(lcSkiffer, "%s", qUtf8Printable(message));
    if (m_windowLessMode || !m_display) {
        StatusLines::print(StatusLines::info(message));
        end(Failure);
        return;
    }
    m_display->showUpload(tr("Skiffer"));
    m_display->setMessage(message);
    m_display->setButtonToClose();
}

void MainController::cancelPressed()
{
    if (m_uploader) {
        // The end waits for the uploader's own signal; both handlers then end with Failure because
        // m_ending is set.
        m_ending = true;
        m_uploader->cancelTransfer();
        return;
    }
    end(Failure);
}

void MainController::end(ExitStatus status)
{
    // Guards against a second exit, such as a signal arriving after a failure already ended the
    // run.
    if (m_ended)
        return;
    m_ended = true;
    // Queued: start() runs before the event loop, which must see the exit.
    QMetaObject::invokeMethod(
        this, [this, status] { Q_EMIT finished(status); }, Qt::QueuedConnection);
}
