#pragma once

#include <QString>

#include <source_location>
#include <utility>

// The reason an operation gave no value: a sentence for the log or for the
// user, already translated where the user sees it.
struct KPFailure
{
    QString message;
};

namespace KPResultCheck {
// Logs a read of the value of a failed result, with the caller's file and
// line, to the platform's category.
void valueOfFailure(const QString &message, const std::source_location &where);
} // namespace KPResultCheck

// The outcome of an operation of the core: a value, or a message saying why
// there is none. Nothing throws. A failure converts from KPFailure, so a
// function returns either `value` or `KPFailure{message}`.
//
// Reading value() of a failure is a programming error with one defined
// outcome: it is logged like a failed KP_CHECK (with the caller's file and
// line) and gives T's default value. error() is empty on a success.
template<typename T> class KPResult
{
public:
    KPResult(T value)
        : m_value(std::move(value))
    {
    }
    KPResult(KPFailure failure)
        : m_error(std::move(failure.message))
        , m_failed(true)
    {
    }
    static KPResult failure(QString message) { return KPFailure{std::move(message)}; }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }

    const T &value(std::source_location where = std::source_location::current()) const &
    {
        check(where);
        return m_value;
    }
    T &value(std::source_location where = std::source_location::current()) &
    {
        check(where);
        return m_value;
    }
    T &&value(std::source_location where = std::source_location::current()) &&
    {
        check(where);
        return std::move(m_value);
    }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }

    const QString &error() const { return m_error; }

private:
    void check(const std::source_location &where) const
    {
        if (m_failed)
            KPResultCheck::valueOfFailure(m_error, where);
    }

    T m_value{};
    QString m_error;
    bool m_failed = false;
};

// The outcome of an operation without a value: success, or why it failed.
template<> class KPResult<void>
{
public:
    KPResult(KPFailure failure)
        : m_error(std::move(failure.message))
        , m_failed(true)
    {
    }
    static KPResult success() { return KPResult(); }
    static KPResult failure(QString message) { return KPFailure{std::move(message)}; }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

private:
    KPResult() = default;

    QString m_error;
    bool m_failed = false;
};
