/*
 * Runs the startup steps on the preferences and the library in a fixed order and reports what
 * happened. Currency and time defaults are ensured before the first-launch check. Only a first
 * launch creates preferences and may import old ones. The library is loaded knowing whether it is
 * the first launch. Next-launch choices and the date format come last, and then the preferences
 * are synchronised.
 */
#include "model/kpstartup.h"

#include "platform/preferences.h"

#include <QLocale>

KPStartup::Outcome KPStartup::run(Preferences &prefs, const KPEnvironment &env,
                                  const KPIconProvider *icons, const QString &systemCurrencySymbol,
                                  KPDefaults::RandomSource random)
{
    Outcome outcome;

    KPDefaults::ensureCurrencyDefaults(prefs, systemCurrencySymbol);
    KPDefaults::ensureTimeFormat(prefs);

    outcome.firstTimeLaunch = !prefs.boolForKey(QStringLiteral("KPFirstLaunchDone"));
    if (outcome.firstTimeLaunch) {
        KPDefaults::createPrefs(prefs, env, std::move(random));
        if (const auto old = KPDefaults::readOldPreferences(env.oldPreferencesPath())) {
            KPDefaults::importOldKeplanPrefs(prefs, *old);
            outcome.migrated = true;
        }
    }
    outcome.library = KPRessourcesLibrary::load(env.libraryPath(), env.oldLibraryPath(),
                                                outcome.firstTimeLaunch, icons);

    KPDefaults::applyNextLaunchChoices(prefs);
    KPDefaults::ensureDateFormat(prefs);
    prefs.synchronize();
    return outcome;
}

QString KPStartup::systemCurrencySymbol()
{
    return QLocale::system().currencySymbol(QLocale::CurrencySymbol);
}
