/*
 * Escapes text for XML element content one UTF-16 unit at a time, counting the characters written
 * rather than the units read.
 */
#include "exchange/exportxmltext.h"

namespace KPExportXmlText {

QString escape(QStringView text, qsizetype maxCharacters)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only characters actually written count toward the limit. Dropped control characters cost
        // nothing and a surrogate pair counts once. With a limit of 3, "a", a control character,
        // "b", a supplementary character and "c" give a, b and the supplementary character.
        if (maxCharacters >= 0 && kept >= maxCharacters)
            break;
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Every supplementary code point is allowed.
            out += c;
            out += text.at(++i);
            ++kept;
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || !isXmlCharacter(u))
            continue;
        switch (u) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'\r':
            out += u"&#13;";
            break;
        default:
            out += c;
        }
        ++kept;
    }
    return out;
}

} // namespace KPExportXmlText
