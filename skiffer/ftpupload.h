#pragma once

#include "skiffer/uploader.h"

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

    void doTransfer() override;

    QString hostUrl() const { return m_hostUrl; }
    QString remotePath() const { return m_remotePath; }
    QString port() const { return m_port; }

private:
    struct Transfer;
    static size_t readCallback(char *buffer, size_t size, size_t count, void *userData);
    static int progressCallback(void *userData, qint64 downTotal, qint64 downNow, qint64 upTotal,
                                qint64 upNow);

    // The worker thread's body; false on failure (the message is already shown).
    bool transfer();
    void transferThreadFinished();

    QString m_hostUrl;
    QString m_remotePath;
    std::optional<QString> m_username;
    std::optional<QString> m_password;
    QString m_port;
    QThread *m_transferThread = nullptr;
};
