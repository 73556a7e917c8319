/*
 * Converts the platform's archived value encodings to and from Qt types: geometry as brace text,
 * colour components as space-separated ASCII, zone names and zoneinfo images, reference-date
 * intervals, and length-prefixed font-name bytes. Writers and readers come in pairs that mirror
 * each other's format. The readers take loose or damaged input by returning an empty or default
 * result instead of reporting an error. The last part turns font and paragraph-style objects into
 * text attributes, reading either their keyed fields or their sequential typed groups.
 */
#include "platform/archiveformats.h"

#include "platform/typedstreamtypes.h"

#include <QFile>
#include <QLocale>
#include <QtEndian>

#include <cmath>

namespace {

// Zero of either sign prints as "0". Any other value uses the fewest digits that parse back to the
// same double, so 10.5 gives "10.5" and 3.0 gives "3".
QString number(double value)
{
    // Shortest text that reads back to the same double; "%g"-like otherwise
    // (no trailing ".0", exponent for large values).
    if (value == 0.0)
        return QStringLiteral("0"); // also -0
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Nests the origin pair and the size pair. QRectF(0, -0.0, 10.5, 3) gives "{{0, 0}, {10.5, 3}}",
// because number() turns the negative zero into "0".
QString archiveRectString(const QRectF &rect)
{
    return u"{{" + number(rect.x()) + u", " + number(rect.y()) + u"}, {" + number(rect.width()) +
           u", " + number(rect.height()) + u"}}";
}

QString archivePointString(const QPointF &point)
{
    return u'{' + number(point.x()) + u", " + number(point.y()) + u'}';
}

QString archiveSizeString(const QSizeF &size)
{
    return u'{' + number(size.width()) + u", " + number(size.height()) + u'}';
}

// Scans left to right and skips any character that can't open a number, so braces, commas, letters
// and spaces between numbers are ignored. It stops once `max` numbers are collected and leaves the
// rest of the text unread.
QList<double> archiveScanNumbers(QStringView text, int max)
{
    QList<double> numbers;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && numbers.size() < max) {
        const QChar c = text[i];
        // A sign or dot opens a number only when a digit or dot follows it. So "-.5" is read as
        // -0.5, while a lone "-" or "+" is skipped.
        const bool starts = c.isDigit() || ((c == u'-' || c == u'+' || c == u'.') && i + 1 < n &&
                                            (text[i + 1].isDigit() || text[i + 1] == u'.'));
        if (!starts) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n) {
            const QChar d = text[j];
            // Digits and dots are taken greedily, so "1.2.3" becomes one token. An e counts only
            // when a digit, or a sign and then a digit, follows it; in "2em" the e ends the number
            // and 2 is read.
            if (d.isDigit() || d == u'.')
                ++j;
            else if ((d == u'e' || d == u'E') && j + 1 < n &&
                     (text[j + 1].isDigit() || ((text[j + 1] == u'-' || text[j + 1] == u'+') &&
                                                j + 2 < n && text[j + 2].isDigit())))
                j += 2;
            else
                break;
        }
        bool ok = false;
        const double v = text.sliced(i, j - i).toDouble(&ok);
        // A token that does not parse, such as "1.2.3", still adds 0.0. This keeps the positions
        // of the numbers after it.
        numbers.append(ok ? v : 0.0);
        i = j;
    }
    return numbers;
}

// Each component is rounded to single precision before printing, so 0.1 is written as
// "0.1000000015"; ten significant digits are enough for a float to read back unchanged. Zero of
// either sign is written as "0", and the result always ends in a NUL byte.
QByteArray archiveColorComponents(const QList<double> &components)
{
    QByteArray text;
    for (double c : components) {
        if (!text.isEmpty())
            text += ' ';
        const float f = float(c);
        if (f == 0.0f)
            text += '0';
        else
            text += QByteArray::number(double(f), 'g', 10);
    }
    text += '\0';
    return text;
}

// Reads only up to the first NUL and splits on spaces alone, skipping runs of them. It returns an
// empty list when any token fails to parse or a ninth token appears, so empty text and bad text
// both come back empty.
QList<double> archiveParseColorComponents(QByteArrayView text)
{
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text = text.first(nul);
    QList<double> components;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text[j] != ' ')
            ++j;
        bool ok = false;
        const double v = text.sliced(i, j - i).toByteArray().toDouble(&ok);
        if (!ok || components.size() >= 8)
            return {};
        components.append(v);
        i = j;
    }
    return components;
}

