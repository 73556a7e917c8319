#pragma once

#include "platform/webdavaccount.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QFile;

// The few WebDAV requests the upload needs, made with libcurl, one at a time,
// on the calling thread. Paths are segments below the account's base URL.
class WebDavClient
{
public:
    struct Reply
    {
        bool transportOk = false; // a response arrived
        long status = 0;          // its HTTP status, 0 without one
        bool aborted = false;     // stopped by the cancel flag
        QString error;            // for the log

        bool isSuccess() const { return transportOk && status >= 200 && status < 300; }
    };

    // cancel, when given, is polled during every request.
    explicit WebDavClient(const WebDavAccount &account, const std::atomic<bool> *cancel = nullptr);

    // PROPFIND with depth 0 on the base URL (credentials check) or a folder.
    Reply propfind(const QStringList &segments, bool collection = true);
    // OPTIONS on the base URL; davClass gets the "DAV" header of the answer.
    Reply options(QByteArray *davClass);
    Reply mkcol(const QStringList &segments);
    // Creates every missing folder of segments, from the top.
    Reply makeFolders(const QStringList &segments);
    // PUT of the whole file; sent is updated while the body goes out. A file
    // that does not read to its announced size fails with readFailed set.
    Reply put(const QStringList &segments, QFile &file, qint64 size, std::atomic<qint64> &sent,
              bool *readFailed);

    bool canFormUrl(const QStringList &segments) const;

private:
    struct Request;
    Reply perform(const char *method, const QStringList &segments, bool collection,
                  Request &request, const std::function<void(void *)> &configure);
    static size_t readCallback(char *buffer, size_t size, size_t count, void *userData);
    static int seekCallback(void *userData, qint64 offset, int origin);
    static int progressCallback(void *userData, qint64, qint64, qint64, qint64);
    static size_t headerCallback(char *buffer, size_t size, size_t count, void *userData);
    static size_t discardCallback(char *, size_t size, size_t count, void *);

    WebDavAccount m_account;
    const std::atomic<bool> *m_cancel = nullptr;
    long m_authMethods = 0; // learnt from the first answer
};
