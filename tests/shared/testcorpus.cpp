/*
 * Resolves corpus paths. root prefers the KP_CORPUS_DIR environment variable, read on every call,
 * over the folder fixed at build time through KP_SHARED_DIR. path, exists, files and
 * missingMessage all build on root.
 */
#include "testcorpus.h"

#include <QDir>
#include <QFileInfo>

namespace TestCorpus {

QString root()
{
    const QString overridden = qEnvironmentVariable("KP_CORPUS_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return QDir::cleanPath(QStringLiteral(KP_SHARED_DIR "/corpus"));
}

QString path(const QString &relative)
{
    // An empty relative path means the root itself.
    return relative.isEmpty() ? root() : root() + u'/' + relative;
}

bool exists(const QString &relative)
{
    return QFileInfo::exists(path(relative));
}

QStringList files(const QString &folder, const QStringList &patterns)
{
    const QDir dir(path(folder));
    QStringList list;
    for (const QString &name : dir.entryList(patterns, QDir::Files, QDir::Name))
        list.append(dir.filePath(name));
    return list;
}

QByteArray missingMessage(const QString &relative)
{
    return QStringLiteral("the corpus folder %1 is not here (KP_CORPUS_DIR or ../shared/corpus)")
        .arg(path(relative))
        .toUtf8();
}

} // namespace TestCorpus
