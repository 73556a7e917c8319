/*
 * Unit tests for the upload helper's pure functions. They cover splitting the command line into a
 * map of names to values and its logged form, building FTP, SFTP and WebDAV URLs from separate
 * host, port, folder and file parts, expanding local paths, the status lines written for the
 * reading program, and the WebDAV account file. Most checks are data-driven: a `_data` slot adds
 * rows and the slot of the same name fetches one row at a time and compares. Nothing here opens a
 * connection. The account test writes only inside its own temporary folder.
 */
#include "platform/webdavaccount.h"
#include "skiffer/argparser.h"
#include "skiffer/localpath.h"
#include "skiffer/remoteurl.h"
#include "skiffer/statuslines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

class tst_SkifferUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows hold the whole word list with the program path first, whether it parses, and either the
    // expected description or the exact error. In the first row the program path becomes a key
    // with no values, a bare word becomes a key with no values, and repeated `-s` values pile up
    // in the order given. The description lists keys in sorted order, not in the order they came.
    void parse_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("expected"); // the map as logged, or the error
        const QString self = QStringLiteral("/usr/bin/Skiffer");
        QTest::newRow("files accumulate in order, bare names, own path")
            << QStringList{self, "-s", "a", "-s", "b", "noWindow", "-command", "ftpu", "-host", "h"}
            << true
            << "{/usr/bin/Skiffer = (); command = (\"ftpu\"); host = (\"h\"); noWindow = (); "
               "s = (\"a\", \"b\")}";
        // A word right after a dashed name is always taken as its value, so "-odd" and "-" are
        // values here, not names.
        QTest::newRow("a value may start with a dash")
            << QStringList{self, "-rpath", "-odd", "-s", "-"} << true
            << "{/usr/bin/Skiffer = (); rpath = (\"-odd\"); s = (\"-\")}";
        QTest::newRow("empty value")
            << QStringList{self, "-rport", ""} << true << "{/usr/bin/Skiffer = (); rport = (\"\")}";
        QTest::newRow("a bare name repeated stays one key")
            << QStringList{self, "noWindow", "noWindow"} << true
            << "{/usr/bin/Skiffer = (); noWindow = ()}";
        // Here "-" stands where a name is expected, so it has no name and the whole array is
        // refused.
        QTest::newRow("lone dash") << QStringList{self, "-command", "ftpu", "-", "-s", "a"} << false
                                   << "Invalid arguments array : '-' without name";
        // A dashed name as the last word has nothing left to take as its value.
        QTest::newRow("trailing name")
            << QStringList{self, "-s", "a", "-command", "ftpu", "-host"} << false
            << "Invalid arguments array : not enough parameters to -host";
        // The first password value is masked in the description while the second, "-", is shown as
        // given.
        QTest::newRow("password hidden in the log")
            << QStringList{self, "-password", "s3cret", "-password", "-"} << true
            << "{/usr/bin/Skiffer = (); password = (\"<hidden>\", \"-\")}";
    }
    // The map is only dereferenced on valid rows, after `has_value` has matched. On invalid rows
    // the error text filled in by parse is what gets compared.
    void parse()
    {
        QFETCH(QStringList, words);
        QFETCH(bool, valid);
        QFETCH(QString, expected);
        QString error;
        const std::optional<ArgumentMap> map = ArgParser::parse(words, &error);
        QCOMPARE(map.has_value(), valid);
        QCOMPARE(valid ? ArgParser::describe(*map) : error, expected);
    }

    void firstValue()
    {
        // Parse is called without an error pointer and dereferenced at once; the input is valid,
        // so a value is always there.
        const ArgumentMap map =
            *ArgParser::parse({"x", "-s", "a", "-s", "b", "command", "-host", "h1", "-host", "h2"});
        // Of two `-host` values, `firstValue` returns the earlier one, "h1".
        QCOMPARE(ArgParser::firstValue(map, "host"), QString("h1"));
        QCOMPARE(map.value("s"), (QStringList{"a", "b"}));
        // A bare word gives a name without value: no command.
        QVERIFY(!ArgParser::firstValue(map, "command"));
        // A name that never appears gives no value, just like the bare "command" above.
        QVERIFY(!ArgParser::firstValue(map, "rport"));
    }

    void ftpDestination_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("url"); // empty: no URL can be formed
        QTest::addColumn<int>("protocol");
        const int ftp = int(FtpProtocol::Ftp);
        // `remoteFolder` turns "www" into a path, so the URL reads "/www/a.html"; with an empty
        // folder the file sits right under the root.
        QTest::newRow("folder without slash, empty port")
            << "h"
            << "" << RemoteUrl::remoteFolder("www") << "a.html"
            << QByteArray("ftp://h:21/www/a.html") << ftp;
        QTest::newRow("root folder") << "ftp.example.com"
                                     << "2121" << RemoteUrl::remoteFolder("") << "a"
                                     << QByteArray("ftp://ftp.example.com:2121/a") << ftp;
        // Space, "#", "?" and "%" are percent-encoded in both folder and file names, while "/"
        // inside the folder still separates segments.
        QTest::newRow("names are percent-encoded")
            << "h"
            << "21"
            << "/my site/#1"
            << "plan ?#%.html" << QByteArray("ftp://h:21/my%20site/%231/plan%20%3F%23%25.html")
            << ftp;
        QTest::newRow("doubled and trailing slashes")
            << "h"
            << "21"
            << "//a//b/"
            << "c" << QByteArray("ftp://h:21/a/b/c") << ftp;
        QTest::newRow("ftp scheme and trailing slash on host")
            << "ftp://h/"
            << ""
            << "/"
            << "c" << QByteArray("ftp://h:21/c") << ftp;
        QTest::newRow("ftps is explicit TLS on 21")
            << "ftps://h"
            << ""
            << "/"
            << "c" << QByteArray("ftp://h:21/c") << int(FtpProtocol::FtpExplicitTls);
        QTest::newRow("ftps on 990 is implicit TLS")
            << "FTPS://h"
            << "990"
            << "/"
            << "c" << QByteArray("ftps://h:990/c") << int(FtpProtocol::FtpImplicitTls);
        QTest::newRow("sftp defaults to 22")
            << "sftp://h"
            << ""
            << "/up"
            << "c" << QByteArray("sftp://h:22/up/c") << int(FtpProtocol::Sftp);
        // A bare IPv6 address is put in brackets so its colons are not read as a port.
        QTest::newRow("IPv6 address") << "::1"
                                      << "21"
                                      << "/"
                                      << "c" << QByteArray("ftp://[::1]:21/c") << ftp;
        // These rows must all be refused: an empty host, a space, a path or credentials inside the
        // host, a scheme other than the FTP family, a port with a letter, and a port above 65535.
        QTest::newRow("empty host") << ""
                                    << "21"
                                    << "/"
                                    << "c" << QByteArray() << ftp;
        QTest::newRow("space in host") << "bad host"
                                       << "21"
                                       << "/"
                                       << "c" << QByteArray() << ftp;
        QTest::newRow("path in host") << "h/x"
                                      << "21"
                                      << "/"
                                      << "c" << QByteArray() << ftp;
        QTest::newRow("credentials in host") << "u:p@h"
                                             << "21"
                                             << "/"
                                             << "c" << QByteArray() << ftp;
        QTest::newRow("other scheme") << "http://h"
                                      << "21"
                                      << "/"
                                      << "c" << QByteArray() << ftp;
        QTest::newRow("port not a number") << "h"
                                           << "2l"
                                           << "/"
                                           << "c" << QByteArray() << ftp;
        QTest::newRow("port out of range") << "h"
                                           << "70000"
                                           << "/"
                                           << "c" << QByteArray() << ftp;
    }
    // A destination must exist exactly when the row expects a URL; only then are the URL and
    // protocol compared.
    void ftpDestination()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QByteArray, url);
        QFETCH(int, protocol);
        const std::optional<FtpDestination> destination =
            RemoteUrl::ftpDestination(host, port, folder, file);
        QCOMPARE(destination.has_value(), !url.isEmpty());
        if (destination) {
            QCOMPARE(destination->url, url);
            QCOMPARE(int(destination->protocol), protocol);
        }
    }

    void webDavUrl()
    {
        // The base has user, password, port and a path with a space, so the checks below show what
        // is dropped and what is kept.
        const QUrl base(QStringLiteral("https://user:pw@dav.example.com:8443/remote dav/files/"));
        // Credentials are removed from the result and the base path stays encoded. Each component
        // is appended with its space, "#" and "?" encoded.
        QCOMPARE(
            *RemoteUrl::webDavUrl(base, {"Sites", "a #1?.html"}),
            QByteArray("https://dav.example.com:8443/remote%20dav/files/Sites/a%20%231%3F.html"));
        // The third argument marks a folder and adds a trailing slash; with no components it gives
        // the server root "/".
        QCOMPARE(*RemoteUrl::webDavUrl(base, {"Sites"}, true),
                 QByteArray("https://dav.example.com:8443/remote%20dav/files/Sites/"));
        QCOMPARE(*RemoteUrl::webDavUrl(QUrl("http://h"), {}, true), QByteArray("http://h/"));
        // Only http(s) URLs with a host are accepted; an ftp URL or one without a host gives no
        // result.
        QVERIFY(!RemoteUrl::webDavUrl(QUrl("ftp://h/"), {"a"}));
        QVERIFY(!RemoteUrl::webDavUrl(QUrl("nohost"), {"a"}));
    }

    // "~" and "~/…" use the current home folder and "~root" is looked up as that user's home. An
    // unknown user leaves the path untouched. "." and ".." are resolved and doubled slashes
    // merged.
    void localPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath();
        QTest::newRow("tilde") << "~/pub/a.html" << home + "/pub/a.html";
        QTest::newRow("tilde alone") << "~" << home;
        QTest::newRow("tilde of root") << "~root/x"
                                       << "/root/x";
        QTest::newRow("unknown user stays") << "~nosuchuser1234/x"
                                            << "~nosuchuser1234/x";
        QTest::newRow("dots and doubled slashes") << "/tmp//a/./b/../c.html"
                                                  << "/tmp/a/c.html";
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void localPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(standardizedLocalPath(path), expected);
    }

    // Switching the numeric locale to one with a decimal comma shows that the progress line still
    // prints "." and exactly one decimal. 12.34 becomes 12.3, and 3e9 is written out in full, not
    // as an exponent. The locale is set back to "C" before the other checks.
    void statusLines()
    {
        // The reader parses "." decimals whatever the user's locale.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        QCOMPARE(StatusLines::progress(1024, 1500), QByteArray("PROGRESS : 1024.0/1500.0\n"));
        QCOMPARE(StatusLines::progress(12.34, 3e9), QByteArray("PROGRESS : 12.3/3000000000.0\n"));
        std::setlocale(LC_NUMERIC, "C");
        QCOMPARE(StatusLines::indeterminate(), QByteArray("PROGRESS : ???\n"));
        QCOMPARE(StatusLines::info(QStringLiteral("Transferring file : 0.0 KiB/s")),
                 QByteArray("INFO : Transferring file : 0.0 KiB/s\n"));
        // One message, one line.
        QCOMPARE(StatusLines::info(QStringLiteral("two\nlines\r")),
                 QByteArray("INFO : two lines \n"));
    }

    // Loading a path that does not exist yet yields nothing. Saving into the "conf" folder, which
    // the test never creates, must succeed. The password uses "=", ";", "#", brackets and a quote
    // to show that it round-trips unchanged.
    void webDavAccountFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("conf/keplan-webdav.conf"));
        QVERIFY(!WebDavAccountFile::load(path));

        WebDavAccount account;
        account.baseUrl = QUrl(QStringLiteral("https://dav.example.com/files/me/"));
        account.user = QStringLiteral("me");
        account.password = QStringLiteral("p=w;#[x]\"");
        QVERIFY(WebDavAccountFile::save(account, path));
        // It holds a password: nobody else may read it.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // No group or other permission bit may be set, while the owner must still be able to read
        // the file back.
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
        QVERIFY(QFile::permissions(path) & QFile::ReadOwner);
        const std::optional<WebDavAccount> loaded = WebDavAccountFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->baseUrl, account.baseUrl);
        QCOMPARE(loaded->user, account.user);
        QCOMPARE(loaded->password, account.password);

        QVERIFY(QFile::remove(path));
        // The file saves even with an ftp URL, but load then refuses it.
        account.baseUrl = QUrl(QStringLiteral("ftp://dav.example.com/"));
        QVERIFY(WebDavAccountFile::save(account, path));
        QVERIFY2(!WebDavAccountFile::load(path), "only http(s) URLs make an account");
        QVERIFY(WebDavAccountFile::defaultFilePath().endsWith(u"/keplan-webdav.conf"));
    }
};

// No widgets are used, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(tst_SkifferUnits)
#include "tst_skifferunits.moc"
