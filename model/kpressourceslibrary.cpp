/*
 * Reads, writes and seeds the resources library file. Bytes go through the typed-stream archiver
 * and one resource encoder or decoder per file. read wraps decode with file checks and can move an
 * unreadable file aside. load chooses at start-up between the current file, the old generation's
 * file on a first launch, and a built-in sample, then restores icons on whichever tree it ends
 * with.
 */
#include "model/kpressourceslibrary.h"

#include "model/kpressourcearchiving.h"
#include "model/kpressourceicons.h"
#include "platform/typedstreamarchiver.h"
#include "platform/typedstreamunarchiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace KPRessourcesLibrary {

namespace {

// A library is a few hundred records; a file far larger is not one of ours.
constexpr qint64 kMaxFileSize = 256 * 1024 * 1024;

} // namespace

KPResult<QByteArray> encode(const KPRessourcesTree &tree)
{
    // One encoder for the whole tree, so a record reached twice is archived as one object.
    KPRessourceEncoder encoder;
    return TypedStreamArchiver::archive(encoder.encodeTree(tree));
}

KPResult<KPRessourcesTree> decode(const QByteArray &bytes)
{
    const KPResult<ArchiveValue> root = TypedStreamUnarchiver::unarchive(bytes);
    // Archive errors pass through as they are; a valid archive whose root is not a resources tree
    // gets its own message.
    if (!root)
        return KPResult<KPRessourcesTree>::failure(root.error());
    KPRessourceDecoder decoder;
    std::optional<KPRessourcesTree> tree = decoder.decodeTree(*root);
    if (!tree)
        return KPResult<KPRessourcesTree>::failure(
            QStringLiteral("the archive holds no resources tree"));
    return std::move(*tree);
}

ReadResult read(const QString &path, bool moveAside)
{
    ReadResult result;
    const QFileInfo info(path);
    // A dangling symlink does not exist for QFileInfo yet is not Missing: it goes on to fail
    // opening and is reported Unreadable.
    if (!info.exists() && !info.isSymLink()) {
        result.status = ReadResult::Status::Missing;
        return result;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
    } else if (file.size() > kMaxFileSize) {
        result.error = QStringLiteral("file too large");
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            result.error = file.errorString();
        } else {
            KPResult<KPRessourcesTree> decoded = decode(bytes);
            if (decoded) {
                result.status = ReadResult::Status::Loaded;
                result.tree = std::move(decoded).value();
                // Only a decoded tree returns early; every failing branch falls through to the
                // Unreadable handling below.
                return result;
            }
            result.error = decoded.error();
        }
    }
    file.close();

    result.status = ReadResult::Status::Unreadable;
    qWarning("Resources library %s cannot be read: %s", qPrintable(path), qPrintable(result.error));
    if (moveAside) {
        // A failed move is only logged; the result stays Unreadable with an empty keptAsidePath.
        if (const auto aside = FileServices::moveAside(path)) {
            result.keptAsidePath = *aside;
            qWarning("Unreadable resources library kept as %s", qPrintable(*aside));
        } else {
            qWarning("Unreadable resources library %s could not be kept aside", qPrintable(path));
        }
    }
    return result;
}

KPResult<void> write(const KPRessourcesTree &tree, const QString &path)
{
    const KPResult<QByteArray> bytes = encode(tree);
    if (!bytes)
        return KPResult<void>::failure(
            QStringLiteral("Cannot encode the resources library: %1").arg(bytes.error()));
    return FileServices::writeFileAtomically(path, *bytes);
}

KPRessourcesTree firstLaunchLibrary(const KPIconProvider *icons)
{
    QStringList names{QCoreApplication::translate("KPController", "Technical manager"),
                      QCoreApplication::translate("KPController", "Project manager"),
                      QCoreApplication::translate("KPController", "Marketing manager"),
                      QCoreApplication::translate("KPController", "Webmaster")};
    // Case-insensitive order of the translated names; in English: Marketing manager, Project
    // manager, Technical manager, Webmaster.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    KPRessourcesTree tree(QStringLiteral(" "));
    tree.setIconProvider(icons);
    for (const QString &name : names) {
        KPRessourceRecordPtr record = tree.createNewRessource();
        record->setName(name);
        // Each sample resource gets the new-resource icon index; when load builds this tree, its
        // restoreIcons call then sets the image from that index.
        record->setValue(QStringLiteral("iconFile"), KPRessourceIcons::newRessourceIndex);
        tree.rootChilds().append(record);
    }
    return tree;
}

StartupLibrary load(const QString &path, const QString &oldPath, bool firstLaunch,
                    const KPIconProvider *icons)
{
    StartupLibrary library;
    ReadResult current = read(path);
    library.status = current.status;
    library.keptAsidePath = current.keptAsidePath;
    // status and keptAsidePath always describe `path`, even when the tree comes from elsewhere.
    if (current.status == ReadResult::Status::Loaded) {
        library.tree = std::move(current.tree);
    } else if (firstLaunch) {
        // The old file is read with moveAside false, so it stays where it is; one that loads but
        // has empty sons() falls back to the sample library.
        ReadResult old = read(oldPath, false);
        if (old.status == ReadResult::Status::Loaded && !old.tree.sons().isEmpty()) {
            library.tree = std::move(old.tree);
            library.fromOldGeneration = true;
            // The old generation's pictures are not ours: draw every icon anew.
            KPRessourceIcons::restoreIcons(library.tree.ressourcesTree(), icons, true);
        } else {
            library.tree = firstLaunchLibrary(icons);
            library.sampleResources = true;
        }
    }
    library.tree.setIconProvider(icons);
    KPRessourceIcons::restoreIcons(library.tree.ressourcesTree(), icons);
    return library;
}

} // namespace KPRessourcesLibrary
