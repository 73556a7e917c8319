#pragma once

// Why a test may skip. A clone without ../shared/ has no corpus: that skip
// is always allowed. A missing package, tool or server is different: CI
// installs everything (scripts/install-deps), so there a skip would hide a
// test that silently stopped running; with CI=true it fails instead.

#include <QByteArray>
#include <QString>
#include <QTest>

namespace TestSkip {

inline bool inCi()
{
    const QString ci = qEnvironmentVariable("CI").trimmed();
    return ci.compare(u"true", Qt::CaseInsensitive) == 0 || ci == u"1";
}

inline QByteArray text(const char *message)
{
    return QByteArray(message);
}
inline QByteArray text(const QByteArray &message)
{
    return message;
}
inline QByteArray text(const QString &message)
{
    return message.toUtf8();
}

} // namespace TestSkip

// The corpus (../shared/corpus or KP_CORPUS_DIR) is not here: skip.
#define KP_SKIP_WITHOUT_CORPUS(message) QSKIP(TestSkip::text(message).constData())

// A package, tool or server the test needs is missing: skip, or fail in CI.
#define KP_SKIP_WITHOUT_TOOL(message)                                                              \
    do {                                                                                           \
        if (TestSkip::inCi())                                                                      \
            QFAIL(QByteArray(TestSkip::text(message) + " (CI=true: a missing tool fails the run)") \
                      .constData());                                                               \
        QSKIP(TestSkip::text(message).constData());                                                \
    } while (false)
