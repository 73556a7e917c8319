/*
 * Picks the folder for undo snapshots. The first choice is a "keplan-undo" folder inside
 * $XDG_RUNTIME_DIR, checked to be a real folder owned by the user and closed to group and others.
 * Failing that, a fresh folder is made with mkdtemp below the temporary directory. The reason the
 * first choice failed is carried into the error when the second fails too.
 */
#include "model/kpsnapshotfolder.h"

#include "platform/kpresult.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A real folder (not a link) of ours that no one else may enter; the
// reason it is not, or an empty string.
QString whyNotPrivate(const QByteArray &path)
{
    struct stat info;
    // lstat rather than stat, so a symbolic link is seen as such instead of being followed.
    if (::lstat(path.constData(), &info) != 0)
        return errnoText();
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a folder");
    if (info.st_uid != ::getuid())
        return QStringLiteral("it belongs to another user");
    // 0077 covers every group and other permission bit, so mode 0750 fails while 0700 passes.
    if ((info.st_mode & 0077) != 0)
        return QStringLiteral("other users may enter it");
    return {};
}

KPResult<QString> runtimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !runtime.startsWith('/'))
        return KPFailure{QStringLiteral("no per-user runtime folder")};
    if (const QString why = whyNotPrivate(runtime); !why.isEmpty())
        return KPFailure{
            QStringLiteral("runtime folder %1: %2").arg(QFile::decodeName(runtime), why)};
    const QByteArray folder = runtime + "/keplan-undo";
    // An existing entry is accepted here and checked right after, so a folder from an earlier run
    // is reused only if it still passes whyNotPrivate.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return KPFailure{QStringLiteral("%1: %2").arg(QFile::decodeName(folder), errnoText())};
    if (const QString why = whyNotPrivate(folder); !why.isEmpty())
        return KPFailure{QStringLiteral("%1: %2").arg(QFile::decodeName(folder), why)};
    return QFile::decodeName(folder);
}

} // namespace

KPSnapshotFolder KPSnapshotFolder::choose()
{
    KPSnapshotFolder chosen;
    const KPResult<QString> runtime = runtimeFolder();
    if (runtime) {
        chosen.path = runtime.value();
        return chosen;
    }
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/keplan-undo-XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern in place and makes the folder with mode 0700, so
    // pattern then holds the path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        chosen.error =
            QStringLiteral("%1; no private temporary folder: %2").arg(runtime.error(), errnoText());
        return chosen;
    }
    chosen.path = QFile::decodeName(pattern);
    chosen.madeFresh = true;
    return chosen;
}
