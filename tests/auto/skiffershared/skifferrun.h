#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// One run of the built Skiffer program, windowless.
struct SkifferRun
{
    bool finished = false; // ended by itself before the timeout
    int exitCode = -1;
    QStringList lines; // standard output, one entry a line
    QString log;       // standard error

    // The text of the last "INFO : " line.
    QString lastInfo() const;
    // Lines that are neither "INFO : " nor "PROGRESS : ".
    QStringList strayLines() const;
};

QString skifferProgram();
SkifferRun
runSkiffer(const QStringList &arguments, const QByteArray &input = {},
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
           int timeoutMs = 60000);
QStringList outputLines(const QByteArray &output);
QByteArray randomBytes(qsizetype size);
bool writeBytes(const QString &path, const QByteArray &bytes);
QByteArray readBytes(const QString &path);
