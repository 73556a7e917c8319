/*
 * Turns vCard text into contacts in three steps. unfold joins continuation lines as raw bytes,
 * parseLine splits each logical line into name, parameters and value, and apply copies the
 * recognised properties into the contact being built. parse keeps at most one open card, between
 * BEGIN:VCARD and END:VCARD, and ignores lines outside one. Structured values are split at
 * unescaped semicolons before unescaping, so an escaped ';' stays inside its component. FN and N
 * are overwritten by later lines, emails accumulate, and the other fields keep their first value.
 */
#include "platform/kpvcard.h"

#include <QStringList>

#include <algorithm>

namespace {

// One content line: "[group.]NAME;PARAM=VALUE...:value".
struct ContentLine
{
    QString name;
    // Parameter names upper-case; values as written, unquoted. A bare
    // parameter (the 2.1 form "TEL;CELL:") is stored under "TYPE".
    QList<std::pair<QString, QString>> params;
    QString value;

    // Collects the values of every parameter with this name and splits each at commas, so
    // TYPE=home,cell and two separate TYPE parameters both give one flat list; empty pieces are
    // skipped.
    QStringList paramValues(QStringView key) const
    {
        QStringList values;
        for (const auto &[k, v] : params) {
            if (k == key)
                values += v.split(u',', Qt::SkipEmptyParts);
        }
        return values;
    }
    // Compares case-insensitively, ignoring blanks around each value; a bare parameter counts
    // because it is stored under TYPE.
    bool hasType(QStringView type) const
    {
        const QStringList types = paramValues(u"TYPE");
        return std::any_of(types.cbegin(), types.cend(), [&](const QString &t) {
            return t.trimmed().compare(type, Qt::CaseInsensitive) == 0;
        });
    }
};

// The logical lines: a line starting with a blank or a tab continues the one
// before it (the line break and that one character are dropped). Unfolded
// as bytes, so a character split over two lines comes back whole.
QStringList unfold(QByteArrayView data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        // Lines end at LF; a trailing CR is cut so CRLF text unfolds the same way.
        QByteArrayView line = data.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        // Empty lines are dropped. A continuation with no line before it is kept as a line of its
        // own, with its leading blank.
        if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t') && !lines.isEmpty())
            lines.last() += line.sliced(1);
        else if (!line.isEmpty())
            lines.append(line.toByteArray());
        start = end + 1;
    }
    QStringList text;
    text.reserve(lines.size());
    for (const QByteArray &line : std::as_const(lines))
        text.append(QString::fromUtf8(line));
    return text;
}

std::optional<ContentLine> parseLine(const QString &line)
{
    ContentLine result;
    // The name ends at the first ';' or ':'.
    qsizetype i = 0;
    while (i < line.size() && line.at(i) != u';' && line.at(i) != u':')
        ++i;
    // A line with neither ';' nor ':' carries no value, and parse skips it.
    if (i == line.size())
        return std::nullopt;
    QString name = line.left(i).trimmed().toUpper();
    // A group prefix such as item1.TEL is removed by keeping only the text after the last dot.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name = name.mid(dot + 1);
    result.name = name;
    // Parameters up to the first ':' outside double quotes.
    while (i < line.size() && line.at(i) == u';') {
        ++i;
        QString param;
        // Quotes toggle and are not kept, so a quoted value may hold ';' or ':'; e.g. LABEL="a;b"
        // stores LABEL with value a;b.
        bool quoted = false;
        while (i < line.size()) {
            const QChar c = line.at(i);
            if (c == u'"') {
                quoted = !quoted;
            } else if (!quoted && (c == u';' || c == u':')) {
                break;
            } else {
                param += c;
            }
            ++i;
        }
        const qsizetype eq = param.indexOf(u'=');
        if (eq < 0)
            result.params.append({QStringLiteral("TYPE"), param.trimmed()});
        else
            result.params.append({param.left(eq).trimmed().toUpper(), param.mid(eq + 1).trimmed()});
    }
    // An unclosed quote runs to the end of the line; then no ':' is found and the line is
    // rejected.
    if (i >= line.size() || line.at(i) != u':')
        return std::nullopt;
    // The value keeps its escapes and surrounding blanks; each property unescapes and trims it
    // itself.
    result.value = line.mid(i + 1);
    return result;
}

