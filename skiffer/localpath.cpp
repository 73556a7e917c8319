/*
 * Resolves a leading tilde to a home folder through the user database, then applies Qt's path
 * cleaning to the result.
 */
#include "skiffer/localpath.h"

#include <QDir>

#include <pwd.h>

QString standardizedLocalPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    QString expanded = path;
    if (path.startsWith(u'~')) {
        const qsizetype slash = path.indexOf(u'/');
        // For "~bob/docs" slash is 4, giving "bob"; a bare "~" or "~/..." gives empty, meaning the
        // current user.
        const QString name = path.mid(1, slash < 0 ? -1 : slash - 1);
        QString home;
        if (name.isEmpty()) {
            home = QDir::homePath();
        } else if (const passwd *entry = ::getpwnam(name.toLocal8Bit().constData())) {
            home = QString::fromLocal8Bit(entry->pw_dir);
        }
        // An unknown "~name" stays as written, like a shell leaves it.
        if (!home.isEmpty())
            expanded = home + (slash < 0 ? QString() : path.mid(slash));
    }
    return QDir::cleanPath(expanded);
}
