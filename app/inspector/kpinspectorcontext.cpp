/*
 * Reads the two inspector preferences, with fallbacks when no preferences object is set or the key
 * is empty: the "%m/%d/%Y" date format, and daily event info off.
 */
#include "app/inspector/kpinspectorcontext.h"

#include "platform/preferences.h"

QString KPInspectorContext::dateFormat() const
{
    const QString format =
        prefs ? prefs->stringForKey(QStringLiteral("user default date format")) : QString();
    return format.isEmpty() ? QStringLiteral("%m/%d/%Y") : format;
}

bool KPInspectorContext::dailyEventInfo() const
{
    return prefs && prefs->boolForKey(QStringLiteral("daily event info"));
}
