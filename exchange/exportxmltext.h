#pragma once

#include <QString>
#include <QStringView>

// Text as the XML writers put it between tags.
namespace KPExportXmlText {

// &, < and > become entities, a carriage return becomes a character
// reference (parsers would fold it into the line feed), and the characters
// XML 1.0 does not allow at all (control characters, lone surrogates,
// U+FFFE, U+FFFF) are dropped. With maxCharacters >= 0 the text is first cut
// to that many characters (code points, as a schema's maxLength counts).
QString escape(QStringView text, qsizetype maxCharacters = -1);

// Whether XML 1.0 allows the code point in a document.
constexpr bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace KPExportXmlText
