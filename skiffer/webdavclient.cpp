/*
 * Sends single WebDAV requests with libcurl. perform builds one easy handle per request from the
 * account, the method and a URL formed from the segments. The public calls only add their headers,
 * body or callbacks through the configure function. A Request object carries the cancel flag, the
 * PUT file and the counters into the static curl callbacks, which poll for cancellation, feed and
 * rewind the file, and report the bytes sent. The authentication method learnt from the first
 * successful answer is reused for every later request on the same client.
 */
#include "skiffer/webdavclient.h"

#include "skiffer/curlsupport.h"
#include "skiffer/remoteurl.h"

#include <QFile>

#include <cstdio>

namespace {

// Asks only for resourcetype; a successful answer is enough to show the resource exists.
const char kPropfindBody[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<propfind xmlns=\"DAV:\"><prop><resourcetype/></prop></propfind>";

} // namespace

// What the curl callbacks of one request share with it.
struct WebDavClient::Request
{
    // Copied from the client's cancel flag by perform; null means the request cannot be cancelled.
    const std::atomic<bool> *cancel = nullptr;
    // Set when a callback stopped the transfer because of cancel; perform copies it into
    // Reply::aborted.
    bool aborted = false;
    // The body of a PUT.
    QFile *file = nullptr;
    // The size announced to the server; readTotal counts the bytes handed to curl so far and must
    // end exactly at this value.
    qint64 size = 0;
    qint64 readTotal = 0;
    // Progress counter read by the caller, possibly from another thread; null outside a PUT.
    std::atomic<qint64> *sent = nullptr;
    bool readFailed = false;
};

WebDavClient::WebDavClient(const WebDavAccount &account, const std::atomic<bool> *cancel)
    : m_account(account)
    , m_cancel(cancel)
{
}

bool WebDavClient::canFormUrl(const QStringList &segments) const
{
    return RemoteUrl::webDavUrl(m_account.baseUrl, segments).has_value();
}

// Accepts and drops every response body, so that curl counts it as handled.
size_t WebDavClient::discardCallback(char *, size_t size, size_t count, void *)
{
    return size * count;
}

size_t WebDavClient::headerCallback(char *buffer, size_t size, size_t count, void *userData)
{
    // Each call gets one header line with its line break, which trimming removes. Example: "DAV:
    // 1, 2" stores "1, 2". A colon at position 0 has no header name and is skipped.
    const QByteArray line(buffer, qsizetype(size * count));
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare("DAV", Qt::CaseInsensitive) == 0)
        *static_cast<QByteArray *>(userData) = line.mid(colon + 1).trimmed();
    return size * count;
}

// A nonzero return makes curl stop the transfer with an error; upNow, the bytes uploaded so far,
// is passed on only when a counter was given.
int WebDavClient::progressCallback(void *userData, qint64, qint64, qint64, qint64 upNow)
{
    auto *request = static_cast<Request *>(userData);
    if (request->cancel && request->cancel->load()) {
        request->aborted = true;
        return 1;
    }
    if (request->sent)
        request->sent->store(upNow);
    return 0;
}

