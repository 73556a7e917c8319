/*
 * Runs the built Skiffer program and checks what it prints, with small file helpers for test data.
 * runSkiffer feeds the arguments and standard input to one run, waits up to the timeout, and
 * splits standard output into lines through outputLines. lastInfo and strayLines then sort those
 * lines by their "INFO : " and "PROGRESS : " prefixes.
 */
#include "skifferrun.h"

#include <QFile>
#include <QRandomGenerator>

QString SkifferRun::lastInfo() const
{
    // Searches from the end, so the latest "INFO : " wins; the 7 characters of that prefix are cut
    // off.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->startsWith(u"INFO : "))
            return it->mid(7);
    }
    return {};
}

QStringList SkifferRun::strayLines() const
{
    QStringList stray;
    for (const QString &line : lines) {
        if (!line.startsWith(u"INFO : ") && !line.startsWith(u"PROGRESS : "))
            stray.append(line);
    }
    return stray;
}

QString skifferProgram()
{
    return QStringLiteral(KP_BIN_DIR "/Skiffer");
}

QStringList outputLines(const QByteArray &output)
{
    // "a\nb\n" gives ["a", "b"] because the empty piece after the final newline is dropped; empty
    // output gives an empty list.
    QStringList lines = QString::fromUtf8(output).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

SkifferRun runSkiffer(const QStringList &arguments, const QByteArray &input,
                      const QProcessEnvironment &environment, int timeoutMs)
{
    SkifferRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(skifferProgram(), arguments);
    // A program that cannot start leaves finished false and exitCode -1.
    if (!process.waitForStarted())
        return run;
    process.write(input);
    process.closeWriteChannel();
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    // A crash or the kill after a timeout also reports -1, whatever exit code the process had.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = outputLines(process.readAllStandardOutput());
    run.log = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray randomBytes(qsizetype size)
{
    // Rounds up to whole 32-bit words and then copies only size bytes: size 5 fills 2 words (8
    // bytes) and keeps 5.
    QList<quint32> words((size + 3) / 4);
    QRandomGenerator::global()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.constData()), size);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
