#include "publishing/agentoutputreader.h"

#include <QList>
#include <QRegularExpression>

namespace {

const QString kProgressPrefix = QStringLiteral("PROGRESS : ");
const QString kInfoPrefix = QStringLiteral("INFO : ");

// The text after the prefix up to the prefix's next occurrence or the end.
QString valueAfter(const QString &line, const QString &prefix)
{
    const QString rest = line.mid(prefix.size());
    // A repeated prefix cuts the value: "PROGRESS : 3/5PROGRESS : 4/5" yields "3/5".
    const qsizetype next = rest.indexOf(prefix);
    return next < 0 ? rest : rest.left(next);
}

} // namespace

AgentOutputUpdate AgentOutputReader::feed(const QByteArray &chunk)
{
    m_pending += chunk;
    // Chunk "a\nb" hands "a" to scan and keeps "b" pending; a chunk without a newline only grows
    // the buffer and gives an empty update.
    const qsizetype lastBreak = m_pending.lastIndexOf('\n');
    if (lastBreak < 0)
        return {};
    const QByteArray complete = m_pending.left(lastBreak);
    m_pending.remove(0, lastBreak + 1);
    return scan(complete.split('\n'));
}

AgentOutputUpdate AgentOutputReader::finish()
{
    if (m_pending.isEmpty())
        return {};
    const QByteArray rest = std::exchange(m_pending, {});
    return scan({rest});
}

double AgentOutputReader::leadingNumber(const QString &text)
{
    // Accepts leading spaces, a sign, digits with an optional point or a point followed by digits,
    // and an exponent; trailing text is ignored, so " 7 files" gives 7.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

AgentOutputUpdate AgentOutputReader::scan(const QList<QByteArray> &lines)
{
    AgentOutputUpdate update;
    std::optional<QString> progress;
    // Stops as soon as both a progress and an info line have been found, so earlier lines are
    // never decoded.
    for (auto it = lines.crbegin(); it != lines.crend() && !(progress && update.info); ++it) {
        const QString line = QString::fromUtf8(*it);
        if (!progress && line.startsWith(kProgressPrefix))
            progress = valueAfter(line, kProgressPrefix);
        else if (!update.info && line.startsWith(kInfoPrefix))
            update.info = valueAfter(line, kInfoPrefix);
    }
    if (!progress)
        return update;
    if (*progress == u"???") {
        update.progress = AgentOutputUpdate::Progress::Indeterminate;
        return update;
    }
    // Anything but exactly one slash leaves progress Unchanged while any info found is still
    // returned: "3/5" gives value 3 and maximum 5, while "3" or "1/2/3" gives no progress.
    const QStringList parts = progress->split(u'/');
    if (parts.size() == 2) {
        update.progress = AgentOutputUpdate::Progress::Determinate;
        update.value = leadingNumber(parts.at(0));
        update.maximum = leadingNumber(parts.at(1));
    }
    return update;
}
