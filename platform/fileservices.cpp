/*
 * Filesystem helpers. They replace a file through QSaveFile so it holds either its old or its
 * complete new content, and find the home, documents and config folders. They also expand a
 * leading tilde, create a per-user temporary folder whose ownership and permissions are checked,
 * and rename a file out of the way. Failures come back as KPResult messages or as nullopt.
 */
#include "platform/fileservices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace FileServices {

KPResult<void> writeFileAtomically(const QString &path, const QByteArray &data)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath creates any missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return KPResult<void>::failure(QStringLiteral("Cannot create the folder %1").arg(folder));
    QSaveFile file(path);
    // Unbuffered, so a short write (full disk, size limit) fails here rather
    // than at a final flush that commit() would not report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return KPResult<void>::failure(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        // Discards the temporary file, so any existing file at path stays as it was.
        file.cancelWriting();
        return KPResult<void>::failure(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    }
    if (!file.commit())
        return KPResult<void>::failure(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return KPResult<void>::success();
}

namespace {

QString withoutTrailingSlash(QString path)
{
    // Stops at one character, so "/" stays the root.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString errnoText()
{
    // Must be called right after the failing call, before anything else changes errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString homeFolder()
{
    return withoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return withoutTrailingSlash(documents);
    // Falls back to a Documents folder under home when the platform reports none.
    return homeFolder() + QStringLiteral("/Documents");
}

QString configFolder()
{
    return withoutTrailingSlash(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString expandPath(const QString &path)
{
    static const QString preferences = QStringLiteral("~/Library/Preferences/");
    // "~/Library/Preferences/app.plist" maps to configFolder() + "/app.plist". This test comes
    // before the general "~/" case, which would also match.
    if (path.startsWith(preferences))
        return configFolder() + u'/' + path.mid(preferences.size());
    if (path == u"~")
        return homeFolder();
    if (path.startsWith(QStringLiteral("~/")))
        return homeFolder() + path.mid(1);
    return path;
}

KPResult<QString> privateTemporaryFolder()
{
    const uid_t uid = ::getuid();
    const QString folder =
        withoutTrailingSlash(QDir::tempPath()) + QStringLiteral("/keplan-") + QString::number(uid);
    const QByteArray native = QFile::encodeName(folder);
    auto fail = [&](const QString &reason) -> KPResult<QString> {
        return KPFailure{QStringLiteral("Unsafe temporary folder %1: %2").arg(folder, reason)};
    };

    // EEXIST is accepted here; the checks below decide whether the existing entry can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(errnoText());
    // Whether made just now or found, check what is really there: someone else
    // may have put a link or a folder of theirs under that name first.
    struct stat info;
    // lstat does not follow links, so a link is seen as a link and not as its target.
    if (::lstat(native.constData(), &info) != 0)
        return fail(errnoText());
    if (S_ISLNK(info.st_mode))
        return fail(QStringLiteral("it is a symbolic link"));
    if (!S_ISDIR(info.st_mode))
        return fail(QStringLiteral("it is not a folder"));
    if (info.st_uid != uid)
        return fail(QStringLiteral("it belongs to another user"));
    // Removes any group or other permission bits from a folder that belongs to this user.
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return fail(errnoText());
    return folder;
}

std::optional<QString> moveAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".unreadable-") + stamp;
    // exists() follows links and reports false for a dangling one, so isSymLink is checked as
    // well. Names taken within the same second get -1, -2 and so on.
    for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    // A copy is tried when rename fails; the copy leaves the original file at path in place.
    if (QFile::rename(path, target) || QFile::copy(path, target))
        return target;
    return std::nullopt;
}

} // namespace FileServices
