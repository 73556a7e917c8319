/*
 * Uploads one file over FTP, FTPS or SFTP with libcurl on a worker thread. doTransfer starts the
 * thread running transfer, which checks the source, forms the URL, sets up certificate or host-key
 * trust and the credentials, then lets curl pull the file through readCallback. A Transfer on the
 * worker's stack is the state the callbacks share. readCallback reads at most 1 KiB at a time,
 * updates progress, and flags cancels, read errors and growth. progressCallback and
 * hostKeyCallback record cancels and key verdicts. When the thread finishes,
 * transferThreadFinished on the owner's thread deletes it and calls reportEnd.
 */
#include "skiffer/ftpupload.h"

#include "skiffer/curlsupport.h"
#include "skiffer/remoteurl.h"
#include "skiffer/skifferlog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Caps each read, so curl asks once per KiB and the progress and cancel checks run that often.
constexpr qint64 kBufferSize = 1024;

} // namespace

// What the curl callbacks of one transfer share with it (worker thread only).
struct FTPUpload::Transfer
{
    FTPUpload *uploader = nullptr;
    QFile *file = nullptr;
    // The size seen before the file was opened; the bytes read must reach it exactly.
    qint64 fileSize = 0;
    // Bytes handed to curl so far.
    qint64 totalWritten = 0;
    // Invalid until the first read starts it.
    QElapsedTimer clock;
    // Set by either callback when it sees m_cancelTransfer.
    bool cancelled = false;
    bool readError = false;
    // Set when reading goes past fileSize.
    bool sizeChanged = false;
    // How the SFTP server's key compared with the known hosts, once checked.
    std::optional<curl_khmatch> hostKeyMatch;
};

// The remote path is normalised by RemoteUrl::remoteFolder here, and transfer rejects an empty
// result.
FTPUpload::FTPUpload(const QString &filePath, const QString &hostUrl, const QString &remotePath,
                     const std::optional<QString> &username, const std::optional<QString> &password,
                     const QString &port, QObject *parent)
    : Uploader(filePath, parent)
    , m_hostUrl(hostUrl)
    , m_remotePath(RemoteUrl::remoteFolder(remotePath))
    , m_username(username)
    , m_password(password)
    , m_port(port)
{
}

FTPUpload::~FTPUpload()
{
    // Cancel, then wait: the callbacks see the flag and abort curl, so the wait ends.
    if (m_transferThread) {
        cancelTransfer();
        m_transferThread->wait();
    }
}

void FTPUpload::doTransfer()
{
    if (m_transferThread)
        return;
    m_isUploading = true;
    m_transferFailed = false;
    // The flags are set on the worker before finished is emitted, so the owner sees them in
    // transferThreadFinished.
    m_transferThread = QThread::create([this] {
        const bool ok = transfer();
        m_transferFailed = !ok;
        m_isUploading = false;
    });
    // finished is emitted by the worker; queued, the delegate runs on our thread.
    connect(m_transferThread, &QThread::finished, this, &FTPUpload::transferThreadFinished,
            Qt::QueuedConnection);
    m_transferThread->start();
}

void FTPUpload::transferThreadFinished()
{
    // Waits until the worker has returned from emitting finished, then deletes it.
    m_transferThread->wait();
    delete m_transferThread;
    m_transferThread = nullptr;
    reportEnd();
}

size_t FTPUpload::readCallback(char *buffer, size_t size, size_t count, void *userData)
{
    auto *t = static_cast<Transfer *>(userData);
    FTPUpload *self = t->uploader;
    // Cancel is checked before each read; returning the abort code makes curl stop with an error.
    if (self->m_cancelTransfer) {
        t->cancelled = true;
        return CURL_READFUNC_ABORT;
    }
    // The transfer's clock starts when curl first asks for bytes, with the
    // connection open and the login done: waiting for a slow server to greet
    // is not transfer time.
    if (!t->clock.isValid())
        t->clock.start();
    // curl may offer far more room: for 16384 × 1 bytes, only 1024 are read.
    const qint64 wanted = qMin<qint64>(qint64(size * count), kBufferSize);
    const qint64 bytesRead = t->file->read(buffer, wanted);
    if (bytesRead < 0) {
        qCWarning(lcSkiffer) << "read error:" << t->file->errorString();
        t->readError = true;
        return CURL_READFUNC_ABORT;
    }
    if (bytesRead == 0) {
        // Only the end of the file reads nothing; a short read is not the end.
        qCInfo(lcSkiffer, "Zero bytes read");
        return 0;
    }
    t->totalWritten += bytesRead;
    // Reading past the starting size aborts the upload at once.
    if (t->totalWritten > t->fileSize) {
        qCWarning(lcSkiffer) << "the file grew while it was being sent";
        t->sizeChanged = true;
        return CURL_READFUNC_ABORT;
    }

    const double elapsed = double(t->clock.elapsed()) / 1000.0;
    // Speed is 0 in the first second; 10240 bytes after 2 s gives 5.0 KiB/s.
    const double speed = elapsed < 1.0 ? 0.0 : double(t->totalWritten) / elapsed / 1024.0;
    self->setPIValue(double(t->totalWritten), double(t->fileSize));
    self->setILMessage(tr("Transferring file : %1 KiB/s").arg(speed, 0, 'f', 1));
    return size_t(bytesRead);
}

