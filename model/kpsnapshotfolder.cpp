#include "model/kpsnapshotfolder.h"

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
    if (::lstat(path.constData(), &info) != 0)
        return errnoText();
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a folder");
    if (info.st_uid != ::getuid())
        return QStringLiteral("it belongs to another user");
    if ((info.st_mode & 0077) != 0)
        return QStringLiteral("other users may enter it");
    return {};
}

std::optional<QString> runtimeFolder(QString *error)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !runtime.startsWith('/')) {
        *error = QStringLiteral("no per-user runtime folder");
        return std::nullopt;
    }
    if (const QString why = whyNotPrivate(runtime); !why.isEmpty()) {
        *error = QStringLiteral("runtime folder %1: %2").arg(QFile::decodeName(runtime), why);
        return std::nullopt;
    }
    const QByteArray folder = runtime + "/keplan-undo";
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("%1: %2").arg(QFile::decodeName(folder), errnoText());
        return std::nullopt;
    }
    if (const QString why = whyNotPrivate(folder); !why.isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(QFile::decodeName(folder), why);
        return std::nullopt;
    }
    return QFile::decodeName(folder);
}

} // namespace

KPSnapshotFolder KPSnapshotFolder::choose()
{
    KPSnapshotFolder chosen;
    QString runtimeError;
    if (const std::optional<QString> runtime = runtimeFolder(&runtimeError)) {
        chosen.path = *runtime;
        return chosen;
    }
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/keplan-undo-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        chosen.error =
            QStringLiteral("%1; no private temporary folder: %2").arg(runtimeError, errnoText());
        return chosen;
    }
    chosen.path = QFile::decodeName(pattern);
    chosen.madeFresh = true;
    return chosen;
}
