#pragma once

#include <QString>

#include <utility>
#include <variant>

// Why an import gave no project: a sentence for the user, already translated.
struct ImportError
{
    QString message;
};

// A value or the reason there is none. The importers never throw; the caller
// looks at ok() and takes either value() or error().
template<typename T> class ImportResult
{
public:
    ImportResult(T value)
        : m_data(std::in_place_index<0>, std::move(value))
    {
    }
    ImportResult(ImportError error)
        : m_data(std::in_place_index<1>, std::move(error))
    {
    }

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() & { return std::get<0>(m_data); }
    const T &value() const & { return std::get<0>(m_data); }
    T &&value() && { return std::get<0>(std::move(m_data)); }
    const ImportError &error() const { return std::get<1>(m_data); }

private:
    std::variant<T, ImportError> m_data;
};
