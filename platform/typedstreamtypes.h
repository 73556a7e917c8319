#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>
#include <vector>

// One Objective-C type of a typedstream type string ("i", "@",
// "{_NSPoint=ff}", "[16c]"...).
struct TypedStreamType
{
    char code = 0;                        // the scalar code; '{' for a struct, '[' for an array
    QByteArray text;                      // the type as written
    QByteArray name;                      // struct name
    qint64 count = 0;                     // array length
    qint64 minBytes = 0;                  // the fewest stream bytes a value of this type takes
    std::vector<TypedStreamType> members; // struct fields; an array's element type
};

// Splits a group's type string into single types. Nullopt for malformed or
// unsupported types (unions, pointers, arrays of values that take no bytes)
// and for nesting deeper than a sane limit.
std::optional<std::vector<TypedStreamType>> parseTypedStreamTypes(QByteArrayView text);

// The single types of a type string as texts ("cff" -> "c", "f", "f").
std::optional<QList<QByteArray>> splitTypedStreamTypes(QByteArrayView text);
