#include "skiffer/statuslines.h"

#include <cstdio>

namespace StatusLines {

QByteArray info(const QString &message)
{
    QString text = message;
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return "INFO : " + text.toUtf8() + '\n';
}

QByteArray progress(double value, double max)
{
    return "PROGRESS : " + QByteArray::number(value, 'f', 1) + '/' +
           QByteArray::number(max, 'f', 1) + '\n';
}

QByteArray indeterminate()
{
    return QByteArrayLiteral("PROGRESS : ???\n");
}

void print(const QByteArray &line)
{
    // One fwrite per line: stdio locks the stream, so lines from two threads
    // never interleave.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace StatusLines
