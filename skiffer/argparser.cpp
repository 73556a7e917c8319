/*
 * Parses command-line words into a map from names to value lists, reads a name's first value, and
 * renders the map for the log with password values masked.
 */
#include "skiffer/argparser.h"

std::optional<ArgumentMap> ArgParser::parse(const QStringList &words, QString *error)
{
    ArgumentMap arguments;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (!word.startsWith(u'-')) {
            // A repeated bare word keeps the values that an earlier "-word value" gave it.
            if (!arguments.contains(word))
                arguments.insert(word, {});
            continue;
        }
        if (word.size() == 1) {
            if (error)
                *error = QStringLiteral("Invalid arguments array : '-' without name");
            return std::nullopt;
        }
        if (i + 1 >= words.size()) {
            if (error)
                *error =
                    QStringLiteral("Invalid arguments array : not enough parameters to ") + word;
            return std::nullopt;
        }
        // The next word is the value even when it starts with "-".
        arguments[word.mid(1)].append(words.at(++i));
    }
    return arguments;
}

std::optional<QString> ArgParser::firstValue(const ArgumentMap &arguments, const QString &name)
{
    const auto it = arguments.constFind(name);
    // A bare word is present with an empty list, so it also gives no value.
    if (it == arguments.cend() || it->isEmpty())
        return std::nullopt;
    return it->first();
}

QString ArgParser::describe(const ArgumentMap &arguments)
{
    QStringList parts;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        QStringList values = it.value();
        // Keys are stored without the dash, so "-password x" is found here under "password".
        if (it.key() == u"password") {
            // "-" only says where the password comes from; anything else is secret.
            for (QString &value : values) {
                if (value != u"-")
                    value = QStringLiteral("<hidden>");
            }
        }
        QStringList quoted;
        for (const QString &value : std::as_const(values))
            quoted.append(u'"' + value + u'"');
        parts.append(it.key() + QStringLiteral(" = (") + quoted.join(QStringLiteral(", ")) + u')');
    }
    // For a = 1, 2 and a bare b this gives {a = ("1", "2"); b = ()}.
    return u'{' + parts.join(QStringLiteral("; ")) + u'}';
}