// A structured value split at the ';' that are not escaped, each component
// unescaped.
QStringList components(const QString &value)
{
    QStringList fields;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // An escaped pair is copied whole so its ';' does not split, and unescape resolves it
        // later; e.g. a\;b;c gives the fields a;b and c.
        if (c == u'\\' && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
        } else if (c == u';') {
            fields.append(KPVCard::unescape(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last component is always appended, so an empty value yields one empty field.
    fields.append(KPVCard::unescape(current));
    return fields;
}

QByteArray decodeBase64(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        // Whitespace is dropped, and non-ASCII characters become '?', which is not base64 and
        // makes the decoding fail.
        if (!c.isSpace())
            bytes += char(c.unicode() < 128 ? c.unicode() : '?');
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    // Any decoding error gives an empty array rather than partial bytes.
    return decoded ? *decoded : QByteArray();
}

// "data:[type][;base64],payload"
QByteArray decodeDataUri(const QString &uri)
{
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0)
        return {};
    // Offset 5 skips the 'data:' prefix that the caller has already matched.
    const QStringView header = QStringView(uri).mid(5, comma - 5);
    const QStringView payload = QStringView(uri).mid(comma + 1);
    if (header.endsWith(u";base64", Qt::CaseInsensitive))
        return decodeBase64(payload);
    // Without ';base64' the payload is percent-decoded; e.g. data:,a%20b gives the bytes "a b".
    return QByteArray::fromPercentEncoding(payload.toUtf8());
}

QByteArray decodePhoto(const ContentLine &line)
{
    // Some writers escape the URI's ";" and ","; base64 has no backslash.
    const QString value = KPVCard::unescape(line.value).trimmed();
    if (value.startsWith(u"data:", Qt::CaseInsensitive))
        return decodeDataUri(value);
    const QStringList encodings = line.paramValues(u"ENCODING");
    // Base64 is recognised from ENCODING=b, ENCODING=base64, or a BASE64 type, including the bare
    // parameter form.
    const bool base64 = std::any_of(encodings.cbegin(), encodings.cend(),
                                    [](const QString &e) {
                                        return e.compare(u"b", Qt::CaseInsensitive) == 0 ||
                                               e.compare(u"base64", Qt::CaseInsensitive) == 0;
                                    }) ||
                        line.hasType(u"BASE64");
    // A link to a picture elsewhere is not fetched.
    return base64 ? decodeBase64(value) : QByteArray();
}

QString stripPrefix(QString text, QStringView prefix)
{
    // Only one leading prefix is removed, matched case-insensitively.
    if (text.startsWith(prefix, Qt::CaseInsensitive))
        text.remove(0, prefix.size());
    return text;
}

void apply(const ContentLine &line, KPContact &contact)
{
    const QString &name = line.name;
    if (name == u"FN") {
        contact.fullName = KPVCard::unescape(line.value).trimmed();
    } else if (name == u"N") {
        const QStringList fields = components(line.value);
        contact.familyName = fields.value(0).trimmed();
        contact.givenName = fields.value(1).trimmed();
    } else if (name == u"EMAIL") {
        const QString email = stripPrefix(KPVCard::unescape(line.value).trimmed(), u"mailto:");
        if (!email.isEmpty())
            contact.emails.append(email);
    } else if (name == u"TEL") {
        const QString number = stripPrefix(KPVCard::unescape(line.value).trimmed(), u"tel:");
        if (number.isEmpty())
            return;
        // A cell number fills mobile and a fax number is dropped; any other number, typed or not,
        // fills phone. Each field keeps its first number.
        if (line.hasType(u"cell")) {
            if (contact.mobile.isEmpty())
                contact.mobile = number;
        } else if (!line.hasType(u"fax") && contact.phone.isEmpty()) {
            contact.phone = number;
        }
    } else if (name == u"ORG") {
        if (contact.company.isEmpty())
            contact.company = components(line.value).value(0).trimmed();
    } else if (name == u"ADR") {
        // Once an address has set a street, city or country, later ADR lines are ignored; an
        // address with none of these can still be replaced.
        if (!contact.street.isEmpty() || !contact.city.isEmpty() || !contact.country.isEmpty())
            return;
        const QStringList fields = components(line.value);
        // post office box; extended address; street; locality; region;
        // postal code; country
        contact.street = fields.value(2).trimmed();
        // With no street component, the extended address is used instead.
        if (contact.street.isEmpty())
            contact.street = fields.value(1).trimmed();
        contact.city = fields.value(3).trimmed();
        contact.state = fields.value(4).trimmed();
        contact.country = fields.value(6).trimmed();
    } else if (name == u"PHOTO") {
        // A photo that decoded to nothing leaves the field empty, so a later PHOTO line can still
        // fill it.
        if (contact.photo.isEmpty())
            contact.photo = decodePhoto(line);
    }
}

} // namespace

namespace KPVCard {

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end is kept as is.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        if (next == u'n' || next == u'N')
            out += u'\n';
        else if (next == u',' || next == u';' || next == u':' || next == u'\\')
            out += next;
        else {
            // Unknown escapes such as \t keep both characters.
            out += c;
            out += next;
        }
    }
    return out;
}

QList<KPContact> parse(const QByteArray &data, const QString &cardPath)
{
    QByteArrayView bytes(data);
    // A UTF-8 byte order mark is skipped; otherwise it would stay in the first line's name and
    // BEGIN would not match.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QList<KPContact> contacts;
    std::optional<KPContact> card;
    for (const QString &raw : unfold(bytes)) {
        const std::optional<ContentLine> line = parseLine(raw);
        if (!line)
            continue;
        const bool isCardValue = line->value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0;
        if (line->name == u"BEGIN" && isCardValue) {
            // A card begun before the last one ended is damaged: dropped.
            card = KPContact{};
            continue;
        }
        // Lines outside an open card are ignored.
        if (!card)
            continue;
        if (line->name == u"END" && isCardValue) {
            // With no FN, the name is built from the given name and then the family name; e.g.
            // N:Doe;Jane gives "Jane Doe". A card with neither is dropped.
            if (card->fullName.isEmpty())
                card->fullName =
                    QStringList{card->givenName, card->familyName}.join(u' ').trimmed();
            if (!card->fullName.isEmpty()) {
                card->cardPath = cardPath;
                contacts.append(std::move(*card));
            }
            card.reset();
            continue;
        }
        apply(*line, *card);
    }
    // A card still open at the end of the data is not appended.
    return contacts;
}

} // namespace KPVCard
