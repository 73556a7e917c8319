/*
 * Formats numeric QVariants as currency text and parses such text back. stringForObjectValue turns
 * the value into plain decimal text with plainDecimal, splits it into integer and cents, groups
 * the integer with the thousands divider, and adds the decimal divider and the symbol.
 * valueForString strips the symbol and the thousands divider, maps the decimal divider back to
 * ".", and reads the leading number with leadingNumber. updateCurrentFormatter copies the currency
 * preferences into a formatter. Formatting always writes the decimal divider, whatever
 * hasDecimalDivider holds.
 */
#include "platform/kpcurrencyformatter.h"

#include "platform/preferences.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Bool counts as a number, so true formats as 1.00; strings, even numeric ones, do not.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The longest prefix of text (after leading white space) that forms a decimal
// number with "." as the point: sign, digits, fraction, exponent.
double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    auto isDigit = [&](qsizetype at) {
        return at < size && text.at(at) >= u'0' && text.at(at) <= u'9';
    };
    // A sign belongs to the number only when digits follow: "-" alone reads as 0.
    if (i < size && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    // A point counts when there is a digit on either side: ".5" and "5." read, a bare "." does
    // not. "12.5kg" reads as 12.5.
    if (i < size && text.at(i) == u'.') {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (isDigit(j)) {
            ++j;
            ++fraction;
        }
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent is taken only when a digit follows it, so "3e" and "3e-" both read as 3.
    if (i < size && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < size && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(text).mid(start, i - start), &ok);
    if (ok)
        return value;
    // Out of the double range: the sign decides which end.
    return text.at(start) == u'-' ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity();
}

// The amount in plain decimal notation ("-1234.5"), the shortest text that
// stands for it; nullopt for anything that is no finite number.
//
// Working from this text rather than from 100 x v in float keeps the cents of
// large amounts (the float product turned 1234567 into 1234567.04) and puts
// no width limit on the integer part. A float keeps its own shortest form
// (0.29f is "0.29"); a double is first rounded to 15 significant digits,
// which drops the noise of computed amounts (1.15 * 100 is 115, not
// 114.99999999999999) and nothing a user typed.
std::optional<QString> plainDecimal(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    // Integers print exactly through 64 bits; unsigned types go separately, so values above the
    // signed maximum keep their digits.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    default:
        break;
    }
    // Fixed notation of the largest double has about 309 integer digits, so 512 chars hold it; any
    // failure gives nullopt.
    char buffer[512];
    std::to_chars_result written;
    if (value.metaType().id() == QMetaType::Float) {
        const float f = value.toFloat();
        if (!std::isfinite(f))
            return std::nullopt;
        written = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::fixed);
    } else {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // Precision 14 in scientific notation means 15 significant digits. Parsing that text back
        // gives the double nearest the rounded value, and its shortest fixed form is written:
        // 114.99999999999999 becomes "1.15000000000000e+02", then 115, then "115".
        char rounded[64];
        const auto r =
            std::to_chars(rounded, rounded + sizeof rounded, d, std::chars_format::scientific, 14);
        double nearest = d;
        std::from_chars(rounded, r.ptr, nearest);
        written = std::to_chars(buffer, buffer + sizeof buffer, nearest, std::chars_format::fixed);
    }
    if (written.ec != std::errc())
        return std::nullopt;
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    // Compares the value, not the text, so a tiny negative like -1e-300 keeps its sign; only a
    // true -0 loses it.
    if (text.startsWith(u'-') && value.toDouble() == 0.0)
        text.remove(0, 1); // negative zero
    return text;
}

} // namespace

// The bound is checked before multiplying: tenPow(18) is 10^18, and from n = 19 on the result is
// the qint64 maximum. Any n <= 0 gives 1.
qint64 KPCurrencyFormatter::tenPow(int n)
{
    qint64 result = 1;
    for (int i = 0; i < n; ++i) {
        if (result > std::numeric_limits<qint64>::max() / 10)
            return std::numeric_limits<qint64>::max();
        result *= 10;
    }
    return result;
}

// With divider " ", "1234567" becomes "1 234 567": a divider goes in where fromRight is 6 (i = 1)
// and 3 (i = 4). The divider may be several characters long.
QString KPCurrencyFormatter::integerText(const QString &digits) const
{
    if (!m_hasThousandsDivider)
        return digits;
    QString text;
    text.reserve(digits.size() + digits.size() / 3 * m_thousandsDivider.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Digit index counted from the right; a divider before every third.
        const qsizetype fromRight = digits.size() - i;
        if (i > 0 && fromRight % 3 == 0)
            text += m_thousandsDivider;
        text += digits.at(i);
    }
    return text;
}

