#pragma once

#include <QString>

#include <functional>
#include <optional>

class KPCalendar;
class KPContactsDatabase;
class KPCurrencyFormatter;
class KPIconProvider;
class KPRessourcesTree;
class Preferences;

// What the inspector's pages use from around them. The controller fills it
// once; tests fill it with their own calendar, preferences and catchers.
struct KPInspectorContext
{
    Preferences *prefs = nullptr;
    // Working days of the durations.
    KPCalendar *calendar = nullptr;
    // The resources library, ticked on the project page.
    KPRessourcesTree *library = nullptr;
    const KPIconProvider *icons = nullptr;
    // Copied (with the project's symbol) into the cost fields.
    const KPCurrencyFormatter *formatter = nullptr;
    // May be null: every resource then shows the empty contact box.
    KPContactsDatabase *contacts = nullptr;

    // A failed check: the alert titled "Alert" with its message and "OK".
    std::function<void(const QString &message)> alert;
    // The password sheet for a project; nullopt when it was cancelled.
    using PasswordDone = std::function<void(std::optional<QString>)>;
    std::function<void(const QString &projectName, PasswordDone done)> askPassword;
    // A valid WebDAV publishing account exists.
    std::function<bool()> webDavAccountValid;

    // "user default date format".
    QString dateFormat() const;
    // "daily event info".
    bool dailyEventInfo() const;
};
