/*
 * Finds, or on first use creates, the preferences entry for the imported link style. The styles
 * are a list of maps under one key: it is scanned by name, and rewritten whole when a style is
 * appended.
 */
#include "exchange/mspdilinkstyle.h"

#include "model/kpstylecolor.h"
#include "platform/preferences.h"

#include <QCoreApplication>

int MspdiLinkStyle::ensure(Preferences &prefs, const KPDefaults::RandomSource &random)
{
    const QString key = QStringLiteral("links Styles");
    const QString english = QString::fromLatin1(kName);
    const QString localized = QCoreApplication::translate("KPController", kName);
    QVariantList styles = prefs.arrayForKey(key);
    for (const QVariant &entry : styles) {
        const QVariantMap style = entry.toMap();
        const QString name = style.value(QStringLiteral("Name")).toString();
        // Both spellings: a style added under another language is still found.
        if (name == english || name == localized)
            return style.value(QStringLiteral("id")).toInt();
    }
    // The fresh id is drawn against the styles already in the list, through the given random
    // source.
    const int id = KPDefaults::drawStyleId(styles, random);
    QVariantMap style;
    // Saved under the translated name; the lookup above also accepts the English one, so switching
    // language does not add a second style.
    style.insert(QStringLiteral("Name"), localized);
    style.insert(QStringLiteral("id"), id);
    style.insert(QStringLiteral("color"), KPStyleColor::toData(KPColor{0.0, 0.0, 1.0, 1.0}));
    style.insert(QStringLiteral("style"), 0);
    style.insert(QStringLiteral("direction"), 2);
    style.insert(QStringLiteral("arrow"), 1);
    style.insert(QStringLiteral("thickness"), 0);
    styles.append(style);
    prefs.setObject(key, styles);
    prefs.synchronize();
    return id;
}