// Example with thousands "," on and decimal ".": -1234.567 gives "-1234.567", integer "1234",
// cents "56", then "-1,234.56". 0.5 gives cents "5", padded to "50", so "0.50". The minus goes
// before the grouped digits, after a leading symbol ("$ -1,234.56"), and the symbol is always set
// off by one space.
QString KPCurrencyFormatter::stringForObjectValue(const QVariant &value) const
{
    const std::optional<QString> decimal = plainDecimal(value);
    if (!decimal)
        return {};
    const bool negative = decimal->startsWith(u'-');
    const QString digits = negative ? decimal->mid(1) : *decimal;
    const qsizetype point = digits.indexOf(u'.');
    QString integer = point < 0 ? digits : digits.left(point);
    // Cents are truncated, not rounded.
    QString cents = point < 0 ? QString() : digits.mid(point + 1, 2);
    while (cents.size() < 2)
        cents += u'0';
    if (integer.isEmpty())
        integer = QStringLiteral("0");

    QString amount = integerText(integer);
    if (negative)
        amount.prepend(u'-');
    amount += m_decimalDivider + cents;

    if (!m_hasCurrencySymbol)
        return amount;
    return m_currencyPosition == 0 ? m_currencySymbol + u' ' + amount
                                   : amount + u' ' + m_currencySymbol;
}

// With symbol "€", thousands "." and decimal ",", "1.234,56 €" becomes "1.234,56 ", then "1234,56
// ", then "1234.56 "; leadingNumber skips the leading blanks and ignores the trailing ones, giving
// 1234.56.
double KPCurrencyFormatter::valueForString(const QString &string) const
{
    QString text = string;
    if (m_hasCurrencySymbol && !m_currencySymbol.isEmpty())
        text.remove(m_currencySymbol, Qt::CaseInsensitive);
    if (m_hasThousandsDivider && !m_thousandsDivider.isEmpty())
        text.remove(m_thousandsDivider);
    // Our own text writes the decimal divider; read it back as the point.
    if (!m_decimalDivider.isEmpty() && m_decimalDivider != u".")
        text.replace(m_decimalDivider, QStringLiteral("."));
    return leadingNumber(text);
}

// Both pointers may be null; the stored value is always a double.
bool KPCurrencyFormatter::getObjectValue(QVariant *value, const QString &string,
                                         QString *errorDescription) const
{
    if (value)
        *value = QVariant(valueForString(string));
    if (errorDescription)
        errorDescription->clear();
    return true;
}

// A null string keeps the previous setting; an empty non-null string replaces it.
void KPCurrencyFormatter::setDecimalDivider(const QString &divider)
{
    if (!divider.isNull())
        m_decimalDivider = divider;
}

void KPCurrencyFormatter::setThousandsDivider(const QString &divider)
{
    if (!divider.isNull())
        m_thousandsDivider = divider;
}

void KPCurrencyFormatter::setCurrencySymbol(const QString &symbol)
{
    if (!symbol.isNull())
        m_currencySymbol = symbol;
}

// One "name = value" line per setting, booleans as YES/NO, position as before/After, ending with a
// newline.
QString KPCurrencyFormatter::description() const
{
    auto yesNo = [](bool on) { return on ? QStringLiteral("YES") : QStringLiteral("NO"); };
    return QStringLiteral("decimalDivider = ") + m_decimalDivider +
           QStringLiteral("\nthousandsDivider = ") + m_thousandsDivider +
           QStringLiteral("\ncurrencySymbol = ") + m_currencySymbol +
           QStringLiteral("\nhasDecimalDivider = ") + yesNo(m_hasDecimalDivider) +
           QStringLiteral("\nhasThousandsDivider = ") + yesNo(m_hasThousandsDivider) +
           QStringLiteral("\nhasCurrencySymbol = ") + yesNo(m_hasCurrencySymbol) +
           QStringLiteral("\ncurrencyPosition = ") +
           (m_currencyPosition == 0 ? QStringLiteral("before") : QStringLiteral("After")) + u'\n';
}

void updateCurrentFormatter(KPCurrencyFormatter &formatter, const Preferences &prefs)
{
    // The string setters ignore null preference strings, so the formatter keeps its previous
    // dividers and symbol there.
    formatter.setHasThousandsDivider(prefs.boolForKey(QStringLiteral("has thousands separator")));
    formatter.setThousandsDivider(prefs.stringForKey(QStringLiteral("thousands separator")));
    formatter.setHasDecimalDivider(true);
    formatter.setDecimalDivider(prefs.stringForKey(QStringLiteral("decimal separator")));
    formatter.setHasCurrencySymbol(true);
    formatter.setCurrencySymbol(prefs.stringForKey(QStringLiteral("currency symbol")));
    // Any non-zero value means "after"; clamping keeps that when narrowing.
    const qint64 position = prefs.integerForKey(QStringLiteral("currency symbol position"));
    formatter.setCurrencyPosition(int(std::clamp<qint64>(position, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max())));
}
