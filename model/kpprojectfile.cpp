#include "model/kpprojectfile.h"

#include "model/kpproject.h"
#include "platform/keyedarchiver.h"
#include "platform/keyedunarchiver.h"
#include "platform/typedstreamunarchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {

Q_LOGGING_CATEGORY(lcProjectFile, "keplan.projectfile")

// The file is replaced only when every byte reached the disk. Unbuffered:
// a buffered QSaveFile takes a short write at its final flush (a full disk,
// a file size limit) for success and would replace the old file with a
// truncated one.
FileResult writeAtomically(const QString &path, const QByteArray &data)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return FileResult::failure(QStringLiteral("Cannot create the folder %1").arg(folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileResult::failure(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return FileResult::failure(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    }
    if (!file.commit())
        return FileResult::failure(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return FileResult::success();
}

} // namespace

ArchiveResult<QByteArray> KPProjectFile::encode(const KPProject &project)
{
    return KeyedArchiver::archive(KPProjectArchiving::encode(project));
}

FileResult KPProjectFile::write(const KPProject &project, const QString &path)
{
    const ArchiveResult<QByteArray> bytes = encode(project);
    if (!bytes)
        return FileResult::failure(bytes.error());
    return writeAtomically(path, *bytes);
}

KPProjectFile::ReadResult KPProjectFile::decode(const QByteArray &data, const ReadOptions &options)
{
    ReadResult result;
    KPProjectArchiving::DecodeResult decoded;
    const ArchiveResult<ArchiveValue> keyed = KeyedUnarchiver::unarchive(data);
    if (keyed) {
        decoded = KPProjectArchiving::decodeKeyed(*keyed, options);
    } else {
        const ArchiveResult<ArchiveValue> unkeyed = TypedStreamUnarchiver::unarchive(data);
        if (!unkeyed) {
            // Say what went wrong with the format the data looks like.
            result.error =
                TypedStreamUnarchiver::looksLikeTypedStream(data) ? unkeyed.error() : keyed.error();
            return result;
        }
        result.format = ReadResult::Format::Unkeyed;
        decoded = KPProjectArchiving::decodeUnkeyed(*unkeyed, options);
    }
    if (!decoded.project) {
        result.error = decoded.error;
        return result;
    }
    result.project = std::move(decoded.project);
    result.repairs = decoded.repairs;
    return result;
}

KPProjectFile::ReadResult KPProjectFile::read(const QString &path, const ReadOptions &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.error = file.errorString();
        return result;
    }
    if (file.size() > kMaxFileSize) {
        ReadResult result;
        result.error = QStringLiteral("the file is too large to be a project");
        return result;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ReadResult result;
        result.error = file.errorString();
        return result;
    }
    ReadResult result = decode(data, options);
    if (!result.ok())
        qCInfo(lcProjectFile) << "unreadable project file" << path << result.error;
    for (const QString &repair : std::as_const(result.repairs))
        qCInfo(lcProjectFile) << path << "repaired:" << repair;
    return result;
}

bool KPProjectFile::passwordAccepted(const KPProject &project, const QString &typed)
{
    const QString password = project.projectPassword();
    return password.isEmpty() || (!typed.isEmpty() && typed == password);
}