int FTPUpload::progressCallback(void *userData, qint64, qint64, qint64, qint64)
{
    auto *t = static_cast<Transfer *>(userData);
    // A nonzero return aborts curl, so a cancel is also seen while no bytes are being read.
    if (t->uploader->m_cancelTransfer) {
        t->cancelled = true;
        return 1;
    }
    return 0;
}

int FTPUpload::hostKeyCallback(CURL *, const curl_khkey *, const curl_khkey *, curl_khmatch match,
                               void *userData)
{
    auto *t = static_cast<Transfer *>(userData);
    // Remembered so failureMessage can say whether the key was unknown or different.
    t->hostKeyMatch = match;
    // Only a key already known for this host and port is accepted.
    return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

namespace {

bool readableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

// Returns false only when a trust file was given but cannot be read, and the message is already
// set by then.
bool FTPUpload::setUpTrust(CURL *h, FtpProtocol protocol, Transfer &t)
{
    switch (protocol) {
    case FtpProtocol::Ftp:
        // Plain FTP only logs that any given trust files are unused.
        if (m_trust.certificateAuthorityFile || m_trust.knownHostsFile)
            qCInfo(lcSkiffer, "plain FTP: the trust files are not used");
        return true;
    case FtpProtocol::FtpExplicitTls:
    case FtpProtocol::FtpImplicitTls:
        // Peer and host-name checks are on for both TLS forms, using the system authorities unless
        // a file is given.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!m_trust.certificateAuthorityFile)
            return true;
        if (!readableFile(*m_trust.certificateAuthorityFile)) {
            qCWarning(lcSkiffer, "certificate authority file %s cannot be read",
                      qUtf8Printable(*m_trust.certificateAuthorityFile));
            setILMessage(tr("The certificate authority file cannot be read."));
            return false;
        }
        qCInfo(lcSkiffer, "trusting the certificate authorities of %s",
               qUtf8Printable(*m_trust.certificateAuthorityFile));
        // The given authorities replace the system's.
        curl_easy_setopt(h, CURLOPT_CAINFO,
                         QFile::encodeName(*m_trust.certificateAuthorityFile).constData());
        return true;
    case FtpProtocol::Sftp: {
        // The default file is not checked for readability, unlike a given one.
        QString file = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
        if (m_trust.knownHostsFile) {
            file = *m_trust.knownHostsFile;
            if (!readableFile(file)) {
                qCWarning(lcSkiffer, "known hosts file %s cannot be read", qUtf8Printable(file));
                setILMessage(tr("The known hosts file cannot be read."));
                return false;
            }
        }
        qCInfo(lcSkiffer, "known hosts: %s", qUtf8Printable(file));
        // curl copies the text; a missing default file leaves every host unknown.
        curl_easy_setopt(h, CURLOPT_SSH_KNOWNHOSTS, QFile::encodeName(file).constData());
        curl_easy_setopt(h, CURLOPT_SSH_KEYFUNCTION, &FTPUpload::hostKeyCallback);
        // The callback writes into t, which lives until curl_easy_perform has returned.
        curl_easy_setopt(h, CURLOPT_SSH_KEYDATA, &t);
        return true;
    }
    }
    return true;
}

QString FTPUpload::failureMessage(CURLcode result, FtpProtocol protocol, const Transfer &t) const
{
    // A host-key verdict explains an SFTP failure better than the curl code, so it is checked
    // first.
    if (protocol == FtpProtocol::Sftp && t.hostKeyMatch && *t.hostKeyMatch != CURLKHMATCH_OK) {
        if (*t.hostKeyMatch == CURLKHMATCH_MISMATCH)
            return tr("The server's host key does not match the known hosts file.");
        return tr("The server's host key is unknown: it is not in the known hosts file.");
    }
    switch (result) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return tr("Please check your host parameters.");
    case CURLE_PEER_FAILED_VERIFICATION:
        return protocol == FtpProtocol::Sftp ? tr("The server's host key could not be verified.")
                                             : tr("The server's certificate is not trusted.");
    case CURLE_SSL_CACERT_BADFILE:
        return tr("The certificate authority file cannot be read.");
    case CURLE_USE_SSL_FAILED:
        return tr("The server offers no secure connection.");
    default:
        return tr("An error occured. Check connection settings.");
    }
}

bool FTPUpload::transfer()
{
    // An empty host asks the user to check the host; any other missing value points at the source
    // path.
    if (m_filePath.isEmpty() || m_hostUrl.isEmpty() || m_remotePath.isEmpty()) {
        qCWarning(lcSkiffer, "invalid FTPUpload instance.");
        setILMessage(m_hostUrl.isEmpty() ? tr("Please check your host parameters.")
                                         : tr("Please check your source file path."));
        return false;
    }

    setILMessage(tr("Connecting to host..."));
    piSetIndeterminate(true);

    const QFileInfo info(m_filePath);
    if (!info.exists() || info.isDir()) {
        qCWarning(lcSkiffer, "bad source path");
        setILMessage(tr("Please check your source file path."));
        return false;
    }
    // Taken before the file is opened; every later count is compared with this size.
    const qint64 fileSize = info.size();
    qCInfo(lcSkiffer, "fileName : %s : size: %lld bytes", qUtf8Printable(info.fileName()),
           fileSize);

    // Builds the URL and chooses the protocol from the host, port, folder and file name.
    const std::optional<FtpDestination> destination =
        RemoteUrl::ftpDestination(m_hostUrl, m_port, m_remotePath, info.fileName());
    if (!destination) {
        qCWarning(lcSkiffer) << "no URL can be formed from host" << m_hostUrl << "port" << m_port;
        setILMessage(tr("Please check your host parameters."));
        return false;
    }
    qCInfo(lcSkiffer, "destURL : %s", destination->url.constData());
    qCInfo(lcSkiffer, "LocalURL: %s",
           QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded().constData());

    QFile file(m_filePath);
    // Unbuffered, so each read callback reads straight from the file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qCWarning(lcSkiffer) << "CFReadStreamCreateWithFile failed:" << file.errorString();
        setILMessage(tr("Please check your source file path."));
        return false;
    }

    CurlEasy curl(curl_easy_init());
    if (!curl) {
        qCWarning(lcSkiffer, "CFWriteStreamCreateWithFTPURL failed");
        setILMessage(tr("Please check your host parameters."));
        return false;
    }
    CURL *h = curl.get();
    setCommonCurlOptions(h);
    curl_easy_setopt(h, CURLOPT_URL, destination->url.constData());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    // No size given: curl reads until the file says it has ended, and the
    // count is checked against the size afterwards.
    if (destination->protocol == FtpProtocol::FtpExplicitTls)
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // Declared before setUpTrust, which stores its address as the host-key callback's data.
    Transfer t;
    if (!setUpTrust(h, destination->protocol, t))
        return false;

    QByteArray user;
    QByteArray password;
    // The name and the password are each optional and are set independently.
    if (m_username) {
        user = m_username->toUtf8();
        if (curl_easy_setopt(h, CURLOPT_USERNAME, user.constData()) != CURLE_OK) {
            setILMessage(tr("An error occured while setting login name."));
            return false;
        }
    }
    if (m_password) {
        // The UTF-8 copy stays in scope through the transfer and is zeroed after it.
        password = m_password->toUtf8();
        if (curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData()) != CURLE_OK) {
            setILMessage(tr("An error occured while setting login password."));
            return false;
        }
    }

    // Filled in before perform, because the callbacks dereference uploader and file.
    t.uploader = this;
    t.file = &file;
    t.fileSize = fileSize;
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &FTPUpload::readCallback);
    curl_easy_setopt(h, CURLOPT_READDATA, &t);
    // Progress callbacks are off by default; turning them on lets a cancel stop curl while it
    // waits.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &FTPUpload::progressCallback);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    // curl writes its detailed message here; when it stays empty, curl_easy_strerror is logged
    // instead.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    // Progress is determinate from here on, driven by readCallback.
    piSetIndeterminate(false);
    const CURLcode result = curl_easy_perform(h);
    password.fill('\0');

    // Cancellation is checked first, since a cancel also makes curl report an error.
    if (t.cancelled || m_cancelTransfer) {
        qCInfo(lcSkiffer, "transfer cancelled after %lld of %lld bytes", t.totalWritten, fileSize);
        setILMessage(tr("Transfer cancelled."));
        return false;
    }
    // A read error or a grown file also aborts curl, so both are checked before the curl result.
    if (t.readError || t.sizeChanged) {
        setILMessage(tr("An error occurred while reading the source file."));
        return false;
    }
    if (result != CURLE_OK) {
        qCWarning(lcSkiffer,
                  "[ writeStream write: dataBuffer maxLength: ( bytesRead - tbw ) ] failed");
        qCWarning(lcSkiffer, "%s", qUtf8Printable(streamErrorLogText(h, result)));
        qCWarning(lcSkiffer, "curl: %s", errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        setILMessage(failureMessage(result, destination->protocol, t));
        return false;
    }
    curl_off_t uploaded = 0;
    curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    // Both the bytes read and the bytes curl counts as sent must equal the starting size.
    if (t.totalWritten != fileSize || qint64(uploaded) != fileSize) {
        // The file shrank while it was read, or the connection lost bytes.
        qCWarning(lcSkiffer, "sent %lld bytes (read %lld) of a file of %lld bytes",
                  qint64(uploaded), t.totalWritten, fileSize);
        setILMessage(tr("An error occurred while reading the source file."));
        return false;
    }

    setILMessage(tr("Done."));
    setPIValue(0.0, double(fileSize));
    return true;
}
