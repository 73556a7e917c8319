/*
 * Appends "." and the extension to a path unless it already ends so, ignoring case; empty input
 * returns the path unchanged.
 */
#include "platform/kpfilenames.h"

QString KPFileNames::withExtension(const QString &path, const QString &extension)
{
    if (path.isEmpty() || extension.isEmpty())
        return path;
    const QString suffix = QLatin1Char('.') + extension;
    if (path.endsWith(suffix, Qt::CaseInsensitive))
        return path;
    return path + suffix;
}
