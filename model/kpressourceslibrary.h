#pragma once

#include "model/kpressourcestree.h"
#include "platform/fileservices.h"
#include "platform/kpresult.h"

#include <QByteArray>
#include <QString>

class KPIconProvider;

// The resources library file: an unkeyed (sequential) archive whose one root
// object is the library's KPRessourcesTree.
namespace KPRessourcesLibrary {

KPResult<QByteArray> encode(const KPRessourcesTree &tree);
KPResult<KPRessourcesTree> decode(const QByteArray &bytes);

struct ReadResult
{
    enum class Status
    {
        Loaded,
        Missing,
        Unreadable
    };
    Status status = Status::Missing;
    KPRessourcesTree tree; // the library read; an empty " " tree otherwise
    QString error;         // why an existing file could not be read
    QString keptAsidePath; // where an unreadable file was moved
};

// Reads the library at path. A missing file is Missing. A file that exists
// but cannot be read is Unreadable and, with moveAside, renamed to
// "<path>.unreadable-<date>" before anything can overwrite it (logged).
ReadResult read(const QString &path, bool moveAside = true);

// Writes the library atomically: the old file stays whole when writing fails.
KPResult<void> write(const KPRessourcesTree &tree, const QString &path);

// The four resources of a new account's library, sorted, in a tree named " ".
KPRessourcesTree firstLaunchLibrary(const KPIconProvider *icons);

// The library at start-up. Later starts read `path` (an empty " " tree when
// it cannot be had). The first start also falls back to the previous
// generation's library at `oldPath` when `path` is missing or unreadable and
// the old one holds at least one resource, and else to firstLaunchLibrary.
// Icons missing from the records are restored from "iconFile".
struct StartupLibrary
{
    KPRessourcesTree tree;
    ReadResult::Status status = ReadResult::Status::Missing; // of `path`
    QString keptAsidePath;
    bool fromOldGeneration = false;
    bool sampleResources = false;
};
StartupLibrary load(const QString &path, const QString &oldPath, bool firstLaunch,
                    const KPIconProvider *icons);

} // namespace KPRessourcesLibrary
