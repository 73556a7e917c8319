#include "testservers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

// start loads this module for PROPFIND and OPTIONS, and unavailableReason refuses to run without
// the file.
const char kNginxDavModule[] = "/usr/lib/nginx/modules/ngx_http_dav_ext_module.so";

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void chownTo(const QString &path, const char *user)
{
    // Does nothing for an unknown user.
    const passwd *entry = ::getpwnam(user);
    if (!entry)
        return;
    // Not root: nothing to hand over, the servers run as us.
    [[maybe_unused]] const int rc =
        ::chown(QFile::encodeName(path).constData(), entry->pw_uid, entry->pw_gid);
}

// The processes whose parent is pid.
QList<qint64> childProcesses(qint64 pid)
{
    QList<qint64> children;
    // Scans every numeric /proc entry and reads its stat line; processes that exit during the scan
    // fail to open and are skipped.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // For "42 (a) b) S 7 ...", the last ')' plus two characters skips ") ", so field 0 is the
        // state "S" and field 1 the parent "7".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            children.append(entry.toLongLong());
    }
    return children;
}

} // namespace

namespace TestServers {

quint16 freePort()
{
    // Port 0 lets the system pick a free port; the probe server closes on return, so the caller
    // can bind that port itself. 0 means no port.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

quint16 freePortRange(int count)
{
    // Tries up to 50 random starts in [30000, 60000) and probes count consecutive ports; for count
    // 8 and a start of 41000, 41000 to 41007 must all bind. Each probe closes at the end of its
    // iteration. 0 means every attempt failed.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const quint16 first = quint16(QRandomGenerator::global()->bounded(30000, 60000));
        bool allFree = true;
        for (int i = 0; i < count && allFree; ++i) {
            QTcpServer server;
            allFree = server.listen(QHostAddress::LocalHost, quint16(first + i));
        }
        if (allFree)
            return first;
    }
    return 0;
}

bool waitForPort(quint16 port, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Each attempt waits up to 500 ms to connect and pauses 50 ms after a failure, so the total
    // can pass timeoutMs by one attempt.
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(500))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Returns -1 when the program cannot start, runs longer than 30 s (it is then killed) or crashes;
// otherwise it returns its exit code. output gets the whole output of the run.
int run(const QString &program, const QStringList &arguments, const QByteArray &input,
        QByteArray *output)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool inCi()
{
    const QString ci = qEnvironmentVariable("CI").trimmed();
    // "1" or "yes" count as CI; unset, blank, "0" and any casing of "false" do not.
    return !ci.isEmpty() && ci != u"0" && ci.compare(u"false", Qt::CaseInsensitive) != 0;
}

bool makeCertificates(const QString &dir, QString *error)
{
    const QString openssl = QStringLiteral("openssl");
    // Elliptic-curve keys: made at once even on a busy machine.
    const QStringList newKey{
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const auto path = [&dir](const char *name) -> QString {
        return dir + u'/' + QLatin1StringView(name);
    };
    const auto authority = [&](const char *name, const char *subject) {
        return run(openssl,
                   QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
                       QStringList{QStringLiteral("-keyout"), path(name) + QStringLiteral(".key"),
                                   QStringLiteral("-out"), path(name) + QStringLiteral(".pem"),
                                   QStringLiteral("-days"), QStringLiteral("2"),
                                   QStringLiteral("-subj"), QLatin1StringView(subject)}) == 0;
    };
    if (!authority("ca", "/CN=Keplan test authority") ||
        !authority("other-ca", "/CN=Keplan other authority")) {
        *error = QStringLiteral("openssl could not make the certificate authorities");
        return false;
    }
    if (run(openssl, QStringList{QStringLiteral("req")} + newKey +
                         QStringList{QStringLiteral("-keyout"), path("server.key"),
                                     QStringLiteral("-out"), path("server.csr"),
                                     QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) !=
        0) {
        *error = QStringLiteral("openssl could not make the server's request");
        return false;
    }
    // The IP subject alternative name is what lets clients that check the address accept
    // 127.0.0.1.
    writeFile(path("server.ext"), "subjectAltName=IP:127.0.0.1\n");
    if (run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                      path("server.csr"), QStringLiteral("-CA"), path("ca.pem"),
                      QStringLiteral("-CAkey"), path("ca.key"), QStringLiteral("-CAcreateserial"),
                      QStringLiteral("-out"), path("server.pem"), QStringLiteral("-days"),
                      QStringLiteral("2"), QStringLiteral("-extfile"), path("server.ext")}) != 0) {
        *error = QStringLiteral("openssl could not sign the server's certificate");
        return false;
    }
    return true;
}

} // namespace TestServers

