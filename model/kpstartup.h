#pragma once

#include "model/kpdefaults.h"
#include "model/kpenvironment.h"
#include "model/kpressourceslibrary.h"

class KPIconProvider;
class Preferences;

// The settings side of start-up, in its order: currency and hour-format
// defaults, the first-launch set-up with the migration of the previous
// generation's preferences, the resources library, the next-launch choices
// and the date format. The controller runs it and then prepares the windows.
class KPStartup
{
public:
    struct Outcome
    {
        // The first-launch set-up ran during this start.
        bool firstTimeLaunch = false;
        // The previous generation's preferences were migrated.
        bool migrated = false;
        KPRessourcesLibrary::StartupLibrary library;
    };

    static Outcome run(Preferences &prefs, const KPEnvironment &env, const KPIconProvider *icons,
                       const QString &systemCurrencySymbol, KPDefaults::RandomSource random = {});

    // The system's currency symbol, for ensureCurrencyDefaults.
    static QString systemCurrencySymbol();
};
