#pragma once

#include <QString>

// The folders start-up and quit work with. The application takes them from
// the system; tests point them at private folders.
struct KPEnvironment
{
    // Preferences folder: the resources library and the previous
    // generation's files live here ("~/Library/Preferences").
    QString configFolder;
    // The default "projects path".
    QString documentsFolder;
    // The application's own resources (the web page template).
    QString resourcesFolder;

    static KPEnvironment system();

    QString libraryPath() const;
    QString oldLibraryPath() const;
    QString oldPreferencesPath() const;
};
