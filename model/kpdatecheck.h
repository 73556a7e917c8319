#pragma once

#include <QString>

#include <optional>

// The date check of the sheets and the inspector: the begin text must parse
// with the date format; when an end text is given it must parse too and not
// fall before the begin (equal dates pass).
bool checkDates(const QString &begin, const std::optional<QString> &end, const QString &dateFormat);
