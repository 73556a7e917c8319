#pragma once

#include "model/kpenvironment.h"

#include <QCoreApplication>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

class Preferences;

// The preference defaults and the settings-side steps of start-up: the
// first-launch set-up, the migration of the previous generation's settings,
// the style lists and their merge with a project's, and the values that must
// exist at every start. Pure functions over a preferences store.
class KPDefaults
{
    Q_DECLARE_TR_FUNCTIONS(KPController)

public:
    // Signed 16-bit pseudo-random numbers, for style ids.
    using RandomSource = std::function<int()>;
    static RandomSource systemRandom();

    // Writes every default of the key table, "KPFirstLaunchDone" last, and
    // flushes the store. No random source: the system's.
    static void createPrefs(Preferences &prefs, const KPEnvironment &env, RandomSource random = {});

    // The previous generation's preferences (a property-list dictionary);
    // nullopt when the file is missing or not such a dictionary.
    static std::optional<QVariantMap> readOldPreferences(const QString &path);
    // Copies the migrated keys of the old dictionary over the defaults. A
    // value whose kind does not fit its key is skipped; "projects path" is
    // taken only when it names an existing folder.
    static void importOldKeplanPrefs(Preferences &prefs, const QVariantMap &old);

    // Steps of every start. The currency settings when absent (the system's
    // symbol, "$" when it has none), then a flush.
    static void ensureCurrencyDefaults(Preferences &prefs, const QString &systemCurrencySymbol);
    // "time format" 1 (24-hour labels) when absent.
    static void ensureTimeFormat(Preferences &prefs);
    // "use globalProject on next launch", when present, into "global project".
    static void applyNextLaunchChoices(Preferences &prefs);
    // "user default date format" rebuilt when absent.
    static void ensureDateFormat(Preferences &prefs);

    // The date format for a new account, from the current language.
    static QString defaultDateFormat();

    // The six action styles and thirteen link styles, each with an id unique
    // within its list.
    static QVariantList defaultActionStyles(const RandomSource &random);
    static QVariantList defaultLinkStyles(const RandomSource &random);
    // abs(signed 16-bit) + 30, drawn again while the list already uses it:
    // 30..32797, never 0 (the plain default look).
    static int drawStyleId(const QVariantList &styles, const RandomSource &random);

    // The user's list followed by the project's records whose "id" it lacks.
    static QVariantList mergeStyleLists(const QVariantList &user, const QVariantList &project);
    // Merges a project's two style lists into "actions Styles" and "links
    // Styles". False when the project carries no styles (nothing written);
    // true when the lists were written back (the caller re-applies the
    // preferences).
    static bool mergeStylesForProject(Preferences &prefs, const QVariantList &projectActionStyles,
                                      const QVariantList &projectLinkStyles);
    // The same for a project's "styles" value: a list of the two lists.
    static bool mergeStylesForProject(Preferences &prefs, const QVariantList &projectStyles);

    // The working-week mask, Sunday first. Anything but seven numbers, or a
    // week without any working day, reads as Monday to Friday.
    static std::array<bool, 7> activeDays(const Preferences &prefs);
};
