/*
 * Keeps a capped, most-recent-first list of project file paths in a preference store. Nothing is
 * cached in the object: paths() reads the stored value on every call and store() writes the whole
 * list back and synchronises it. As a result, add and remove are each a read, edit and write
 * through these two methods.
 */
#include "platform/kprecentfiles.h"

#include "platform/preferences.h"

#include <QFileInfo>

namespace {

QString key()
{
    return QStringLiteral("KPRecentDocuments");
}

QString absolute(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

KPRecentFiles::KPRecentFiles(Preferences *prefs)
    : m_prefs(prefs)
{
}

QStringList KPRecentFiles::paths() const
{
    // A one-entry list may come back from the store as a plain string.
    const QVariant stored = m_prefs->objectForKey(key());
    // A stored single string becomes a one-entry list; any other type goes through toStringList.
    const QStringList entries = stored.metaType().id() == QMetaType::QString
                                    ? QStringList{stored.toString()}
                                    : stored.toStringList();
    QStringList list;
    for (const QString &path : entries) {
        // Empty entries are dropped, and each duplicate keeps only its first, most recent
        // position.
        if (!path.isEmpty() && !list.contains(path))
            list.append(path);
    }
    return list;
}

QStringList KPRecentFiles::existingPaths() const
{
    QStringList list = paths();
    list.removeIf([](const QString &path) { return !QFileInfo::exists(path); });
    return list;
}

void KPRecentFiles::add(const QString &path)
{
    if (path.isEmpty())
        return;
    // Entries are stored absolute, so a file added again by a relative path replaces its older
    // entry instead of appearing twice.
    const QString entry = absolute(path);
    QStringList list = paths();
    list.removeAll(entry);
    list.prepend(entry);
    while (list.size() > kMaxEntries)
        list.removeLast();
    store(list);
}

void KPRecentFiles::remove(const QString &path)
{
    QStringList list = paths();
    // Both the path as given and its absolute form are removed; the store is written only when
    // something was removed.
    if (list.removeAll(path) + list.removeAll(absolute(path)) > 0)
        store(list);
}

void KPRecentFiles::clear()
{
    store({});
}

void KPRecentFiles::store(const QStringList &paths)
{
    m_prefs->setObject(key(), QVariant(paths));
    m_prefs->synchronize();
}
