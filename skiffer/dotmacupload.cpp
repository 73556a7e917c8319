/*
 * Uploads one file over WebDAV on a worker thread and reports progress and the result through the
 * Uploader interface. doTransfer starts the thread, which runs transfer: memberAccount picks the
 * account, openSession sends PROPFIND then OPTIONS, and makeFolders and put do the work, with the
 * result kept in m_outcome. The byte counter and start time are atomics that the worker writes and
 * progressTick reads every half second on the owner's thread. transferThreadFinished is queued
 * back to that thread, turns the outcome into a message and calls reportEnd.
 */
#include "skiffer/dotmacupload.h"

#include "skiffer/remoteurl.h"
#include "skiffer/skifferlog.h"
#include "skiffer/webdavclient.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

// The stored account is used unless both a name and a password are given; one given without the
// other is ignored.
DotMacUpload::DotMacUpload(const QString &filePath, const Options &options, QObject *parent)
    : Uploader(filePath, parent)
    , m_remotePath(options.remotePath)
    , m_username(options.username)
    , m_password(options.password)
    , m_host(options.host)
    , m_useSystemAccount(!(options.username && options.password))
    , m_applicationID(options.applicationID)
    , m_accountFilePath(options.accountFilePath)
{
    m_pTimer.setInterval(500);
    connect(&m_pTimer, &QTimer::timeout, this, &DotMacUpload::progressTick);
}

DotMacUpload::~DotMacUpload()
{
    // Cancelling first lets the client, which watches m_cancelTransfer, stop its request before
    // the wait.
    if (m_transferThread) {
        cancelTransfer();
        m_transferThread->wait();
    }
}

bool DotMacUpload::isUploading() const
{
    return m_transferring.load();
}

std::optional<WebDavAccount> DotMacUpload::memberAccount() const
{
    // The file is read even for a named member, whose base URL still comes from it when no host is
    // given.
    std::optional<WebDavAccount> stored = WebDavAccountFile::load(m_accountFilePath);
    WebDavAccount account;
    if (m_useSystemAccount) {
        if (stored)
            account = *stored;
    } else {
        if (stored)
            account.baseUrl = stored->baseUrl;
        account.user = *m_username;
        account.password = *m_password;
    }
    // A given host replaces the base URL, whichever account was chosen.
    if (m_host && !m_host->isEmpty())
        account.baseUrl = QUrl(m_host->trimmed(), QUrl::StrictMode);
    if (!account.isValid())
        return std::nullopt;
    return account;
}

void DotMacUpload::doTransfer()
{
    // Only one transfer runs at a time: a call while the thread exists does nothing.
    if (m_transferThread)
        return;
    m_isUploading = true;
    m_transferFailed = false;
    // The worker writes m_outcome; the owner thread reads it only in transferThreadFinished, after
    // finished.
    m_transferThread = QThread::create([this] { m_outcome = transfer(); });
    connect(m_transferThread, &QThread::finished, this, &DotMacUpload::transferThreadFinished,
            Qt::QueuedConnection);
    m_transferThread->start();
}

bool DotMacUpload::openSession(WebDavClient &client)
{
    const WebDavClient::Reply validation = client.propfind({});
    // A cancelled request returns quietly; transfer tells a cancel from a failure by
    // m_cancelTransfer.
    if (validation.aborted)
        return false;
    if (!validation.transportOk) {
        qCWarning(lcSkiffer, "[ self->memberAccount validateCredentials ] : kDMNetworkError");
        qCWarning(lcSkiffer, "%s", qUtf8Printable(validation.error));
        return false;
    }
    if (!validation.isSuccess()) {
        const long status = validation.status;
        // 401 and 403 are refused credentials and 507 is a full disk; the status is logged in
        // every case.
        if (status == 401 || status == 403) {
            qCWarning(lcSkiffer,
                      "[ self->memberAccount validateCredentials ] : kDMInvalidCredentials");
        } else if (status == 507) {
            qCWarning(lcSkiffer,
                      "[ self->memberAccount validateCredentials ] : kDMInsufficientStorage");
        } else {
            qCWarning(lcSkiffer, "[ self->memberAccount validateCredentials ] : kDMUnknownError");
        }
        qCWarning(lcSkiffer, "PROPFIND answered %ld", status);
        return false;
    }

    setILMessage(tr("Opening iDisk..."));
    QByteArray davClass;
    const WebDavClient::Reply opened = client.options(&davClass);
    // The disk counts as open only when OPTIONS succeeds and names a DAV class.
    if (!opened.isSuccess() || davClass.isEmpty()) {
        qCWarning(lcSkiffer, "[ [ DMiDiskSession alloc ] initWithAccount: self->memberAccount ] "
                             "Failed");
        qCWarning(lcSkiffer, "OPTIONS answered %ld, DAV \"%s\" %s", opened.status,
                  davClass.constData(), qUtf8Printable(opened.error));
        return false;
    }
    return true;
}

