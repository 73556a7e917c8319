#pragma once

#include <QString>
#include <QStringList>

// Real files written by other software, for the tests that read them. The
// folder is $KP_CORPUS_DIR when set (read at run time, so one build can try
// another corpus), else ../shared/corpus beside the clone. A clone without
// it is normal: callers skip with KP_SKIP_WITHOUT_CORPUS.
namespace TestCorpus {

QString root();
// A folder or file below the root, e.g. "mpx" or "schema/a.xsd".
QString path(const QString &relative);
bool exists(const QString &relative);
// The files of a folder whose names match one of the patterns, sorted by
// name, as absolute paths; empty when the folder is absent.
QStringList files(const QString &folder, const QStringList &patterns = {});
// "the corpus folder <path> is not here (KP_CORPUS_DIR or ../shared/corpus)"
QByteArray missingMessage(const QString &relative);

} // namespace TestCorpus
