#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The files of one corpus folder and, for each, what an independent reader
// counts in it: a python script given every file at once, printing one JSON
// object of counts keyed by path. The script runs once, on the first
// question, so every data row of every test function shares its answer.
class CorpusCounts
{
public:
    CorpusCounts(const QString &folder, const QStringList &patterns, const QString &script);

    bool corpusExists() const;
    QByteArray missingCorpusMessage() const;
    QStringList files() const;
    // One "path" row per file (the column is the caller's).
    void addRows() const;

    // The counts for one file; empty when python3 is missing or the script
    // failed (failure() says which).
    QJsonObject countsFor(const QString &path);
    bool pythonMissing();
    QString failure();

private:
    void run();

    QString m_folder;
    QStringList m_patterns;
    QString m_script;
    bool m_ran = false;
    bool m_pythonMissing = false;
    QString m_failure;
    QJsonObject m_counts;
};
