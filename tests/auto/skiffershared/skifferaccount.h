#pragma once

#include "testservers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// Where a test sends files with Skiffer and as whom: the agent's windowless
// command line for it, what it reads on standard input, and where the
// server puts what arrives.
struct SkifferAccount
{
    QString command = QStringLiteral("ftpu");
    QString host;
    QString port;       // empty: none given
    QString remotePath; // empty: none given
    QString user;       // empty: none given
    // Each, when not empty, goes on standard input ("-password -" ...).
    QString password;
    QString caFile;
    QString knownHostsFile;
    QString arrivalDir; // the server's folder for remotePath

    QStringList arguments(const QStringList &files) const;
    QByteArray input() const;
    // The bytes the server stored under that name, empty when none.
    QByteArray arrived(const QString &fileName) const;
    // The names of the files the server stored.
    QStringList arrivals() const;
};

// The servers of one test program, each started at its first use, emptied
// at every later one and stopped at the end. Use through
// KP_START_SKIFFER_SERVER, which skips (fails in CI) when the server cannot
// run here and fails when it does not start.
class SkifferServers
{
public:
    enum class Kind
    {
        AnonymousFtp, // plain FTP, anonymous, into "upload"
        LocalUserFtp, // plain FTP, a throwaway user with a password
        Ftps,         // FTP with TLS required, the same user; trusts nothing by itself
        Sftp,         // sshd, the same kind of user; trusts nothing by itself
        WebDav,       // nginx, basic authentication, into "/Sites"
    };

    SkifferServers();
    ~SkifferServers();

    static QString unavailableReason(Kind kind);
    bool start(Kind kind, QString *error);
    // The account that reaches a started server, trusting it where it can
    // be trusted (its authority, its host key).
    SkifferAccount account(Kind kind) const;

    VsftpdServer *ftp(Kind kind) const;
    SshServer *ssh() const { return m_ssh.get(); }
    NginxDavServer *dav() const { return m_dav.get(); }

private:
    std::unique_ptr<VsftpdServer> m_anonymousFtp;
    std::unique_ptr<VsftpdServer> m_localUserFtp;
    std::unique_ptr<VsftpdServer> m_ftps;
    std::unique_ptr<SshServer> m_ssh;
    std::unique_ptr<NginxDavServer> m_dav;
};

#define KP_START_SKIFFER_SERVER(servers, kind)                                                     \
    do {                                                                                           \
        KP_REQUIRE_SERVER(SkifferServers::unavailableReason(kind));                                \
        QString kpStartError;                                                                      \
        QVERIFY2((servers).start(kind, &kpStartError), qPrintable(kpStartError));                  \
    } while (false)
