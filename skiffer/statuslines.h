#pragma once

#include <QByteArray>
#include <QString>

// The lines of the windowless mode, read by the application through a pipe.
namespace StatusLines {

// "INFO : <message>\n"; a line break inside the message becomes a space so
// the reader still sees one line.
QByteArray info(const QString &message);
// "PROGRESS : <done>/<all>\n", one decimal each, "." whatever the locale.
QByteArray progress(double value, double max);
// "PROGRESS : ???\n"
QByteArray indeterminate();

// Writes one line to standard output and flushes it at once. Safe from any
// thread; a reader that went away is not an error.
void print(const QByteArray &line);

} // namespace StatusLines
