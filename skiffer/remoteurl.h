#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// How an FTP host is reached. Plain FTP sends the password in clear, so a host
// written "ftps://..." or "sftp://..." asks for the secure variant.
enum class FtpProtocol
{
    Ftp,            // ftp://
    FtpExplicitTls, // ftps:// on any port but 990: AUTH TLS, required
    FtpImplicitTls, // ftps:// on port 990
    Sftp,           // sftp://, port 22 unless given
};

struct FtpDestination
{
    QByteArray url; // percent-encoded, no credentials
    FtpProtocol protocol = FtpProtocol::Ftp;
};

namespace RemoteUrl {

// The folder with a leading "/" ("www" -> "/www"); empty gives "/".
QString remoteFolder(const QString &folder);

// The non-empty segments of a "/"-separated path.
QStringList pathSegments(const QString &path);

// "/seg1/seg2" with every segment percent-encoded (spaces, "#", "?", ...);
// "/" for no segment. A trailing "/" is added when asked.
QByteArray encodedPath(const QStringList &segments, bool trailingSlash = false);

// The URL of fileName in remoteFolder on host:port. The host may carry one of
// the schemes "ftp://", "ftps://" or "sftp://". An empty port means the
// protocol's own (21, or 22 for SFTP). Absent when no URL can be formed:
// empty or malformed host, a port that is not a number from 1 to 65535.
std::optional<FtpDestination> ftpDestination(const QString &host, const QString &port,
                                             const QString &remoteFolder, const QString &fileName);

// The URL of a path below a WebDAV base URL, without its user information.
// Absent when the base is not an http(s) URL with a host.
std::optional<QByteArray> webDavUrl(const QUrl &base, const QStringList &segments,
                                    bool collection = false);

} // namespace RemoteUrl
