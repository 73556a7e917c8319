/*
 * Builds the agent's command line and standard input from a SkifferAccount, and keeps the local
 * test servers that the tests upload to. SkifferServers holds at most one server per kind. It
 * starts a server on its first request and, on each later request, only clears that server's
 * uploads. account() reads ports, credentials and folders from a running server, so start must
 * come before account, or the account comes back with those fields empty. Secrets and trust file
 * paths go through input(), while arguments() puts "-" in their place. Both functions skip the
 * same empty fields and keep the same order.
 */
#include "skifferaccount.h"

#include <QDir>
#include <QFile>

// Empty fields leave out their option completely; -command is the only option always added, even
// when command is empty.
QStringList SkifferAccount::arguments(const QStringList &files) const
{
    QStringList args{QStringLiteral("noWindow")};
    for (const QString &file : files)
        args << QStringLiteral("-s") << file;
    args << QStringLiteral("-command") << command;
    if (!host.isEmpty())
        args << QStringLiteral("-host") << host;
    if (!port.isEmpty())
        args << QStringLiteral("-rport") << port;
    if (!remotePath.isEmpty())
        args << QStringLiteral("-rpath") << remotePath;
    if (!user.isEmpty())
        args << QStringLiteral("-user") << user;
    // "-" tells the agent to read this value from standard input; input() writes the matching
    // line.
    if (!password.isEmpty())
        args << QStringLiteral("-password") << QStringLiteral("-");
    if (!caFile.isEmpty())
        args << QStringLiteral("-cafile") << QStringLiteral("-");
    if (!knownHostsFile.isEmpty())
        args << QStringLiteral("-knownhosts") << QStringLiteral("-");
    return args;
}

// Fields that are empty contribute no line. For an Sftp account this gives two lines: the
// password, then the known hosts path.
QByteArray SkifferAccount::input() const
{
    // One line each, in the order the agent reads them.
    QByteArray lines;
    for (const QString &value : {password, caFile, knownHostsFile}) {
        if (!value.isEmpty())
            lines += value.toUtf8() + '\n';
    }
    return lines;
}

QByteArray SkifferAccount::arrived(const QString &fileName) const
{
    // The name is joined under arrivalDir as it is, spaces and '#' included.
    QFile file(QDir(arrivalDir).filePath(fileName));
    // A file that is missing or cannot be opened gives an empty array, the same result as an empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList SkifferAccount::arrivals() const
{
    // Sorted by name; hidden files are listed and folders are not.
    return QDir(arrivalDir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

SkifferServers::SkifferServers() = default;
SkifferServers::~SkifferServers() = default;

QString SkifferServers::unavailableReason(Kind kind)
{
    switch (kind) {
    case Kind::AnonymousFtp:
    case Kind::LocalUserFtp:
    case Kind::Ftps:
        return VsftpdServer::unavailableReason();
    case Kind::Sftp:
        return SshServer::unavailableReason();
    case Kind::WebDav:
        return NginxDavServer::unavailableReason();
    }
    // Reached only for a value outside the enum.
    return {};
}

// Returns nullptr for Sftp and WebDav, and for a vsftpd kind that has not been started.
VsftpdServer *SkifferServers::ftp(Kind kind) const
{
    switch (kind) {
    case Kind::AnonymousFtp:
        return m_anonymousFtp.get();
    case Kind::LocalUserFtp:
        return m_localUserFtp.get();
    case Kind::Ftps:
        return m_ftps.get();
    case Kind::Sftp:
    case Kind::WebDav:
        break;
    }
    return nullptr;
}

namespace {

// Starts the server at its first use; empties it at every later one.
template<typename Server, typename... Args>
bool startOnce(std::unique_ptr<Server> &server, QString *error, Args... args)
{
    // Already running: clearing its uploads lets each slot start from an empty server.
    if (server) {
        server->clearUploads();
        return true;
    }
    auto made = std::make_unique<Server>(args...);
    // If start fails, the pointer stays empty, so a later call tries again. start fills error.
    if (!made->start(error))
        return false;
    // The server is stored only after it started successfully.
    server = std::move(made);
    return true;
}

} // namespace

bool SkifferServers::start(Kind kind, QString *error)
{
    using Login = VsftpdServer::Login;
    using Security = VsftpdServer::Security;
    // AnonymousFtp, LocalUserFtp and Ftps get three separate vsftpd servers, each with its own
    // login and security settings.
    switch (kind) {
    case Kind::AnonymousFtp:
        return startOnce(m_anonymousFtp, error, Login::Anonymous, Security::Plain);
    case Kind::LocalUserFtp:
        return startOnce(m_localUserFtp, error, Login::LocalUser, Security::Plain);
    case Kind::Ftps:
        return startOnce(m_ftps, error, Login::LocalUser, Security::Tls);
    case Kind::Sftp:
        return startOnce(m_ssh, error);
    case Kind::WebDav:
        return startOnce(m_dav, error);
    }
    return false;
}

SkifferAccount SkifferServers::account(Kind kind) const
{
    SkifferAccount account;
    // A non-null result here means a started vsftpd kind. For a kind that was never started, all
    // three branches are skipped and a default account is returned.
    if (const VsftpdServer *server = ftp(kind)) {
        account.host =
            kind == Kind::Ftps ? QStringLiteral("ftps://127.0.0.1") : QStringLiteral("127.0.0.1");
        account.port = QString::number(server->port());
        account.remotePath = QStringLiteral("upload");
        account.user = server->user();
        account.password = server->password();
        if (kind == Kind::Ftps)
            account.caFile = server->certificateAuthorityFile();
        account.arrivalDir = server->uploadDir();
    } else if (kind == Kind::Sftp && m_ssh) {
        account.host = QStringLiteral("sftp://127.0.0.1");
        account.port = QString::number(m_ssh->port());
        // For Sftp the remote path is the server's upload folder itself, so files land where
        // arrivalDir reads them.
        account.remotePath = m_ssh->uploadDir();
        account.user = m_ssh->user();
        account.password = m_ssh->password();
        account.knownHostsFile = m_ssh->knownHostsFile();
        account.arrivalDir = m_ssh->uploadDir();
    } else if (kind == Kind::WebDav && m_dav) {
        // WebDav uses the ".mac" command instead of the account's default command.
        account.command = QStringLiteral(".mac");
        account.host = m_dav->baseUrl();
        account.remotePath = QStringLiteral("/Sites");
        account.user = m_dav->user();
        account.password = m_dav->password();
        account.arrivalDir = m_dav->davRoot() + QStringLiteral("/Sites");
    }
    return account;
}
