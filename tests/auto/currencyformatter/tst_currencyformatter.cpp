/*
 * Tests a currency formatter that turns numbers into text, with optional digit grouping, a chosen
 * decimal divider and a currency symbol before or after the amount, and reads such text back into
 * a double. Every case builds its formatter from a Settings value through make, so all six options
 * are stated at once. Formatting rows pin the two-decimal cut, large, negative and non-finite
 * values and non-numeric input. Parsing rows pin which number each text yields, and the round
 * trips check that the formatter reads back its own output. Further tests cover defaults, the
 * power-of-ten helper, the description text and setup from stored preferences.
 */
#include "platform/kpcurrencyformatter.h"
#include "platform/preferences.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The six options a case sets; the defaults equal what settersKeepValueOnNull reads from a fresh
// formatter, so plain behaves like an unconfigured one.
struct Settings
{
    bool grouping = false;
    QString thousands = QStringLiteral(" ");
    QString decimal = QStringLiteral(".");
    bool symbolOn = false;
    QString symbol = QStringLiteral(" ");
    // 0 puts the symbol first, as in "$ -1,234.50"; 1 puts it after, as in "1 234,50 EUR".
    int position = 0;
};

// Every field goes through its setter. hasDecimalDivider is not among them and keeps the
// formatter's default of true.
KPCurrencyFormatter make(const Settings &s)
{
    KPCurrencyFormatter f;
    f.setHasThousandsDivider(s.grouping);
    f.setThousandsDivider(s.thousands);
    f.setDecimalDivider(s.decimal);
    f.setHasCurrencySymbol(s.symbolOn);
    f.setCurrencySymbol(s.symbol);
    f.setCurrencyPosition(s.position);
    return f;
}

// plain has no grouping and no symbol, with a point decimal. euro groups with a space, uses a
// comma decimal and puts the symbol after. dollarBefore groups with commas and puts "$" first.
const Settings plain{};
const Settings euro{true, QStringLiteral(" "), QStringLiteral(","), true, QStringLiteral("EUR"), 1};
const Settings dollarBefore{true, QStringLiteral(","), QStringLiteral("."),
                            true, QStringLiteral("$"), 0};

} // namespace

// Needed so Settings can be a QTest data column through addColumn<Settings>.
Q_DECLARE_METATYPE(Settings)

