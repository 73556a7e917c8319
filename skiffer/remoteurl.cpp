/*
 * Builds the URLs that uploads are sent to. ftpDestination splits an optional scheme off the host,
 * picks port and protocol, and joins a Qt-validated host:port with a percent-encoded path;
 * webDavUrl rebuilds a base URL from scheme, host and port only and appends encoded segments.
 */
#include "skiffer/remoteurl.h"

namespace {

std::optional<QString> authority(const QString &host, int port)
{
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(host, QUrl::StrictMode);
    // StrictMode rejects host text Qt will not accept, and an empty host is refused too.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    url.setPort(port);
    return url.authority(QUrl::FullyEncoded);
}

} // namespace

namespace RemoteUrl {

QString remoteFolder(const QString &folder)
{
    if (folder.startsWith(u'/'))
        return folder;
    return u'/' + folder;
}

QStringList pathSegments(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

QByteArray encodedPath(const QStringList &segments, bool trailingSlash)
{
    QByteArray path;
    for (const QString &segment : segments)
        path += '/' + QUrl::toPercentEncoding(segment);
    if (path.isEmpty() || trailingSlash)
        path += '/';
    return path;
}

std::optional<FtpDestination> ftpDestination(const QString &host, const QString &port,
                                             const QString &remoteFolder, const QString &fileName)
{
    FtpDestination destination;
    QString name = host.trimmed();
    const qsizetype schemeEnd = name.indexOf(QStringLiteral("://"));
    QString scheme = QStringLiteral("ftp");
    if (schemeEnd >= 0) {
        scheme = name.left(schemeEnd).toLower();
        name = name.mid(schemeEnd + 3);
    }
    while (name.endsWith(u'/'))
        name.chop(1);
    // A "/" left inside or an "@" means a path or user information, which this host field does not
    // take.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'@'))
        return std::nullopt;

    const QString portText = port.trimmed();
    int portNumber = scheme == u"sftp" ? 22 : 21;
    if (!portText.isEmpty()) {
        bool ok = false;
        // toInt fails on text like "21a", giving no destination.
        portNumber = portText.toInt(&ok);
        if (!ok || portNumber < 1 || portNumber > 65535)
            return std::nullopt;
    }

    QByteArray urlScheme;
    if (scheme == u"ftp") {
        destination.protocol = FtpProtocol::Ftp;
        urlScheme = "ftp";
    } else if (scheme == u"ftps" && portNumber == 990) {
        destination.protocol = FtpProtocol::FtpImplicitTls;
        urlScheme = "ftps";
    } else if (scheme == u"ftps") {
        destination.protocol = FtpProtocol::FtpExplicitTls;
        urlScheme = "ftp";
    } else if (scheme == u"sftp") {
        destination.protocol = FtpProtocol::Sftp;
        urlScheme = "sftp";
    } else {
        return std::nullopt;
    }

    // A bare IPv6 address gets its brackets.
    if (name.contains(u':') && !name.startsWith(u'['))
        name = u'[' + name + u']';
    const std::optional<QString> hostPart = authority(name, portNumber);
    if (!hostPart)
        return std::nullopt;

    QStringList segments = pathSegments(remoteFolder);
    segments.append(fileName);
    destination.url = urlScheme + "://" + hostPart->toLatin1() + encodedPath(segments);
    return destination;
}

std::optional<QByteArray> webDavUrl(const QUrl &base, const QStringList &segments, bool collection)
{
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    // Only scheme, host and port are copied, so user information, query and fragment of the base
    // are dropped.
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(base.host());
    origin.setPort(base.port());
    QStringList all = pathSegments(base.path(QUrl::FullyDecoded));
    all.append(segments);
    return scheme.toLatin1() + "://" + origin.authority(QUrl::FullyEncoded).toLatin1() +
           encodedPath(all, collection);
}

} // namespace RemoteUrl