// An id the system knows comes first. GMT and UTC map to UTC when the system lacks those ids.
// Anything else, including an empty name, falls back to the system zone rather than failing.
QTimeZone archiveTimeZone(const QString &name)
{
    if (name.isEmpty())
        return QTimeZone::systemTimeZone();
    const QByteArray id = name.toUtf8();
    if (QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
    if (name == u"GMT" || name == u"UTC")
        return QTimeZone::utc();
    return QTimeZone::systemTimeZone();
}

QString archiveTimeZoneName(const QTimeZone &zone)
{
    // An invalid zone is named as the system zone, which matches archiveTimeZone turning unknown
    // names into the system zone.
    if (!zone.isValid())
        return QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return QString::fromUtf8(zone.id());
}

QByteArray archiveTimeZoneData(const QTimeZone &zone)
{
    const QByteArray id = zone.id();
    // Zone ids are plain names ("Europe/Paris"); nothing that climbs out of
    // the zoneinfo folder.
    if (id.isEmpty() || id.startsWith('/') || id.contains(".."))
        return {};
    QFile file(QStringLiteral("/usr/share/zoneinfo/") + QString::fromUtf8(id));
    // A missing or unreadable file, or one over 1 MiB (1 << 20 bytes), gives empty data. So does
    // content that does not start with the TZif magic.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1 << 20)
        return {};
    const QByteArray data = file.readAll();
    return data.startsWith("TZif") ? data : QByteArray();
}

CalendarDate archiveDateFromInterval(double secs, const QTimeZone &zone)
{
    // Floor, not truncate: a second before the reference is -1, not 0. (An
    // epsilon nudge is not enough for intervals of many years.)
    constexpr qint64 kReferenceOffset = 978307200; // 2001-01-01 in Unix time
    // A non-finite value, or a magnitude above 1e14 seconds, gives a default CalendarDate; with
    // this bound, neither the cast to qint64 nor the added offset can overflow. For example, secs
    // = -0.5 floors to -1, giving Unix time 978307199.
    if (!std::isfinite(secs) || std::abs(secs) > 1e14)
        return {};
    return CalendarDate::fromSecsSinceEpoch(qint64(std::floor(secs)) + kReferenceOffset, zone);
}

// Layout: a 4-byte little-endian type 6, a 4-byte little-endian count of the bytes that follow,
// then the FF FE mark and each UTF-16 unit low byte first. For "Ab" the count is 6 and the total
// is 14 bytes.
QByteArray archiveFontNameBytes(const QString &name)
{
    QByteArray text;
    text.reserve(2 + name.size() * 2);
    text += '\xff';
    text += '\xfe';
    for (const QChar c : name) {
        text += char(c.unicode() & 0xff);
        text += char(c.unicode() >> 8);
    }
    QByteArray bytes(8, '\0');
    qToLittleEndian<qint32>(6, bytes.data());
    qToLittleEndian<qint32>(qint32(text.size()), bytes.data() + 4);
    return bytes + text;
}

QString archiveFontNameFromBytes(const QByteArray &bytes)
{
    QByteArrayView text = bytes;
    // The 8-byte header is used only when its length is non-negative and fits in the bytes after
    // it. Otherwise the whole array is read as text, so bare strings without a header still
    // decode.
    if (bytes.size() >= 8) {
        const qint32 length = qFromLittleEndian<qint32>(bytes.constData() + 4);
        if (length >= 0 && length <= bytes.size() - 8)
            text = QByteArrayView(bytes).sliced(8, length);
    }
    auto utf16 = [&](bool little) {
        QString s;
        // Starts after the two-byte mark and pairs bytes into UTF-16 units. A last odd byte is
        // dropped.
        for (qsizetype i = 2; i + 1 < text.size(); i += 2) {
            const uchar a = uchar(text[i]);
            const uchar b = uchar(text[i + 1]);
            s += QChar(char16_t(little ? (b << 8 | a) : (a << 8 | b)));
        }
        return s;
    };
    if (text.startsWith("\xff\xfe"))
        return utf16(true);
    if (text.startsWith("\xfe\xff"))
        return utf16(false);
    // Without a byte-order mark, the text is read as UTF-8 up to the first NUL, if there is one.
    const qsizetype nul = text.indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? text.first(nul) : text);
}

