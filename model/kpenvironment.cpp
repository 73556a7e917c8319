/*
 * Builds the folder layout the program reads and writes: a config folder kept without a trailing
 * slash, the documents folder and a resources folder; the path getters append fixed file names to
 * the config folder.
 */
#include "model/kpenvironment.h"

#include "platform/fileservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

KPEnvironment KPEnvironment::system()
{
    KPEnvironment env;
    env.configFolder = FileServices::expandPath(QStringLiteral("~/Library/Preferences/"));
    // Trailing slashes are stripped, keeping a lone "/", so the getters that add "/" produce a
    // single separator.
    while (env.configFolder.size() > 1 && env.configFolder.endsWith(u'/'))
        env.configFolder.chop(1);
    env.documentsFolder = FileServices::documentsFolder();
    // Installed: <prefix>/bin and <prefix>/share/keplan-project; in a build
    // tree the resources sit beside the program.
    const QString program =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString installed = QDir::cleanPath(program + QStringLiteral("/../share/keplan-project"));
    // The installed share folder is used when it exists; otherwise the resources folder beside the
    // program is taken, whether or not it exists. Without an application instance, the current
    // folder takes the program folder's place.
    env.resourcesFolder = QFileInfo(installed).isDir()
                              ? installed
                              : QDir::cleanPath(program + QStringLiteral("/resources"));
    return env;
}

QString KPEnvironment::libraryPath() const
{
    return configFolder + QStringLiteral("/com.corvane.KeplanProject.Resources.kpr");
}

QString KPEnvironment::oldLibraryPath() const
{
    return configFolder + QStringLiteral("/com.corvan.KeplanProject.Resources.kpr");
}

QString KPEnvironment::oldPreferencesPath() const
{
    return configFolder + QStringLiteral("/com.corvan.KeplanProject2.plist");
}