SystemUser::~SystemUser()
{
    // Only a user that useradd created is removed, so a failed create deletes nothing.
    if (m_created)
        TestServers::run(QStringLiteral("userdel"), {m_name});
}

bool SystemUser::create(const QString &home, QString *error)
{
    // Unique per process and per user made by it: two servers of one test
    // each have their own.
    static int made = 0;
    // The process id and the per-process counter give each server its own user, for example
    // kpsk4321n1 and then kpsk4321n2.
    m_name = QStringLiteral("kpsk%1n%2").arg(::getpid()).arg(++made);
    // The password holds a space, '#' and '?', so the client must pass it as is.
    m_password = QStringLiteral("pa ss#%1?").arg(::getpid());
    // Removes any leftover user with the same name from an earlier process that had this pid, so
    // useradd can succeed.
    TestServers::run(QStringLiteral("userdel"), {m_name});
    if (TestServers::run(QStringLiteral("useradd"),
                         {QStringLiteral("-M"), QStringLiteral("-d"), home, QStringLiteral("-s"),
                          QStringLiteral("/bin/sh"), m_name}) != 0) {
        *error = QStringLiteral("useradd %1 failed").arg(m_name);
        return false;
    }
    // Set before chpasswd, so the destructor still deletes the user if setting the password fails.
    m_created = true;
    if (TestServers::run(QStringLiteral("chpasswd"), {},
                         (m_name + u':' + m_password + u'\n').toUtf8()) != 0) {
        *error = QStringLiteral("chpasswd failed");
        return false;
    }
    return true;
}