namespace {

// True only for a one-character code from this set. Codes such as "ii" or struct codes never
// match.
bool isIntegerCode(QByteArrayView type)
{
    return type.size() == 1 && QByteArrayView("cCsSiIlLqQ").contains(type[0]);
}

// If either NSName or NSSize is a field, only the fields are read and the groups are ignored.
KPFont fontFromObject(const ArchiveObject &font)
{
    KPFont result;
    if (font.hasField(u"NSName") || font.hasField(u"NSSize")) {
        result.family = font.field(u"NSName").toString();
        if (font.hasField(u"NSSize"))
            result.pointSize = font.field(u"NSSize").toDouble();
    } else {
        // In the sequential form, groups are scanned in order. The first Data or String value is
        // the name; Data is decoded by archiveFontNameFromBytes. The first value typed "f" or "d"
        // is the size. A group whose types don't split into one type per value is skipped whole.
        bool haveName = false;
        bool haveSize = false;
        for (const ArchiveGroup &group : font.groups()) {
            const auto types = splitTypedStreamTypes(group.types);
            if (!types || types->size() != group.values.size())
                continue;
            for (qsizetype i = 0; i < types->size(); ++i) {
                const ArchiveValue &v = group.values[i];
                const QByteArray &t = types->at(i);
                if (!haveName && v.type() == ArchiveValue::Type::Data) {
                    result.family = archiveFontNameFromBytes(v.toData());
                    haveName = true;
                } else if (!haveName && v.type() == ArchiveValue::Type::String) {
                    result.family = v.toString();
                    haveName = true;
                } else if (!haveSize && (t == "f" || t == "d")) {
                    result.pointSize = v.toDouble();
                    haveSize = true;
                }
            }
        }
    }
    // Interface fonts of the platform carry private names; any font will do.
    if (result.family.startsWith(u'.'))
        result.family.clear();
    return result;
}

KPTextAlignment alignmentFromObject(const ArchiveObject &style)
{
    // Starts as Natural, and any value outside 0 to 4 is set back to Natural at the end, so a bad
    // stored alignment never reaches the KPTextAlignment cast.
    qint64 value = int(KPTextAlignment::Natural);
    if (style.hasField(u"NSAlignment")) {
        value = style.field(u"NSAlignment").toInt();
    } else {
        // No sample of the sequential layout exists; the first integer is
        // taken as the alignment, as we write it.
        bool found = false;
        for (const ArchiveGroup &group : style.groups()) {
            const auto types = splitTypedStreamTypes(group.types);
            if (!types || types->size() != group.values.size())
                continue;
            // Only the first integer-coded value across all groups counts; `found` ends both
            // loops.
            for (qsizetype i = 0; i < types->size() && !found; ++i) {
                if (isIntegerCode(types->at(i))) {
                    value = group.values[i].toInt();
                    found = true;
                }
            }
            if (found)
                break;
        }
    }
    if (value < 0 || value > 4)
        value = int(KPTextAlignment::Natural);
    return KPTextAlignment(value);
}

} // namespace

// Returns nullopt for a non-dictionary or one with neither key. A key whose value is not an object
// inheriting the expected class leaves that attribute at its default instead of failing. Keys
// match only when they are stored as strings.
std::optional<KPTextAttributes> archiveTextAttributesFromDictionary(const ArchiveObject &dictionary)
{
    if (!dictionary.isDictionary())
        return std::nullopt;
    const bool hasFont = dictionary.contains(u"NSFont");
    const bool hasStyle = dictionary.contains(u"NSParagraphStyle");
    if (!hasFont && !hasStyle)
        return std::nullopt;
    KPTextAttributes attributes;
    if (const ArchiveObjectPtr font = dictionary.value(u"NSFont").object();
        font && font->inherits(u"NSFont"))
        attributes.font = fontFromObject(*font);
    if (const ArchiveObjectPtr style = dictionary.value(u"NSParagraphStyle").object();
        style && style->inherits(u"NSParagraphStyle"))
        attributes.alignment = alignmentFromObject(*style);
    return attributes;
}

bool archiveIsPlainTextAttributes(const ArchiveObject &dictionary)
{
    // An empty dictionary is not plain. Each key must be NSFont or NSParagraphStyle holding a
    // custom-kind object of that class; any other key, or a null, array or dictionary value,
    // returns false at once.
    if (!dictionary.isDictionary() || dictionary.entries().isEmpty())
        return false;
    for (const auto &[key, value] : dictionary.entries()) {
        const QString k = key.toString();
        const ArchiveObjectPtr object = value.object();
        if (k == u"NSFont") {
            if (!object || !object->isCustom() || !object->inherits(u"NSFont"))
                return false;
        } else if (k == u"NSParagraphStyle") {
            if (!object || !object->isCustom() || !object->inherits(u"NSParagraphStyle"))
                return false;
        } else {
            return false;
        }
    }
    return true;
}
