#pragma once

#include "platform/calendardate.h"
#include "platform/valuetypes.h"

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The per-user defaults store: a property-list file in the config folder
// (mode 0600), read and written through QSettings. Values are strings,
// numbers, booleans, dates (QDateTime), arrays (QVariantList), dictionaries
// (QVariantMap) and binary data (QByteArray).
//
// The application uses one store (see KPController); tests make their own on
// a private folder with the path constructor.
class Preferences
{
public:
    // The user's store: "<config folder>/com.corvane.KeplanProject.plist".
    Preferences();
    // A store kept in the given file (tests, tools).
    explicit Preferences(const QString &filePath);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    static QString defaultFilePath();
    QString filePath() const;

    bool contains(const QString &key) const;
    QVariant objectForKey(const QString &key) const;
    void setObject(const QString &key, const QVariant &value);
    void removeObject(const QString &key);

    // Typed getters; a missing or unconvertible value reads false / 0 / empty.
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);

    // Colours are arrays of four numbers: red, green, blue, alpha (0.0 to 1.0).
    std::optional<KPColor> colorForKey(const QString &key) const;
    void setColor(const QString &key, const KPColor &color);
    static QVariantList colorToArray(const KPColor &color);
    static std::optional<KPColor> colorFromArray(const QVariantList &array);

    // Arrays of dates (closed-day lists), seen in the given zone.
    QList<CalendarDate> dateArrayForKey(const QString &key,
                                        const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    void setDateArray(const QString &key, const QList<CalendarDate> &dates);

    // Writes pending changes to disk; false when the file could not be written.
    bool synchronize();

    // Every key with its value, for tests and the migration.
    QVariantMap dictionaryRepresentation() const;

private:
    std::unique_ptr<QSettings> m_settings;
};
