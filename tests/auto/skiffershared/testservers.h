#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Real servers for the upload tests, on 127.0.0.1 and free ports, started by
// the test and stopped when the object goes.
namespace TestServers {

quint16 freePort();
// The first of count consecutive free ports.
quint16 freePortRange(int count);
// true once something accepts connections on the port.
bool waitForPort(quint16 port, int timeoutMs = 10000);
// Runs a program to its end; its exit code, -1 when it could not run.
int run(const QString &program, const QStringList &arguments, const QByteArray &input = {},
        QByteArray *output = nullptr);

// true when the tests run in CI (the variable CI set and not "false" or
// "0"), where every package and server is installed.
bool inCi();

// Makes, with openssl, a certificate authority (dir/ca.pem), a server
// certificate it signed for 127.0.0.1 (dir/server.pem, dir/server.key) and
// a second, unrelated authority (dir/other-ca.pem).
bool makeCertificates(const QString &dir, QString *error);

} // namespace TestServers

// A server the test needs cannot run here (reason not empty): skip, but fail
// in CI, where everything is installed and a skip would hide a lost test.
#define KP_REQUIRE_SERVER(reason)                                                                  \
    do {                                                                                           \
        const QString kpWhyNot = (reason);                                                         \
        if (!kpWhyNot.isEmpty()) {                                                                 \
            if (TestServers::inCi())                                                               \
                QFAIL(qPrintable(kpWhyNot + QStringLiteral(" (CI is set: this fails the run)")));  \
            QSKIP(qPrintable(kpWhyNot));                                                           \
        }                                                                                          \
    } while (false)

// A throwaway local user with a password, removed again with the object.
// Needs root.
class SystemUser
{
public:
    SystemUser() = default;
    ~SystemUser();
    SystemUser(const SystemUser &) = delete;
    SystemUser &operator=(const SystemUser &) = delete;

    bool create(const QString &home, QString *error);
    QString name() const { return m_name; }
    QString password() const { return m_password; }

private:
    QString m_name;
    QString m_password;
    bool m_created = false;
};

// vsftpd in the foreground with a configuration of ours: a root-owned chroot
// with a writable "upload" folder, anonymous or a throwaway local user; with
// Security::Tls it requires TLS (explicit, AUTH TLS) for login and data, with
// a certificate from TestServers::makeCertificates.
class VsftpdServer
{
public:
    enum class Login
    {
        Anonymous,
        LocalUser,
    };
    enum class Security
    {
        Plain,
        Tls,
    };

    explicit VsftpdServer(Login login, Security security = Security::Plain);
    ~VsftpdServer();

    // Empty when vsftpd can run here, else the reason.
    static QString unavailableReason();

    bool start(QString *error);
    // Kills vsftpd and its running sessions at once.
    void stop();

    quint16 port() const { return m_port; }
    QString uploadDir() const;
    QString user() const { return m_user.name(); }
    QString password() const { return m_user.password(); }
    // Tls only: the authority that signed the server's certificate, and one
    // that did not.
    QString certificateAuthorityFile() const;
    QString otherCertificateAuthorityFile() const;
    // The remote paths uploaded so far, in the order the server finished them.
    QStringList uploads() const;
    void clearUploads();

private:
    Login m_login;
    Security m_security;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    SystemUser m_user;
};

// OpenSSH's sshd in the foreground on 127.0.0.1 with host keys, configuration
// and log of its own in a temporary folder (the system's /etc/ssh is not
// read), serving only SFTP to a throwaway user who logs in with a password.
class SshServer
{
public:
    SshServer();
    ~SshServer();

    static QString unavailableReason();

    bool start(QString *error);
    void stop();

    quint16 port() const { return m_port; }
    // Where the user's uploads go, an absolute path on the server.
    QString uploadDir() const;
    QString user() const { return m_user.name(); }
    QString password() const { return m_user.password(); }
    // "[127.0.0.1]:port" with the server's host key; the same line with
    // another key; a file that names no host.
    QString knownHostsFile() const;
    QString otherKeyKnownHostsFile() const;
    QString emptyKnownHostsFile() const;
    void clearUploads();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    SystemUser m_user;
};

// nginx with the WebDAV modules: "/" needs basic authentication, "/small/"
// takes no body over 1 KiB and no credentials.
class NginxDavServer
{
public:
    NginxDavServer();
    ~NginxDavServer();

    static QString unavailableReason();

    bool start(QString *error);
    void stop();
    // Removes every uploaded file and folder and empties the request log.
    void clearUploads();

    quint16 port() const { return m_port; }
    QString davRoot() const;
    QString baseUrl() const;
    QString smallBaseUrl() const;
    // "METHOD path status" of every request so far, in order.
    QStringList requests() const;
    QString user() const { return QStringLiteral("alice"); }
    QString password() const { return QStringLiteral("open sesame#1"); }

private:
    QStringList controlArguments() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_running = false;
};
