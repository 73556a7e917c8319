#pragma once

#include "model/kpprojectarchiving.h"
#include "platform/fileservices.h"
#include "platform/kpresult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class KPProject;

// The project file (".kpp"): a keyed archive of the project graph. Older
// files are unkeyed (sequential) archives and are still read.
namespace KPProjectFile {

inline constexpr char16_t kExtension[] = u"kpp";

// The file's bytes: a binary property list with the keyed archive.
KPResult<QByteArray> encode(const KPProject &project);

// Writes the project to `path` atomically: when anything fails, the file
// that was there stays as it was and the result says why.
KPResult<void> write(const KPProject &project, const QString &path);

using ReadOptions = KPProjectArchiving::DecodeOptions;

struct ReadResult
{
    enum class Format
    {
        Keyed,
        Unkeyed
    };

    std::unique_ptr<KPProject> project; // null: the file is unreadable
    QString error;                      // why, worded for a message or the log
    Format format = Format::Keyed;
    QStringList repairs; // benign gaps repaired while reading (for the log)

    bool ok() const { return project != nullptr; }
};

// Reads a project: the keyed reader first; when it refuses the data, the
// unkeyed reader. A file that neither reads, or whose graph is not a sound
// project, gives no project. The project read is unmodified, `current` is
// -1 and it has no file path of its own (the opener gives it one).
ReadResult decode(const QByteArray &data, const ReadOptions &options = {});
ReadResult read(const QString &path, const ReadOptions &options = {});

// Whether the typed text opens a project: any text when it has no password,
// else exactly its password. An empty entry never matches a password.
bool passwordAccepted(const KPProject &project, const QString &typed);

// Files larger than this are refused before reading.
inline constexpr qint64 kMaxFileSize = qint64(1) << 30;

} // namespace KPProjectFile
