/*
 * Reads and writes project files. Writing turns the project into the archiving layer's object
 * graph, has the keyed archiver make bytes of it, and hands those to an atomic file write. Reading
 * tries the keyed unarchiver first and falls back to the typed-stream one, then gives the graph to
 * the matching project decoder; `read` adds size and I/O checks and logs failures and repairs.
 */
#include "model/kpprojectfile.h"

#include "model/kpproject.h"
#include "platform/fileservices.h"
#include "platform/keyedarchiver.h"
#include "platform/keyedunarchiver.h"
#include "platform/typedstreamunarchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcProjectFile, "keplan.projectfile")

} // namespace

KPResult<QByteArray> KPProjectFile::encode(const KPProject &project)
{
    return KeyedArchiver::archive(KPProjectArchiving::encode(project));
}

KPResult<void> KPProjectFile::write(const KPProject &project, const QString &path)
{
    // An encoding failure returns before any file call, so the file at `path` is never touched.
    const KPResult<QByteArray> bytes = encode(project);
    if (!bytes)
        return KPResult<void>::failure(bytes.error());
    return FileServices::writeFileAtomically(path, *bytes);
}

KPProjectFile::ReadResult KPProjectFile::decode(const QByteArray &data, const ReadOptions &options)
{
    ReadResult result;
    KPProjectArchiving::DecodeResult decoded;
    // `format` keeps its default of Keyed unless the fallback below succeeds.
    const KPResult<ArchiveValue> keyed = KeyedUnarchiver::unarchive(data);
    if (keyed) {
        decoded = KPProjectArchiving::decodeKeyed(*keyed, options);
    } else {
        const KPResult<ArchiveValue> unkeyed = TypedStreamUnarchiver::unarchive(data);
        // When both readers refuse, the error comes from the typed-stream reader if the data looks
        // like a typed stream, else from the keyed reader, so the message matches the format the
        // file most likely is.
        if (!unkeyed) {
            // Say what went wrong with the format the data looks like.
            result.error =
                TypedStreamUnarchiver::looksLikeTypedStream(data) ? unkeyed.error() : keyed.error();
            return result;
        }
        result.format = ReadResult::Format::Unkeyed;
        decoded = KPProjectArchiving::decodeUnkeyed(*unkeyed, options);
    }
    // The data unarchived but the graph is not a sound project; the decoder's reason is passed on
    // and `format` still tells which reader got that far.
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
    // Checked before `readAll`, so a file over kMaxFileSize (1 GiB) is never loaded into memory.
    if (file.size() > kMaxFileSize) {
        ReadResult result;
        result.error = QStringLiteral("the file is too large to be a project");
        return result;
    }
    const QByteArray data = file.readAll();
    // `readAll` can return partial data on a read error, so the device error is checked before
    // decoding.
    if (file.error() != QFileDevice::NoError) {
        ReadResult result;
        result.error = file.errorString();
        return result;
    }
    ReadResult result = decode(data, options);
    if (!result.ok())
        qCInfo(lcProjectFile) << "unreadable project file" << path << result.error;
    // Repairs are only copied on success, so a failed read logs just the one failure line.
    for (const QString &repair : std::as_const(result.repairs))
        qCInfo(lcProjectFile) << path << "repaired:" << repair;
    return result;
}

bool KPProjectFile::passwordAccepted(const KPProject &project, const QString &typed)
{
    const QString password = project.projectPassword();
    // With password "abc": typed "abc" opens, "" and "ab" do not; with no password any text, even
    // "", opens.
    return password.isEmpty() || (!typed.isEmpty() && typed == password);
}