DotMacUpload::Outcome DotMacUpload::transfer()
{
    piSetIndeterminate(true);
    setILMessage(tr("Connecting to .mac..."));

    const std::optional<WebDavAccount> account = memberAccount();
    if (!account) {
        qCWarning(lcSkiffer,
                  "[ DMMemberAccount accountFromPreferencesWithApplicationID: "
                  "self->applicationID ] or\n[ DMMemberAccount accountWithName: self->username "
                  "password: self->password applicationID: self->applicationID ] failed");
        qCWarning(lcSkiffer, "no usable WebDAV account (file %s)",
                  qUtf8Printable(m_accountFilePath));
        return Outcome::SessionFailed;
    }
    setILMessage(tr("Validating credentials..."));
    WebDavClient client(*account, &m_cancelTransfer);
    // A session that fails after a cancel is reported as aborted, not as a session failure.
    if (!openSession(client))
        return m_cancelTransfer ? Outcome::Aborted : Outcome::SessionFailed;

    setILMessage(tr("Transferring file"));
    const QFileInfo info(m_filePath);
    // Used only for the log; the PUT below builds its own path from the folder segments.
    const QString destination = RemoteUrl::remoteFolder(m_remotePath) + u'/' +
                                (m_filePath.isEmpty() ? QString() : info.fileName());
    qCInfo(lcSkiffer, "DEST FILE : %s", qUtf8Printable(destination));

    const QStringList folder = RemoteUrl::pathSegments(m_remotePath);
    QFile file(m_filePath);
    // An empty path, a directory, an unreadable file, or a folder the client cannot turn into a
    // URL ends here, before any folder is created.
    if (m_filePath.isEmpty() || info.isDir() || !file.open(QIODevice::ReadOnly) ||
        !client.canFormUrl(folder)) {
        qCWarning(lcSkiffer) << "cannot put" << m_filePath << file.errorString();
        return Outcome::NoTransaction;
    }
    const qint64 size = file.size();

    const WebDavClient::Reply folders = client.makeFolders(folder);
    if (folders.aborted)
        return Outcome::Aborted;
    // 405 over a working connection is accepted: it is the status WebDAV servers give MKCOL on a
    // collection that already exists.
    if (!folders.isSuccess() && !(folders.transportOk && folders.status == 405)) {
        qCWarning(lcSkiffer, "creating %s: %ld %s", qUtf8Printable(m_remotePath), folders.status,
                  qUtf8Printable(folders.error));
        m_httpStatus = folders.status;
        return Outcome::TransactionError;
    }

    // The size and start time are set before m_transferring, so the first tick reads them.
    m_contentLength = size;
    m_bytesTransferred = 0;
    setPIValue(0.0, double(size));
    m_initialTime = QDateTime::currentMSecsSinceEpoch();
    m_transferring = true;
    // The timer belongs to the owner's thread.
    QMetaObject::invokeMethod(
        this, [this] { m_pTimer.start(); }, Qt::QueuedConnection);

    bool readFailed = false;
    // put advances m_bytesTransferred as it sends, and progressTick reads it from the other
    // thread.
    const WebDavClient::Reply put = client.put(folder + QStringList{info.fileName()}, file, size,
                                               m_bytesTransferred, &readFailed);
    // Cleared before any return, so the timer stops updating a finished transfer.
    m_transferring = false;
    if (put.aborted)
        return Outcome::Aborted;
    if (readFailed) {
        qCWarning(lcSkiffer) << "reading" << m_filePath << "failed:" << file.errorString();
        return Outcome::ReadError;
    }
    if (!put.isSuccess()) {
        qCWarning(lcSkiffer, "PUT answered %ld %s", put.status, qUtf8Printable(put.error));
        m_httpStatus = put.status;
        return Outcome::TransactionError;
    }
    // Set to the full size so the counter reads complete.
    m_bytesTransferred = size;
    return Outcome::Succeeded;
}

void DotMacUpload::progressTick()
{
    if (!m_transferring)
        return;
    const double elapsed = double(QDateTime::currentMSecsSinceEpoch() - m_initialTime) / 1000.0;
    const qint64 transferred = m_bytesTransferred;
    // No rate is shown in the first second; after 2 s with 2048000 bytes it shows 1000.0 KiB/s.
    if (elapsed > 1.0) {
        setILMessage(tr("Transferring file : %1 KiB/s")
                         .arg(double(transferred) / elapsed / 1024.0, 0, 'f', 1));
    }
    setPIValue(double(transferred), double(m_contentLength));
}

void DotMacUpload::transferThreadFinished()
{
    // Stopped first so that no tick runs against the finished transfer.
    m_pTimer.stop();
    // finished is emitted from the worker, so wait lets the thread return fully before it is
    // deleted.
    m_transferThread->wait();
    delete m_transferThread;
    m_transferThread = nullptr;
    m_isUploading = false;

    switch (m_outcome) {
    case Outcome::Succeeded:
        // The timer may not have seen the end of a short transfer.
        setPIValue(double(m_contentLength), double(m_contentLength));
        break;
    case Outcome::SessionFailed:
        setILMessage(tr("Unable to initiate an iDisk session"));
        break;
    case Outcome::NoTransaction:
        setILMessage(tr("Unable to put the file onto your iDisk"));
        break;
    case Outcome::TransactionError:
        setILMessage(
            tr("An error occured while transferring data to iDisk : Err %1").arg(m_httpStatus));
        break;
    case Outcome::Aborted:
        setILMessage(tr("iDisk transfer was aborted"));
        break;
    case Outcome::ReadError:
        setILMessage(tr("An error occurred while reading the source file."));
        break;
    }
    // Every outcome other than success, aborts included, counts as a failure for reportEnd.
    m_transferFailed = m_outcome != Outcome::Succeeded;
    reportEnd();
}
