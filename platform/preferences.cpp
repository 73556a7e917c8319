/*
 * Keeps a per-user key-value store in a property-list file by registering a "plist" format with
 * QSettings, whose read and write callbacks convert between the settings map and a top-level
 * dictionary through PlistVariant. The constructor registers the format, opens the file and sets
 * aside a copy of a file it cannot parse. The typed getters all read through objectForKey and turn
 * missing or mismatched values into false, zero or empty. Changes reach disk through synchronize,
 * which also sets owner-only permissions, and the destructor calls it.
 */
#include "platform/preferences.h"

#include "platform/plistvariant.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Adds each top-level dictionary entry to the settings map. An empty file reads as success with no
// keys. Bytes that are not a property list, or whose root is not a dictionary, return false, which
// QSettings reports as FormatError.
bool readPlist(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.isEmpty())
        return true; // a new, empty store
    const auto value = PlistVariant::fromPlistData(bytes);
    if (!value || value->metaType().id() != QMetaType::QVariantMap)
        return false;
    const QVariantMap dict = value->toMap();
    for (auto it = dict.cbegin(); it != dict.cend(); ++it)
        map.insert(it.key(), it.value());
    return true;
}

// Always writes XML, whatever form the file had when read. Success needs the whole buffer written;
// a short write makes QSettings report an error.
bool writePlist(QIODevice &device, const QSettings::SettingsMap &map)
{
    QVariantMap dict;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        dict.insert(it.key(), it.value());
    const QByteArray xml = PlistVariant::toXmlPlist(dict);
    return device.write(xml) == xml.size();
}

// The function-local static registers the format once, on first use, and every store shares the
// returned id.
QSettings::Format plistFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("plist"), readPlist, writePlist);
    return format;
}

} // namespace

Preferences::Preferences()
    : Preferences(defaultFilePath())
{
}

Preferences::Preferences(const QString &filePath)
{
    // Creates the parent folder first so QSettings can create the file on its first sync.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    m_settings = std::make_unique<QSettings>(filePath, plistFormat());
    // The copy sits beside the original with a local-time suffix in the form yyyyMMdd-HHmmss.
    // QFile::copy does not overwrite, so a second failure within the same second cannot be kept.
    if (m_settings->status() == QSettings::FormatError) {
        // Keep the damaged file; the store starts empty and writes a new one.
        const QString aside =
            filePath + QStringLiteral(".unreadable-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (QFile::copy(filePath, aside))
            qWarning("Unreadable preferences kept as %s", qPrintable(aside));
        else
            qWarning("Unreadable preferences %s could not be kept aside", qPrintable(filePath));
    }
}

Preferences::~Preferences()
{
    // Writes pending changes, so values set without an explicit synchronize still reach the file.
    synchronize();
}

QString Preferences::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/com.corvane.KeplanProject.plist");
}

QString Preferences::filePath() const
{
    return m_settings->fileName();
}

bool Preferences::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QVariant Preferences::objectForKey(const QString &key) const
{
    return m_settings->value(key);
}

void Preferences::setObject(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void Preferences::removeObject(const QString &key)
{
    m_settings->remove(key);
}

bool Preferences::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // Strings are matched after trimming and lowering case: " YES " and "true" read true, "2"
    // reads true through toLongLong, and "no", "0" or text that is not a number read false.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"yes" || s == u"true" || s.toLongLong() != 0;
    }
    // Other types follow QVariant::toBool; a missing key is an invalid variant and reads false.
    return v.toBool();
}

qint64 Preferences::integerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // Doubles are truncated toward zero rather than rounded: 2.9 reads 2 and -2.9 reads -2.
    if (v.metaType().id() == QMetaType::Double)
        return qint64(v.toDouble());
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Values that do not convert, including a missing key, read 0.
    return ok ? n : 0;
}

double Preferences::doubleForKey(const QString &key) const
{
    bool ok = false;
    const double d = objectForKey(key).toDouble(&ok);
    return ok ? d : 0.0;
}

QString Preferences::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // Only strings and the listed number types become text; a bool, date, array or any other type
    // reads as an empty string.
    switch (v.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toString();
    default:
        return {};
    }
}

QVariantList Preferences::arrayForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // A QStringList is accepted too and comes back as a list of string variants.
    return v.metaType().id() == QMetaType::QVariantList ||
                   v.metaType().id() == QMetaType::QStringList
               ? v.toList()
               : QVariantList{};
}

QVariantMap Preferences::dictionaryForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.metaType().id() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

QByteArray Preferences::dataForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : QByteArray{};
}

void Preferences::setBool(const QString &key, bool value)
{
    setObject(key, value);
}

void Preferences::setInteger(const QString &key, qint64 value)
{
    setObject(key, value);
}

void Preferences::setDouble(const QString &key, double value)
{
    setObject(key, value);
}

void Preferences::setString(const QString &key, const QString &value)
{
    setObject(key, value);
}

QVariantList Preferences::colorToArray(const KPColor &color)
{
    return {color.red, color.green, color.blue, color.alpha};
}

std::optional<KPColor> Preferences::colorFromArray(const QVariantList &array)
{
    // Needs exactly four entries, each convertible to a double, in red, green, blue, alpha order;
    // any other shape gives nullopt. Values are not clamped to 0.0 to 1.0.
    if (array.size() != 4)
        return std::nullopt;
    double parts[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        parts[i] = array.at(i).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    return KPColor{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<KPColor> Preferences::colorForKey(const QString &key) const
{
    return colorFromArray(arrayForKey(key));
}

void Preferences::setColor(const QString &key, const KPColor &color)
{
    setObject(key, colorToArray(color));
}

QList<CalendarDate> Preferences::dateArrayForKey(const QString &key, const QTimeZone &zone) const
{
    QList<CalendarDate> dates;
    const QVariantList list = arrayForKey(key);
    dates.reserve(list.size());
    for (const QVariant &item : list) {
        // Non-date items and invalid dates are skipped, so the result can be shorter than the
        // stored array. Conversion goes through whole seconds since the epoch, so fractions of a
        // second are dropped.
        if (item.metaType().id() != QMetaType::QDateTime)
            continue;
        const QDateTime dt = item.toDateTime();
        if (dt.isValid())
            dates.append(CalendarDate::fromSecsSinceEpoch(dt.toSecsSinceEpoch(), zone));
    }
    return dates;
}

void Preferences::setDateArray(const QString &key, const QList<CalendarDate> &dates)
{
    QVariantList list;
    list.reserve(dates.size());
    for (const CalendarDate &date : dates)
        list.append(QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC));
    setObject(key, list);
}

bool Preferences::synchronize()
{
    m_settings->sync();
    const QString path = m_settings->fileName();
    // Permissions are set after every sync because the file only exists once something has been
    // written; a store never written has no file to change.
    if (QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // False whenever QSettings reports any status other than NoError after the sync.
    return m_settings->status() == QSettings::NoError;
}

QVariantMap Preferences::dictionaryRepresentation() const
{
    QVariantMap map;
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys)
        map.insert(key, m_settings->value(key));
    return map;
}
