/*
 * Lists a corpus folder's files and runs a python script once over all of them, keeping its JSON
 * counts keyed by path. countsFor, pythonMissing and failure each call run first, so whichever is
 * asked first starts the script and later calls reuse the stored result, failures included.
 */
#include "corpuscounts.h"

#include "testcorpus.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

CorpusCounts::CorpusCounts(const QString &folder, const QStringList &patterns,
                           const QString &script)
    : m_folder(folder)
    , m_patterns(patterns)
    , m_script(script)
{
}

bool CorpusCounts::corpusExists() const
{
    return TestCorpus::exists(m_folder);
}

QByteArray CorpusCounts::missingCorpusMessage() const
{
    return TestCorpus::missingMessage(m_folder);
}

QStringList CorpusCounts::files() const
{
    return TestCorpus::files(m_folder, m_patterns);
}

void CorpusCounts::addRows() const
{
    for (const QString &path : files())
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
}

QJsonObject CorpusCounts::countsFor(const QString &path)
{
    run();
    // A path the script did not report gives an empty object.
    return m_counts.value(path).toObject();
}

bool CorpusCounts::pythonMissing()
{
    run();
    return m_pythonMissing;
}

QString CorpusCounts::failure()
{
    run();
    return m_failure;
}

void CorpusCounts::run()
{
    if (m_ran)
        return;
    // Set before any outcome, so a missing python3 or a failed script is never retried.
    m_ran = true;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        m_pythonMissing = true;
        m_failure = QStringLiteral("python3 is not installed for the independent count");
        return;
    }
    QProcess process;
    process.start(python, QStringList{m_script} + files());
    // Generous: the corpus is read whole, on a machine that may be busy.
    const bool finished = process.waitForFinished(300000);
    // A timeout, a crash and a nonzero exit all count as failure, reported with the script's
    // stderr.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_failure = QFileInfo(m_script).fileName() + u" failed: " +
                    QString::fromLocal8Bit(process.readAllStandardError());
        return;
    }
    // Output that is not a JSON object parses to an empty object and is reported as no counts.
    m_counts = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    if (m_counts.isEmpty())
        m_failure = QFileInfo(m_script).fileName() + u" printed no counts";
}
