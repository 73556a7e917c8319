#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Argument name -> its values in the order given. A bare word is a name with
// no value; "-name value" appends value to name.
using ArgumentMap = QMap<QString, QStringList>;

class ArgParser
{
public:
    // Reads every word, the program's own path included. Absent after an error,
    // whose log text goes to *error when given.
    static std::optional<ArgumentMap> parse(const QStringList &words, QString *error = nullptr);

    // The first value of a name; absent when the name is missing or has no value.
    static std::optional<QString> firstValue(const ArgumentMap &arguments, const QString &name);

    // The map as one line for the log, with every password value hidden.
    static QString describe(const ArgumentMap &arguments);
};