// Opens the folder to group and others (read and enter), because vsftpd's sessions run as the ftp
// user or the test user.
VsftpdServer::VsftpdServer(Login login, Security security)
    : m_login(login)
    , m_security(security)
{
    // vsftpd drops to other users: they must reach the folders.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
    // The server's output goes straight to the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

VsftpdServer::~VsftpdServer()
{
    stop();
}

QString VsftpdServer::unavailableReason()
{
    // An empty result means the server can run; the first check that fails gives the reason.
    if (::geteuid() != 0)
        return QStringLiteral("vsftpd must be started as root; run the test as root");
    if (!QFile::exists(QStringLiteral("/usr/sbin/vsftpd")))
        return QStringLiteral("/usr/sbin/vsftpd is missing (scripts/install-deps)");
    const passwd *ftp = ::getpwnam("ftp");
    if (!ftp || !QDir(QString::fromLocal8Bit(ftp->pw_dir)).exists())
        return QStringLiteral("the anonymous FTP account \"ftp\" or its home is missing");
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        return QStringLiteral("openssl is missing, needed for the certificates");
    return {};
}

QString VsftpdServer::uploadDir() const
{
    return m_dir.filePath(QStringLiteral("root/upload"));
}

QString VsftpdServer::certificateAuthorityFile() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

QString VsftpdServer::otherCertificateAuthorityFile() const
{
    return m_dir.filePath(QStringLiteral("other-ca.pem"));
}

bool VsftpdServer::start(QString *error)
{
    const QString root = m_dir.filePath(QStringLiteral("root"));
    const QString empty = m_dir.filePath(QStringLiteral("empty"));
    if (!QDir().mkpath(uploadDir()) || !QDir().mkpath(empty)) {
        *error = QStringLiteral("cannot make the server's folders");
        return false;
    }
    m_port = TestServers::freePort();
    // The 8 passive data ports run from passive to passive + 7, in the configuration below.
    const quint16 passive = TestServers::freePortRange(8);
    if (!m_port || !passive) {
        *error = QStringLiteral("no free port");
        return false;
    }

    // Runs in the foreground so m_process is the listener; logging goes to vsftpd.log, which
    // uploads() parses.
    QByteArray config = "listen=YES\n"
                        "listen_ipv6=NO\n"
                        "listen_address=127.0.0.1\n"
                        "listen_port=" +
                        QByteArray::number(m_port) +
                        "\n"
                        "background=NO\n"
                        "seccomp_sandbox=NO\n"
                        "isolate=NO\n"
                        "isolate_network=NO\n"
                        "write_enable=YES\n"
                        "pasv_enable=YES\n"
                        "pasv_address=127.0.0.1\n"
                        "pasv_min_port=" +
                        QByteArray::number(passive) +
                        "\npasv_max_port=" + QByteArray::number(passive + 7) +
                        "\n"
                        "connect_from_port_20=NO\n"
                        "secure_chroot_dir=" +
                        QFile::encodeName(empty) +
                        "\n"
                        "xferlog_enable=YES\n"
                        "vsftpd_log_file=" +
                        QFile::encodeName(m_dir.filePath(QStringLiteral("vsftpd.log"))) + "\n";
    // Anonymous logins land in root, and the upload folder belongs to ftp so anonymous uploads can
    // write there.
    if (m_login == Login::Anonymous) {
        config += "anonymous_enable=YES\n"
                  "local_enable=NO\n"
                  "anon_upload_enable=YES\n"
                  "anon_other_write_enable=YES\n"
                  "anon_umask=022\n"
                  "no_anon_password=YES\n"
                  "ftp_username=ftp\n"
                  "anon_root=" +
                  QFile::encodeName(root) + "\n";
        chownTo(uploadDir(), "ftp");
    } else {
        // The user is created before the chown because chownTo does nothing for a user that does
        // not exist yet.
        if (!m_user.create(root, error))
            return false;
        chownTo(uploadDir(), m_user.name().toLocal8Bit().constData());
        config += "anonymous_enable=NO\n"
                  "local_enable=YES\n"
                  "local_umask=022\n"
                  "chroot_local_user=YES\n"
                  "userlist_enable=NO\n"
                  "pam_service_name=vsftpd\n"
                  "local_root=" +
                  QFile::encodeName(root) + "\n";
    }
    // The certificates are made before the configuration names server.pem and server.key, and
    // OPENSSL_CONF reaches only this vsftpd process.
    if (m_security == Security::Tls) {
        if (!TestServers::makeCertificates(m_dir.path(), error))
            return false;
        // vsftpd 3.0.3 over TLS 1.3 now and then answers a complete upload
        // with "426 Failure reading network stream" (the client closes the
        // data connection with the server's session tickets unread); its
        // configuration cannot cap the version, OpenSSL's can.
        const QString opensslConfig = m_dir.filePath(QStringLiteral("openssl.cnf"));
        writeFile(opensslConfig, "openssl_conf = default_conf\n"
                                 "[default_conf]\n"
                                 "ssl_conf = ssl_sect\n"
                                 "[ssl_sect]\n"
                                 "system_default = system_default_sect\n"
                                 "[system_default_sect]\n"
                                 "MaxProtocol = TLSv1.2\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OPENSSL_CONF"), opensslConfig);
        m_process.setProcessEnvironment(environment);
        // vsftpd's own default offers one outdated TLS 1.2 cipher only.
        config += "ssl_enable=YES\n"
                  "ssl_ciphers=HIGH\n"
                  "allow_anon_ssl=YES\n"
                  "force_anon_logins_ssl=YES\n"
                  "force_anon_data_ssl=YES\n"
                  "force_local_logins_ssl=YES\n"
                  "force_local_data_ssl=YES\n"
                  "rsa_cert_file=" +
                  QFile::encodeName(m_dir.filePath(QStringLiteral("server.pem"))) +
                  "\n"
                  "rsa_private_key_file=" +
                  QFile::encodeName(m_dir.filePath(QStringLiteral("server.key"))) + "\n";
    }
    const QString configPath = m_dir.filePath(QStringLiteral("vsftpd.conf"));
    if (!writeFile(configPath, config)) {
        *error = QStringLiteral("cannot write the configuration");
        return false;
    }
    m_process.start(QStringLiteral("/usr/sbin/vsftpd"), {configPath});
    // Started only when the listener accepts a connection on m_port.
    if (!m_process.waitForStarted() || !TestServers::waitForPort(m_port)) {
        *error = QStringLiteral("vsftpd did not start");
        return false;
    }
    return true;
}

void VsftpdServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Each FTP session is a child of the listener in a session of its own:
    // gather the whole tree first, then kill every one of them.
    QList<qint64> tree{m_process.processId()};
    // The list grows while it is walked, so children found in one pass are scanned for their own
    // children in turn, breadth first.
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += childProcesses(tree.at(i));
    for (const qint64 pid : std::as_const(tree))
        ::kill(pid_t(pid), SIGKILL);
    // SIGKILL is sent to every process in the tree first, then the listener is reaped.
    m_process.waitForFinished(10000);
}

