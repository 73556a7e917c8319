/*
 * Shared libcurl helpers for the uploaders: one-time global setup, the signal and timeout settings
 * every transfer uses, and a log line that classifies a failed transfer.
 */
#include "skiffer/curlsupport.h"

#include <mutex>

void ensureCurlGlobalInit()
{
    static std::once_flag once;
    // call_once runs the setup a single time, even when several threads reach it together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void setCommonCurlOptions(CURL *handle)
{
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    // Less than one byte a second for a minute: the server is gone.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
}

QString streamErrorLogText(CURL *handle, CURLcode code)
{
    long osErrno = 0;
    long response = 0;
    curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osErrno);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response);
    // Name resolution and TLS codes are named first; only other failures look at errno and the
    // reply code.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("kCFStreamErrorDomainNetDB error : %1").arg(int(code));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return QStringLiteral("kCFStreamErrorDomainSSL error : %1").arg(int(code));
    default:
        break;
    }
    // A socket error wins over any reply code the server had already sent.
    if (osErrno != 0)
        return QStringLiteral("POSIX error : %1").arg(qt_error_string(int(osErrno)));
    if (response != 0) {
        const char *scheme = nullptr;
        curl_easy_getinfo(handle, CURLINFO_SCHEME, &scheme);
        // The scheme may be absent; anything but HTTP or HTTPS is reported as FTP, SFTP included.
        if (scheme && (qstricmp(scheme, "http") == 0 || qstricmp(scheme, "https") == 0))
            return QStringLiteral("kCFStreamErrorDomainHTTP error : %1").arg(response);
        return QStringLiteral("kCFStreamErrorDomainFTP error : %1").arg(response);
    }
    return QStringLiteral("Error from another domain");
}
