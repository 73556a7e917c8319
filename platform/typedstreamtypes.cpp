/*
 * Parses the type strings that head each typedstream group into a tree of TypedStreamType values.
 * parseOne reads one type at a position and moves the position past it, recursing into struct
 * members and array elements. parseTypedStreamTypes repeats this until the text is used up, and
 * splitTypedStreamTypes keeps only each type's own text. Each type also gets minBytes, a lower
 * bound on the stream bytes its value takes, which a reader can compare with the data left before
 * reading.
 */
#include "platform/typedstreamtypes.h"

#include <algorithm>
#include <limits>

namespace {

// Bounds the recursion of parseOne: a struct or array nested more than 16 levels below a top-level
// type fails instead of recursing further.
constexpr int kMaxTypeDepth = 16;
constexpr qint64 kMaxArrayCount = std::numeric_limits<qint32>::max();
// Cap for minBytes. Two capped values added together stay below half of the qint64 range, so the
// sums and products below cannot overflow.
constexpr qint64 kMaxMinBytes = std::numeric_limits<qint64>::max() / 4;
constexpr QByteArrayView kScalarCodes = "cCBsSiIlLqQfd*:+#@!";

std::optional<TypedStreamType> parseOne(QByteArrayView text, qsizetype &pos, int depth)
{
    if (pos >= text.size() || depth > kMaxTypeDepth)
        return std::nullopt;
    const qsizetype start = pos;
    const char c = text[pos];
    TypedStreamType type;
    if (kScalarCodes.contains(c)) {
        ++pos;
        type.code = c;
        // '!' reads nothing from the stream. Every other scalar begins with at least one byte.
        type.minBytes = c == '!' ? 0 : 1;
    } else if (c == '{') {
        ++pos;
        type.code = '{';
        // The name runs up to '=' or '}'. "{_NSPoint}" ends here with a name and no members, while
        // a bracket inside the name is rejected.
        while (pos < text.size() && text[pos] != '=' && text[pos] != '}') {
            const char n = text[pos];
            if (n == '{' || n == '[' || n == '(' || n == ']' || n == ')')
                return std::nullopt;
            ++pos;
        }
        if (pos >= text.size())
            return std::nullopt;
        type.name = text.sliced(start + 1, pos - start - 1).toByteArray();
        if (text[pos] == '=') {
            ++pos;
            while (pos < text.size() && text[pos] != '}') {
                auto member = parseOne(text, pos, depth + 1);
                if (!member)
                    return std::nullopt;
                type.minBytes = std::min(kMaxMinBytes, type.minBytes + member->minBytes);
                type.members.push_back(std::move(*member));
            }
            if (pos >= text.size())
                return std::nullopt;
        }
        ++pos; // '}'
    } else if (c == '[') {
        ++pos;
        type.code = '[';
        qint64 count = 0;
        const qsizetype digits = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            count = count * 10 + (text[pos] - '0');
            // Checked after each digit, so "[99999999999c]" fails as soon as the count passes the
            // qint32 maximum instead of overflowing.
            if (count > kMaxArrayCount)
                return std::nullopt;
            ++pos;
        }
        if (pos == digits)
            return std::nullopt;
        auto element = parseOne(text, pos, depth + 1);
        if (!element || pos >= text.size() || text[pos] != ']')
            return std::nullopt;
        ++pos;
        // An array of values that take no bytes would let a few bytes of
        // input stand for any number of values.
        if (count > 0 && element->minBytes == 0)
            return std::nullopt;
        type.count = count;
        // Saturating product. For "[16f]" each float takes at least 1 byte, so the array takes at
        // least 16.
        if (element->minBytes > 0)
            type.minBytes =
                count > kMaxMinBytes / element->minBytes ? kMaxMinBytes : count * element->minBytes;
        type.members.push_back(std::move(*element));
    } else {
        return std::nullopt;
    }
    // Covers the whole type, brackets included. For example, "{_NSPoint=ff}" rather than only its
    // members.
    type.text = text.sliced(start, pos - start).toByteArray();
    return type;
}

} // namespace

std::optional<std::vector<TypedStreamType>> parseTypedStreamTypes(QByteArrayView text)
{
    // Empty text is malformed rather than an empty list.
    if (text.isEmpty())
        return std::nullopt;
    std::vector<TypedStreamType> types;
    qsizetype pos = 0;
    while (pos < text.size()) {
        auto type = parseOne(text, pos, 0);
        if (!type)
            return std::nullopt;
        types.push_back(std::move(*type));
    }
    return types;
}

std::optional<QList<QByteArray>> splitTypedStreamTypes(QByteArrayView text)
{
    const auto types = parseTypedStreamTypes(text);
    if (!types)
        return std::nullopt;
    QList<QByteArray> texts;
    texts.reserve(qsizetype(types->size()));
    for (const auto &type : *types)
        texts.append(type.text);
    return texts;
}
