#pragma once

#include <QLocale>
#include <QStringList>

// The one-letter weekday headers of the date pickers, in the application's
// language when it is English, French, Spanish or German, else in English.
namespace KPWeekdayInitials {

// Seven initials, Sunday first or Monday first.
QStringList initials(QLocale::Language language, bool mondayFirst);
// For the application's language (the default locale).
QStringList initials(bool mondayFirst);

} // namespace KPWeekdayInitials
