#include "app/calendars/kpweekdayinitials.h"

namespace KPWeekdayInitials {

QStringList initials(QLocale::Language language, bool mondayFirst)
{
    // Sunday first, with Sunday again at the end for the Monday-first order.
    const char *letters = "SMTWTFSS";
    switch (language) {
    case QLocale::French:
    case QLocale::Spanish:
        letters = "DLMMJVSD";
        break;
    case QLocale::German:
        letters = "SMDMDFSS";
        break;
    default:
        break;
    }
    QStringList list;
    for (int i = mondayFirst ? 1 : 0, n = 0; n < 7; ++i, ++n)
        list << QString(QLatin1Char(letters[i]));
    return list;
}

QStringList initials(bool mondayFirst)
{
    return initials(QLocale().language(), mondayFirst);
}

} // namespace KPWeekdayInitials
