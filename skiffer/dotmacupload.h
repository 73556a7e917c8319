#pragma once

#include "platform/webdavaccount.h"
#include "skiffer/uploader.h"

#include <QTimer>

#include <optional>

class QThread;

// Sends one file to the user's remote disk, a WebDAV folder: checks the
// credentials (PROPFIND), opens the disk (OPTIONS), creates the missing
// folders (MKCOL) and PUTs the file. The requests run on a worker thread; the
// progress comes from a timer on the owner's thread every half second.
class DotMacUpload : public Uploader
{
    Q_OBJECT

public:
    struct Options
    {
        QString remotePath = QStringLiteral("/");
        std::optional<QString> username;
        std::optional<QString> password;
        std::optional<QString> host; // WebDAV base URL
        QString applicationID;
        QString accountFilePath = WebDavAccountFile::defaultFilePath();
    };

    DotMacUpload(const QString &filePath, const Options &options, QObject *parent = nullptr);
    ~DotMacUpload() override;

    void doTransfer() override;
    bool isUploading() const override;

    // The account used: the member name and password when both are given
    // (with the given base URL, or the one of the user's account file), else
    // the user's own account file (its URL replaced by a given one).
    std::optional<WebDavAccount> memberAccount() const;
    bool usesSystemAccount() const { return m_useSystemAccount; }

private:
    enum class Outcome
    {
        Succeeded,
        SessionFailed,
        NoTransaction,
        TransactionError,
        Aborted,
        ReadError,
    };

    Outcome transfer();
    bool openSession(class WebDavClient &client);
    void progressTick();
    void transferThreadFinished();

    QString m_remotePath;
    std::optional<QString> m_username;
    std::optional<QString> m_password;
    std::optional<QString> m_host;
    bool m_useSystemAccount = false;
    QString m_applicationID;
    QString m_accountFilePath;

    QThread *m_transferThread = nullptr;
    QTimer m_pTimer;
    Outcome m_outcome = Outcome::Succeeded;
    long m_httpStatus = 0;
    // Written by the worker, read by the timer.
    std::atomic<bool> m_transferring{false};
    std::atomic<qint64> m_initialTime{0}; // ms since the epoch
    std::atomic<qint64> m_bytesTransferred{0};
    std::atomic<qint64> m_contentLength{0};
};
