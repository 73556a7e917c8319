#pragma once

#include <QString>
#include <QVariant>

class Preferences;

// Turns amounts into text with the user's separators and currency symbol, and
// reads such text back. One current formatter is configured from the
// preferences (updateCurrentFormatter) and handed to every project.
class KPCurrencyFormatter
{
public:
    // Only numbers are formatted; anything else gives the empty string.
    QString stringForObjectValue(const QVariant &value) const;
    // Never fails: text without a number reads as 0. The result is a double,
    // so that large amounts keep their cents (a float has 7 digits).
    bool getObjectValue(QVariant *value, const QString &string,
                        QString *errorDescription = nullptr) const;
    // The same, as a plain number.
    double valueForString(const QString &string) const;

    // The string setters keep the old value when given a null string.
    void setDecimalDivider(const QString &divider);
    QString decimalDivider() const { return m_decimalDivider; }
    void setThousandsDivider(const QString &divider);
    QString thousandsDivider() const { return m_thousandsDivider; }
    void setCurrencySymbol(const QString &symbol);
    QString currencySymbol() const { return m_currencySymbol; }
    void setHasDecimalDivider(bool on) { m_hasDecimalDivider = on; }
    bool hasDecimalDivider() const { return m_hasDecimalDivider; }
    void setHasThousandsDivider(bool on) { m_hasThousandsDivider = on; }
    bool hasThousandsDivider() const { return m_hasThousandsDivider; }
    void setHasCurrencySymbol(bool on) { m_hasCurrencySymbol = on; }
    bool hasCurrencySymbol() const { return m_hasCurrencySymbol; }
    // 0: symbol before the amount; any other value: after.
    void setCurrencyPosition(int position) { m_currencyPosition = position; }
    int currencyPosition() const { return m_currencyPosition; }

    // The seven settings, one per line, for debugging.
    QString description() const;

    // 10^n for n >= 0 (saturating at the largest 64-bit value), 1 for n < 0.
    static qint64 tenPow(int n);

private:
    QString integerText(const QString &digits) const;

    QString m_decimalDivider = QStringLiteral(".");
    QString m_thousandsDivider = QStringLiteral(" ");
    QString m_currencySymbol = QStringLiteral(" ");
    bool m_hasDecimalDivider = true;
    bool m_hasThousandsDivider = false;
    bool m_hasCurrencySymbol = false;
    int m_currencyPosition = 0;
};

// Configures the formatter from the currency preferences: "has thousands
// separator", "thousands separator", "decimal separator", "currency symbol"
// and "currency symbol position"; the decimal divider and the symbol are on.
void updateCurrentFormatter(KPCurrencyFormatter &formatter, const Preferences &prefs);
