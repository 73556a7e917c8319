#pragma once

#include "skiffer/remoteurl.h"
#include "skiffer/uploader.h"

#include <curl/curl.h>

#include <optional>

class QThread;

// Sends one file by FTP (or FTPS/SFTP when the host says so) on a worker
// thread, in reads of at most 1024 bytes, with a status line after each one.
class FTPUpload : public Uploader
{
    Q_OBJECT

public:
    // remotePath gets a leading "/" when it lacks one; an empty port means the
    // protocol's own.
    FTPUpload(const QString &filePath, const QString &hostUrl, const QString &remotePath,
              const std::optional<QString> &username, const std::optional<QString> &password,
              const QString &port, QObject *parent = nullptr);
    ~FTPUpload() override;

    // Whom a secure connection trusts. Absent: the system's certificate
    // authorities for FTPS, the user's "~/.ssh/known_hosts" for SFTP.
    struct Trust
    {
        std::optional<QString> certificateAuthorityFile; // PEM, FTPS
        std::optional<QString> knownHostsFile;           // OpenSSH format, SFTP
    };
    void setTrust(const Trust &trust) { m_trust = trust; }

    void doTransfer() override;

    QString hostUrl() const { return m_hostUrl; }
    QString remotePath() const { return m_remotePath; }
    QString port() const { return m_port; }

private:
    struct Transfer;
    static size_t readCallback(char *buffer, size_t size, size_t count, void *userData);
    static int progressCallback(void *userData, qint64 downTotal, qint64 downNow, qint64 upTotal,
                                qint64 upNow);

    static int hostKeyCallback(CURL *handle, const curl_khkey *knownKey, const curl_khkey *foundKey,
                               curl_khmatch match, void *userData);

    // The worker thread's body; false on failure (the message is already shown).
    bool transfer();
    // Sets up the checks of the server's identity; false when a trust file
    // given cannot be read (the message is already shown).
    bool setUpTrust(CURL *handle, FtpProtocol protocol, Transfer &t);
    // The message for a failed transfer.
    QString failureMessage(CURLcode result, FtpProtocol protocol, const Transfer &t) const;
    void transferThreadFinished();

    QString m_hostUrl;
    QString m_remotePath;
    std::optional<QString> m_username;
    std::optional<QString> m_password;
    QString m_port;
    Trust m_trust;
    QThread *m_transferThread = nullptr;
};