QStringList VsftpdServer::uploads() const
{
    // Reads the whole log each time, so the result covers every upload since the last
    // clearUploads, in log order, with repeats kept.
    QFile log(m_dir.filePath(QStringLiteral("vsftpd.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Captures the second quoted field of an "OK UPLOAD" line, the stored path.
    static const QRegularExpression upload(
        QStringLiteral(R"re(OK UPLOAD: Client "[^"]*", "([^"]*)")re"));
    QStringList paths;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n')) {
        const QRegularExpressionMatch match = upload.match(line);
        if (match.hasMatch())
            paths.append(match.captured(1));
    }
    return paths;
}

void VsftpdServer::clearUploads()
{
    QDir dir(uploadDir());
    // Removes only files, hidden ones included; folders inside the upload folder stay.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    // Emptying the log keeps uploads() from reporting earlier cases.
    QFile::resize(m_dir.filePath(QStringLiteral("vsftpd.log")), 0);
}

NginxDavServer::NginxDavServer()
{
    // nginx workers run as nobody when the test is root, so they need to reach the folders inside.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
}

NginxDavServer::~NginxDavServer()
{
    stop();
}

QString NginxDavServer::unavailableReason()
{
    // The nginx and openssl checks need no root, unlike the vsftpd and sshd checks.
    if (QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                       {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
            .isEmpty())
        return QStringLiteral("nginx is missing (scripts/install-deps: nginx-full)");
    if (!QFile::exists(QString::fromLatin1(kNginxDavModule)))
        return QStringLiteral("the nginx dav-ext module is missing (libnginx-mod-http-dav-ext)");
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        return QStringLiteral("openssl is missing, needed for the password file");
    return {};
}

void NginxDavServer::clearUploads()
{
    QDir dav(davRoot());
    for (const QString &name : dav.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // small is the folder behind the /small/ location and is kept; only its siblings go.
        // Folders among them are removed with their contents.
        if (name == u"small")
            continue;
        if (QFileInfo(dav.filePath(name)).isDir())
            QDir(dav.filePath(name)).removeRecursively();
        else
            dav.remove(name);
    }
    // nginx appends: emptied, the log starts again at the beginning.
    QFile::resize(m_dir.filePath(QStringLiteral("access.log")), 0);
}

QString NginxDavServer::davRoot() const
{
    return m_dir.filePath(QStringLiteral("dav"));
}

QString NginxDavServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QString NginxDavServer::smallBaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/small/").arg(m_port);
}

QStringList NginxDavServer::requests() const
{
    QFile log(m_dir.filePath(QStringLiteral("access.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // The combined format: ... "PUT /Sites/a%20b HTTP/1.1" 201 ...
    static const QRegularExpression request(QStringLiteral(R"re("(\w+) (\S+) [^"]*" (\d+))re"));
    // Each line of the combined format becomes "method decoded-path status"; "PUT /Sites/a%20b
    // HTTP/1.1" 201 gives "PUT /Sites/a b 201".
    QStringList requests;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n')) {
        const QRegularExpressionMatch match = request.match(line);
        if (match.hasMatch())
            requests.append(match.captured(1) + u' ' +
                            QUrl::fromPercentEncoding(match.captured(2).toUtf8()) + u' ' +
                            match.captured(3));
    }
    return requests;
}

QStringList NginxDavServer::controlArguments() const
{
    // start and the "-s stop" in stop share these arguments, so the stop signal reaches the master
    // through the pid file named in this configuration.
    return {QStringLiteral("-p"), m_dir.path(),
            QStringLiteral("-c"), m_dir.filePath(QStringLiteral("nginx.conf")),
            QStringLiteral("-e"), m_dir.filePath(QStringLiteral("error.log"))};
}

bool NginxDavServer::start(QString *error)
{
    // body is the temporary folder for request bodies that the configuration names; mkpath results
    // are not checked.
    for (const char *folder : {"dav", "dav/small", "body"}) {
        const QString path = m_dir.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        // The workers run as nobody when we are root.
        chownTo(path, "nobody");
    }
    QByteArray hash;
    // The password goes in on standard input, so characters such as spaces need no quoting; the
    // apr1 hash is what basic authentication checks.
    if (TestServers::run(
            QStringLiteral("openssl"),
            {QStringLiteral("passwd"), QStringLiteral("-apr1"), QStringLiteral("-stdin")},
            password().toUtf8() + '\n', &hash) != 0) {
        *error = QStringLiteral("openssl passwd failed");
        return false;
    }
    const QString htpasswd = m_dir.filePath(QStringLiteral("htpasswd"));
    writeFile(htpasswd, user().toUtf8() + ':' + hash.trimmed() + '\n');
    // Mode 0604 lets the workers, running as nobody, read the password file.
    QFile::setPermissions(htpasswd, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    m_port = TestServers::freePort();
    const QByteArray dir = QFile::encodeName(m_dir.path());
    // "/" needs basic authentication and allows the full set of methods. "/small/" has no
    // authentication, only PUT and MKCOL, and a 1 KB limit on bodies, so larger uploads are
    // refused there.
    const QByteArray config = QByteArray("load_module ") + kNginxDavModule +
                              ";\n"
                              "daemon off;\n"
                              "worker_processes 1;\n"
                              "pid " +
                              dir + "/nginx.pid;\n" + "error_log " + dir +
                              "/error.log;\n"
                              "events { worker_connections 64; }\n"
                              "http {\n"
                              "  access_log " +
                              dir + "/access.log;\n" + "  client_body_temp_path " + dir +
                              "/body;\n" + "  proxy_temp_path " + dir + "/proxy;\n" +
                              "  fastcgi_temp_path " + dir + "/fastcgi;\n" + "  uwsgi_temp_path " +
                              dir + "/uwsgi;\n" + "  scgi_temp_path " + dir + "/scgi;\n" +
                              "  server {\n"
                              "    listen 127.0.0.1:" +
                              QByteArray::number(m_port) + ";\n" + "    root " + dir +
                              "/dav;\n"
                              "    dav_access user:rw group:r all:r;\n"
                              "    client_max_body_size 0;\n"
                              "    location / {\n"
                              "      dav_methods PUT DELETE MKCOL COPY MOVE;\n"
                              "      dav_ext_methods PROPFIND OPTIONS;\n"
                              "      auth_basic \"keplan\";\n"
                              "      auth_basic_user_file " +
                              QFile::encodeName(htpasswd) +
                              ";\n"
                              "    }\n"
                              "    location /small/ {\n"
                              "      dav_methods PUT MKCOL;\n"
                              "      dav_ext_methods PROPFIND OPTIONS;\n"
                              "      client_max_body_size 1k;\n"
                              "    }\n"
                              "  }\n"
                              "}\n";
    if (!writeFile(m_dir.filePath(QStringLiteral("nginx.conf")), config)) {
        *error = QStringLiteral("cannot write nginx.conf");
        return false;
    }
    // In the foreground, so the master is our child and is reaped by us.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // nginx does not use PATH from the availability check; this start searches the process PATH.
    m_process.start(QStringLiteral("nginx"), controlArguments());
    if (!m_process.waitForStarted()) {
        *error = QStringLiteral("nginx did not start");
        return false;
    }
    // Set once the process exists, so stop still runs even when the port never answers.
    m_running = true;
    if (!TestServers::waitForPort(m_port)) {
        *error = QStringLiteral("nginx does not answer");
        return false;
    }
    return true;
}

void NginxDavServer::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // Asks the master to stop through its pid file, waits 10 s, and kills it only if it has not
    // ended.
    TestServers::run(QStringLiteral("nginx"),
                     controlArguments() << QStringLiteral("-s") << QStringLiteral("stop"));
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

SshServer::SshServer()
{
    // The user reaches its upload folder through ours.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
}

SshServer::~SshServer()
{
    stop();
}

QString SshServer::unavailableReason()
{
    // An empty result means sshd can run here.
    if (::geteuid() != 0)
        return QStringLiteral("sshd must be started as root; run the test as root");
    if (!QFile::exists(QStringLiteral("/usr/sbin/sshd")))
        return QStringLiteral("/usr/sbin/sshd is missing (scripts/install-deps: openssh-server)");
    if (QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")).isEmpty())
        return QStringLiteral("ssh-keygen is missing (openssh-client)");
    return {};
}

QString SshServer::uploadDir() const
{
    return m_dir.filePath(QStringLiteral("upload"));
}

QString SshServer::knownHostsFile() const
{
    // Holds the real host key, so a client that uses it should trust the server.
    return m_dir.filePath(QStringLiteral("known_hosts"));
}

QString SshServer::otherKeyKnownHostsFile() const
{
    // Names this host with a key that sshd never serves, so a client that uses it should see a
    // mismatch.
    return m_dir.filePath(QStringLiteral("known_hosts.other"));
}

QString SshServer::emptyKnownHostsFile() const
{
    // Contains only a comment, so the host is unknown to a client that uses it.
    return m_dir.filePath(QStringLiteral("known_hosts.empty"));
}

void SshServer::clearUploads()
{
    // Only files are removed, and no log is emptied, unlike the FTP and WebDAV servers.
    QDir dir(uploadDir());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

bool SshServer::start(QString *error)
{
    const QString hostKey = m_dir.filePath(QStringLiteral("host_ed25519"));
    const QString otherKey = m_dir.filePath(QStringLiteral("other_ed25519"));
    // Each key is an ed25519 key with no passphrase; other_ed25519 serves only to build the
    // mismatching known_hosts file.
    for (const QString &key : {hostKey, otherKey}) {
        if (TestServers::run(QStringLiteral("ssh-keygen"),
                             {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                              QStringLiteral("-N"), QString(), QStringLiteral("-f"), key}) != 0) {
            *error = QStringLiteral("ssh-keygen failed");
            return false;
        }
    }
    // The user's home is m_dir, and upload is handed to that user so it can write there.
    if (!QDir().mkpath(uploadDir()) || !m_user.create(m_dir.path(), error))
        return false;
    chownTo(uploadDir(), m_user.name().toLocal8Bit().constData());
    // sshd insists on its privilege separation folder, which only the
    // package's service start would make; it is empty and owned by root.
    if (!QDir(QStringLiteral("/run/sshd")).exists() &&
        !QDir().mkpath(QStringLiteral("/run/sshd"))) {
        *error = QStringLiteral("cannot make /run/sshd");
        return false;
    }

    m_port = TestServers::freePort();
    if (!m_port) {
        *error = QStringLiteral("no free port");
        return false;
    }
    const QByteArray hostPattern = "[127.0.0.1]:" + QByteArray::number(m_port) + ' ';
    const auto publicKey = [](const QString &key) {
        // "type base64 comment": the comment is left out.
        const QList<QByteArray> fields = readFileBytes(key + QStringLiteral(".pub")).split(' ');
        // A .pub file that is missing or malformed gives an empty key.
        return fields.size() >= 2 ? fields.at(0) + ' ' + fields.at(1) : QByteArray();
    };
    writeFile(knownHostsFile(), hostPattern + publicKey(hostKey) + '\n');
    writeFile(otherKeyKnownHostsFile(), hostPattern + publicKey(otherKey) + '\n');
    writeFile(emptyKnownHostsFile(), "# no host\n");

    // Allows only password logins by this one user, with no PAM, and forces internal-sftp, so
    // sessions can transfer files but not run commands. StrictModes no keeps sshd from checking
    // who owns the test folders.
    const QByteArray config = "ListenAddress 127.0.0.1:" + QByteArray::number(m_port) +
                              "\n"
                              "HostKey " +
                              QFile::encodeName(hostKey) +
                              "\n"
                              "PidFile none\n"
                              "UsePAM no\n"
                              "PasswordAuthentication yes\n"
                              "KbdInteractiveAuthentication no\n"
                              "PubkeyAuthentication no\n"
                              "PermitRootLogin no\n"
                              "AllowUsers " +
                              m_user.name().toUtf8() +
                              "\n"
                              "AuthorizedKeysFile none\n"
                              "StrictModes no\n"
                              "Subsystem sftp internal-sftp\n"
                              "ForceCommand internal-sftp\n";
    const QString configPath = m_dir.filePath(QStringLiteral("sshd_config"));
    if (!writeFile(configPath, config)) {
        *error = QStringLiteral("cannot write sshd_config");
        return false;
    }
    // The full path: sshd re-executes itself. Its log goes to a file of ours.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // -D keeps sshd in the foreground as our child; -E writes its log to sshd.log, which the error
    // below reports.
    m_process.start(QStringLiteral("/usr/sbin/sshd"),
                    {QStringLiteral("-D"), QStringLiteral("-E"),
                     m_dir.filePath(QStringLiteral("sshd.log")), QStringLiteral("-f"), configPath});
    if (!m_process.waitForStarted() || !TestServers::waitForPort(m_port)) {
        *error = QStringLiteral("sshd did not start: ") +
                 QString::fromUtf8(readFileBytes(m_dir.filePath(QStringLiteral("sshd.log"))));
        return false;
    }
    return true;
}

void SshServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Sessions are children of the listener: the whole tree goes.
    QList<qint64> tree{m_process.processId()};
    // Collects the listener and its sessions breadth first, as VsftpdServer::stop does, then kills
    // them all and reaps the listener.
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += childProcesses(tree.at(i));
    for (const qint64 pid : std::as_const(tree))
        ::kill(pid_t(pid), SIGKILL);
    m_process.waitForFinished(10000);
}
