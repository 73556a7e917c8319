#pragma once

#include <QString>

#include <optional>
#include <utility>

// The outcome of reading or writing an archive: a value, or a message saying
// what was wrong (and where, for readers). Readers never throw.
template<typename T> class ArchiveResult
{
public:
    ArchiveResult(T value)
        : m_value(std::move(value))
    {
    }

    static ArchiveResult failure(QString message)
    {
        ArchiveResult r;
        r.m_error = std::move(message);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }
    const T &operator*() const { return *m_value; }

    // Empty when ok().
    const QString &error() const { return m_error; }

private:
    ArchiveResult() = default;

    std::optional<T> m_value;
    QString m_error;
};
