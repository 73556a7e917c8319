#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What one read of the upload agent's output asks of the progress sheet.
struct AgentOutputUpdate
{
    enum class Progress
    {
        Unchanged,
        Indeterminate, // "???"
        Determinate,   // "value/maximum"
    };

    std::optional<QString> info; // the last "INFO : " text, when there was one
    Progress progress = Progress::Unchanged;
    double value = 0.0;
    double maximum = 0.0;

    bool isEmpty() const { return !info && progress == Progress::Unchanged; }
};

// Reads the agent's standard output chunk by chunk. Of the lines of one chunk
// only the last "PROGRESS : " and the last "INFO : " line count. A line cut
// between two reads is kept until its end arrives (or the output ends).
class AgentOutputReader
{
public:
    AgentOutputUpdate feed(const QByteArray &chunk);
    // At the end of the output: the unfinished last line, if any.
    AgentOutputUpdate finish();

    // The scan itself, over complete lines.
    static AgentOutputUpdate scan(const QList<QByteArray> &lines);
    // A number at the start of text, 0 when there is none ("12.5/" -> 12.5).
    static double leadingNumber(const QString &text);

private:
    QByteArray m_pending;
};