size_t WebDavClient::readCallback(char *buffer, size_t size, size_t count, void *userData)
{
    auto *request = static_cast<Request *>(userData);
    if (request->cancel && request->cancel->load()) {
        request->aborted = true;
        return CURL_READFUNC_ABORT;
    }
    // Reads at most what curl's buffer holds this round.
    const qint64 bytesRead = request->file->read(buffer, qint64(size * count));
    // A read error, or a file that no longer has the size announced.
    if (bytesRead < 0 || request->readTotal + bytesRead > request->size ||
        (bytesRead == 0 && request->readTotal != request->size)) {
        // With size 1000 and readTotal 900, a read of 200 bytes overshoots and a read of 0 ends
        // short; both abort the upload.
        request->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    request->readTotal += bytesRead;
    return size_t(bytesRead);
}

int WebDavClient::seekCallback(void *userData, qint64 offset, int origin)
{
    // curl rewinds when the server wants the body again (an authentication round).
    auto *request = static_cast<Request *>(userData);
    // Only absolute seeks are handled; any other origin, or a failed seek, tells curl the body
    // cannot be rewound.
    if (origin != SEEK_SET || !request->file->seek(offset))
        return CURL_SEEKFUNC_CANTSEEK;
    // Keeps the size check in readCallback correct after a rewind, usually to 0.
    request->readTotal = offset;
    return CURL_SEEKFUNC_OK;
}

// Makes one request and returns its outcome. error is set when no URL can be formed, when curl
// cannot start, or when the transport fails, and status stays 0 without a response. configure runs
// last, so its options override the common ones.
WebDavClient::Reply WebDavClient::perform(const char *method, const QStringList &segments,
                                          bool collection, Request &request,
                                          const std::function<void(void *)> &configure)
{
    Reply reply;
    const std::optional<QByteArray> url =
        RemoteUrl::webDavUrl(m_account.baseUrl, segments, collection);
    if (!url) {
        reply.error = QStringLiteral("no URL can be formed");
        return reply;
    }
    CurlEasy curl(curl_easy_init());
    if (!curl) {
        reply.error = QStringLiteral("curl_easy_init failed");
        return reply;
    }
    CURL *h = curl.get();
    setCommonCurlOptions(h);
    curl_easy_setopt(h, CURLOPT_URL, url->constData());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WebDavClient::discardCallback);

    const QByteArray user = m_account.user.toUtf8();
    // Not const, so its bytes can be wiped once the transfer is over.
    QByteArray password = m_account.password.toUtf8();
    if (!m_account.user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
        // Once the server said how it wants them, the credentials go with the
        // first request, so a body is not sent twice.
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, m_authMethods ? m_authMethods : long(CURLAUTH_ANY));
    }

    request.cancel = m_cancel;
    // Progress callbacks are switched on for every request, not only uploads, so that cancel is
    // polled throughout.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &WebDavClient::progressCallback);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &request);
    // Only a PUT has a file; curl then pulls the body through readCallback and can rewind it
    // through seekCallback.
    if (request.file) {
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(request.size));
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &WebDavClient::readCallback);
        curl_easy_setopt(h, CURLOPT_READDATA, &request);
        curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, &WebDavClient::seekCallback);
        curl_easy_setopt(h, CURLOPT_SEEKDATA, &request);
    }
    // curl writes a readable error here; when it stays empty, the generic text for the result code
    // is used instead.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    configure(h);

    const CURLcode result = curl_easy_perform(h);
    password.fill('\0');
    reply.aborted = request.aborted;
    // Read even after a failure; it stays 0 when no response arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.transportOk = result == CURLE_OK;
    if (result != CURLE_OK) {
        reply.error = streamErrorLogText(h, result) + QStringLiteral(" (") +
                      QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result)) +
                      u')';
    }
    // Learnt once, after the first successful transport with a user. Digest is preferred over
    // basic; if neither was offered, m_authMethods stays 0 and the next request tries CURLAUTH_ANY
    // again.
    if (reply.transportOk && !m_authMethods && !m_account.user.isEmpty()) {
        long available = 0;
        curl_easy_getinfo(h, CURLINFO_HTTPAUTH_AVAIL, &available);
        if (available & CURLAUTH_DIGEST)
            m_authMethods = CURLAUTH_DIGEST;
        else if (available & CURLAUTH_BASIC)
            m_authMethods = CURLAUTH_BASIC;
    }
    return reply;
}

WebDavClient::Reply WebDavClient::propfind(const QStringList &segments, bool collection)
{
    Request request;
    // Depth 0 asks about the resource itself, not its members. The list is captured by reference
    // and outlives perform, because curl keeps only the pointer.
    CurlSlist headers(curl_slist_append(nullptr, "Depth: 0"));
    curl_slist_append(headers.get(), "Content-Type: application/xml; charset=utf-8");
    return perform("PROPFIND", segments, collection, request, [&headers](void *handle) {
        CURL *h = static_cast<CURL *>(handle);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        // POSTFIELDS supplies the body while CUSTOMREQUEST keeps the method PROPFIND; the size
        // leaves out the array's final zero.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, kPropfindBody);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, long(sizeof(kPropfindBody) - 1));
    });
}

WebDavClient::Reply WebDavClient::options(QByteArray *davClass)
{
    Request request;
    // Empty segments with collection true address the base URL itself.
    return perform("OPTIONS", {}, true, request, [davClass](void *handle) {
        CURL *h = static_cast<CURL *>(handle);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &WebDavClient::headerCallback);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, davClass);
    });
}

WebDavClient::Reply WebDavClient::mkcol(const QStringList &segments)
{
    Request request;
    return perform("MKCOL", segments, true, request, [](void *) {});
}

WebDavClient::Reply WebDavClient::makeFolders(const QStringList &segments)
{
    Reply reply;
    reply.transportOk = true;
    reply.status = 200;
    // Walks from the top: for a, b, c it checks a, then a/b, then a/b/c, and creates each one that
    // PROPFIND reports as 404. An empty list returns the initial 200 reply.
    for (qsizetype depth = 1; depth <= segments.size(); ++depth) {
        const QStringList folder = segments.mid(0, depth);
        const Reply found = propfind(folder);
        if (found.isSuccess())
            continue;
        // Any answer other than success or 404, for example 401, stops the walk and is returned as
        // it is.
        if (!found.transportOk || found.status != 404)
            return found;
        reply = mkcol(folder);
        // 405: it was made meanwhile.
        if (!(reply.isSuccess() || (reply.transportOk && reply.status == 405)))
            return reply;
    }
    // The last MKCOL reply, or the initial 200 reply when every folder already existed.
    return reply;
}

WebDavClient::Reply WebDavClient::put(const QStringList &segments, QFile &file, qint64 size,
                                      std::atomic<qint64> &sent, bool *readFailed)
{
    Request request;
    request.file = &file;
    request.size = size;
    request.sent = &sent;
    Reply reply = perform("PUT", segments, false, request, [](void *) {});
    // Lets the caller tell a local file that changed size apart from a server or network error.
    if (readFailed)
        *readFailed = request.readFailed;
    return reply;
}