class tst_CurrencyFormatter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatting_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("grouped euro after") << euro << QVariant(1234.5) << "1 234,50 EUR";
        QTest::newRow("cents 07") << plain << QVariant(5.07) << "5.07";
        QTest::newRow("half") << plain << QVariant(0.5) << "0.50";
        QTest::newRow("integer") << plain << QVariant(12) << "12.00";
        QTest::newRow("truncated not rounded") << plain << QVariant(2.999) << "2.99";
        // 0.29 times 100 in double is 28.999..., so plainly truncating that product would print
        // 0.28. The expected 0.29 needs more than that.
        QTest::newRow("float product") << plain << QVariant(0.29) << "0.29";
        QTest::newRow("negative") << plain << QVariant(-12.5) << "-12.50";
        // The minus sign goes between the symbol and the digits, not before the symbol.
        QTest::newRow("negative symbol first")
            << dollarBefore << QVariant(-1234.5) << "$ -1,234.50";
        // A string variant gives empty text even when it reads as a number, as do a null variant
        // and infinity.
        QTest::newRow("string is not a number") << plain << QVariant(QStringLiteral("12")) << "";
        QTest::newRow("null") << plain << QVariant() << "";
        QTest::newRow("zero") << plain << QVariant(0) << "0.00";
        QTest::newRow("million grouped") << Settings{true, QStringLiteral("'"), QStringLiteral(".")}
                                         << QVariant(1234567) << "1'234'567.00";
        QTest::newRow("exact thousand grouped") << dollarBefore << QVariant(1000) << "$ 1,000.00";
        QTest::newRow("hundreds are not grouped") << dollarBefore << QVariant(999) << "$ 999.00";
        QTest::newRow("multi-character divider")
            << Settings{true, QStringLiteral("--"), QStringLiteral(".")} << QVariant(12345678)
            << "12--345--678.00";
        // Beyond 32 bits: 5e9 is exact in float, and must not wrap around.
        QTest::newRow("five billion") << plain << QVariant(5e9) << "5000000000.00";
        QTest::newRow("five billion grouped")
            << dollarBefore << QVariant(5e9) << "$ 5,000,000,000.00";
        // Cents of large amounts are not lost to float rounding of 100 x v.
        QTest::newRow("large amount keeps cents") << plain << QVariant(1234567.25) << "1234567.25";
        // 1e20 is beyond the qint64 range of about 9.22e18, yet every digit must come out exactly.
        QTest::newRow("beyond 64 bits") << plain << QVariant(1e20) << "100000000000000000000.00";
        QTest::newRow("eighth truncated") << plain << QVariant(0.125) << "0.12";
        QTest::newRow("tiny") << plain << QVariant(0.001) << "0.00";
        QTest::newRow("float input") << plain << QVariant(3.7f) << "3.70";
        QTest::newRow("float 0.29") << plain << QVariant(0.29f) << "0.29";
        // 1.15 * 100 in double is 114.99999999999999. The expected 115.00 means this noise must
        // not be cut down to 114.99.
        QTest::newRow("computed noise") << plain << QVariant(1.15 * 100) << "115.00";
        QTest::newRow("ten million with cents") << plain << QVariant(12345678.91) << "12345678.91";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. A qint64 input must
        // therefore keep its last digit.
        QTest::newRow("large integer exact")
            << plain << QVariant(qint64(9007199254740993)) << "9007199254740993.00";
        // Negative zero prints with no sign, while -0.001 keeps its "-" even though its digits cut
        // to zero.
        QTest::newRow("negative zero") << plain << QVariant(-0.0) << "0.00";
        QTest::newRow("small negative") << plain << QVariant(-0.001) << "-0.00";
        QTest::newRow("not finite") << plain << QVariant(qInf()) << "";
        // With the symbol off, neither the symbol nor its position shows, but the comma decimal
        // still applies.
        QTest::newRow("symbol off keeps amount alone")
            << Settings{false, QStringLiteral(" "),   QStringLiteral(","),
                        false, QStringLiteral("EUR"), 1}
            << QVariant(3.25) << "3,25";
    }

    void formatting()
    {
        QFETCH(Settings, settings);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(make(settings).stringForObjectValue(value), expected);
    }

    void parsing_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");

        const Settings spaceEuro{true, QStringLiteral(" "),   QStringLiteral("."),
                                 true, QStringLiteral("EUR"), 1};
        QTest::newRow("grouped with symbol") << spaceEuro << "1 234.50 EUR" << 1234.5;
        QTest::newRow("symbol in any case") << spaceEuro << "1 234.50 eur" << 1234.5;
        // With a point decimal and no grouping, the comma stops the reading, so "12,50" gives 12.
        QTest::newRow("comma ends the number") << plain << "12,50" << 12.0;
        QTest::newRow("no number") << plain << "abc" << 0.0;
        QTest::newRow("empty") << plain << "" << 0.0;
        QTest::newRow("leading spaces") << plain << "   7.25xyz" << 7.25;
        QTest::newRow("negative") << plain << "-3.5" << -3.5;
        // Our own text with a "," divider reads back to the amount.
        QTest::newRow("decimal divider honoured") << euro << "1 234,50 EUR" << 1234.5;
        // Under euro a plain point is still read as a decimal, alongside the configured comma.
        QTest::newRow("decimal divider, plain point still read") << euro << "12.5" << 12.5;
        // With grouping off the comma is not skipped, so reading stops after "1".
        QTest::newRow("grouping off leaves dividers")
            << Settings{false, QStringLiteral(","), QStringLiteral(".")} << "1,234.5" << 1.0;
        QTest::newRow("lone point") << plain << "." << 0.0;
        QTest::newRow("fraction only") << plain << ".5" << 0.5;
    }

    void parsing()
    {
        QFETCH(Settings, settings);
        QFETCH(QString, text);
        QFETCH(double, expected);
        const KPCurrencyFormatter f = make(settings);
        QVariant value;
        QString error = QStringLiteral("untouched");
        // Every row expects success and a Double-typed value, even "abc", "." and empty text,
        // which all give 0.
        QVERIFY(f.getObjectValue(&value, text, &error));
        QCOMPARE(value.metaType().id(), int(QMetaType::Double));
        QCOMPARE(value.toDouble(), expected);
    }

    void ownTextRoundTrips_data()
    {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<double>("amount");
        QTest::newRow("euro") << euro << 98765.25;
        QTest::newRow("dollar") << dollarBefore << -4321.75;
        QTest::newRow("plain") << plain << 0.5;
        QTest::newRow("ten million") << dollarBefore << 12345678.91;
        QTest::newRow("billions") << euro << 9876543210.25;
        // Here the dots must be read as grouping, although under euro a lone point is read as a
        // decimal.
        QTest::newRow("dot thousands, comma decimal")
            << Settings{true, QStringLiteral("."),   QStringLiteral(","),
                        true, QStringLiteral("CHF"), 0}
            << 1234567.5;
    }

    void ownTextRoundTrips()
    {
        QFETCH(Settings, settings);
        QFETCH(double, amount);
        const KPCurrencyFormatter f = make(settings);
        const QString text = f.stringForObjectValue(amount);
        // Both read paths are checked. The value from getObjectValue must also format back to the
        // very same text.
        QCOMPARE(f.valueForString(text), amount);
        // What parsing gives formats to the same text again.
        QVariant parsed;
        QVERIFY(f.getObjectValue(&parsed, text));
        QCOMPARE(f.stringForObjectValue(parsed), text);
    }

    void settersKeepValueOnNull()
    {
        KPCurrencyFormatter f;
        QCOMPARE(f.decimalDivider(), QStringLiteral("."));
        QCOMPARE(f.thousandsDivider(), QStringLiteral(" "));
        QCOMPARE(f.currencySymbol(), QStringLiteral(" "));
        QVERIFY(f.hasDecimalDivider());
        QVERIFY(!f.hasThousandsDivider());
        QVERIFY(!f.hasCurrencySymbol());
        QCOMPARE(f.currencyPosition(), 0);
        // Null strings leave the symbol and the decimal divider as they were. The empty but
        // non-null string below is stored for the thousands divider.
        f.setCurrencySymbol(QString());
        f.setDecimalDivider(QString());
        QCOMPARE(f.currencySymbol(), QStringLiteral(" "));
        QCOMPARE(f.decimalDivider(), QStringLiteral("."));
        f.setThousandsDivider(QStringLiteral(""));
        QCOMPARE(f.thousandsDivider(), QStringLiteral(""));
    }

    void tenPow_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<qint64>("expected");
        // Negative exponents give 1. Exponents past 18 saturate at the qint64 maximum, since 10^19
        // is already larger than it.
        QTest::newRow("negative") << -3 << qint64(1);
        QTest::newRow("zero") << 0 << qint64(1);
        QTest::newRow("three") << 3 << qint64(1000);
        QTest::newRow("eighteen") << 18 << qint64(1000000000000000000);
        QTest::newRow("saturates") << 40 << std::numeric_limits<qint64>::max();
    }

    void tenPow()
    {
        QFETCH(int, n);
        QFETCH(qint64, expected);
        QCOMPARE(KPCurrencyFormatter::tenPow(n), expected);
    }

    void description()
    {
        KPCurrencyFormatter f = make(euro);
        const QString text = f.description();
        QVERIFY(text.contains(QStringLiteral("currencySymbol = EUR")));
        QVERIFY(text.contains(QStringLiteral("hasThousandsDivider = YES")));
        // Position 1 is described as "After" and 0 as "before", with the capitals exactly as
        // checked.
        QVERIFY(text.contains(QStringLiteral("currencyPosition = After")));
        f.setCurrencyPosition(0);
        f.setHasCurrencySymbol(false);
        QVERIFY(f.description().contains(QStringLiteral("currencyPosition = before")));
        QVERIFY(f.description().contains(QStringLiteral("hasCurrencySymbol = NO")));
    }

    void configuredFromPreferences()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.plist")));
        prefs.setBool(QStringLiteral("has thousands separator"), true);
        prefs.setString(QStringLiteral("thousands separator"), QStringLiteral("."));
        prefs.setString(QStringLiteral("decimal separator"), QStringLiteral(","));
        prefs.setString(QStringLiteral("currency symbol"), QStringLiteral("€"));
        prefs.setInteger(QStringLiteral("currency symbol position"), 1);
        KPCurrencyFormatter f;
        // Switched off first, so the check that follows shows that updateCurrentFormatter turns
        // the decimal divider back on.
        f.setHasDecimalDivider(false);
        updateCurrentFormatter(f, prefs);
        // Shows the stored "." grouping, the "," decimal and "€" after the amount.
        QCOMPARE(f.stringForObjectValue(1234567.5), QStringLiteral("1.234.567,50 €"));
        QVERIFY(f.hasDecimalDivider());
        QCOMPARE(f.valueForString(QStringLiteral("1.234,25 €")), 1234.25);

        // Absent strings keep what the formatter had; a huge position stays "after".
        prefs.removeObject(QStringLiteral("currency symbol"));
        // 1 << 32 has all-zero low 32 bits, so cutting it to an int would give 0, which means
        // "before". The test requires a non-zero position instead.
        prefs.setInteger(QStringLiteral("currency symbol position"), qint64(1) << 32);
        updateCurrentFormatter(f, prefs);
        QCOMPARE(f.currencySymbol(), QStringLiteral("€"));
        QVERIFY(f.currencyPosition() != 0);
    }
};

QTEST_GUILESS_MAIN(tst_CurrencyFormatter)
#include "tst_currencyformatter.moc"
