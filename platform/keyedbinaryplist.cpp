#include "platform/keyedbinaryplist.h"

#include <QtEndian>

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMaxDepth = 64;

struct Flat
{
    qsizetype offset = 0; // scalars: their encoded bytes in the arena
    qsizetype length = 0;
    quint8 marker = 0;         // containers: 0xA0 or 0xD0; 0 for scalars
    std::vector<quint64> refs; // arrays: items; dictionaries: keys, then values
};

void appendBigEndian(QByteArray &out, quint64 v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// Reference and offset widths of 1, 2, 4 or 8 bytes, as every reader takes.
int widthFor(quint64 v)
{
    return v <= 0xff ? 1 : v <= 0xffff ? 2 : v <= 0xffffffffULL ? 4 : 8;
}

// An integer object: 1, 2, 4 or 8 bytes; negative values take 8.
void appendInteger(QByteArray &out, quint64 bits)
{
    if (qint64(bits) < 0 || bits > 0xffffffffULL) {
        out.append(char(0x13));
        appendBigEndian(out, bits, 8);
    } else if (bits > 0xffff) {
        out.append(char(0x12));
        appendBigEndian(out, bits, 4);
    } else if (bits > 0xff) {
        out.append(char(0x11));
        appendBigEndian(out, bits, 2);
    } else {
        out.append(char(0x10));
        out.append(char(bits));
    }
}

void appendMarker(QByteArray &out, int type, quint64 count)
{
    if (count < 15) {
        out.append(char((type << 4) | int(count)));
        return;
    }
    out.append(char((type << 4) | 0x0f));
    appendInteger(out, count);
}

void appendDouble(QByteArray &out, quint8 marker, double v)
{
    out.append(char(marker));
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    appendBigEndian(out, bits, 8);
}

void appendString(QByteArray &out, const char *text, quint64 length)
{
    bool ascii = true;
    for (quint64 i = 0; i < length && ascii; ++i)
        ascii = uchar(text[i]) < 0x80;
    if (ascii) {
        appendMarker(out, 0x5, length);
        out.append(text, qsizetype(length));
        return;
    }
    const QString s = QString::fromUtf8(text, qsizetype(length));
    appendMarker(out, 0x6, quint64(s.size()));
    for (const QChar c : s)
        appendBigEndian(out, c.unicode(), 2);
}

// Flattens the tree into the object table. Scalars are encoded into one arena
// as they come; an equal scalar seen before gives the earlier object.
class Flattener
{
public:
    bool add(plist_t node, int depth, quint64 &index);

    std::vector<Flat> objects;
    QByteArray arena;

private:
    // The scalar just encoded at the arena's end from `start`: a new object,
    // or an earlier equal one (and the bytes are dropped).
    quint64 scalar(qsizetype start, std::unordered_map<std::string, quint64> &seen)
    {
        std::string key(arena.constData() + start, size_t(arena.size() - start));
        const auto [it, added] = seen.try_emplace(std::move(key), objects.size());
        if (!added) {
            arena.truncate(start);
            return it->second;
        }
        objects.push_back({start, arena.size() - start, 0, {}});
        return it->second;
    }
    quint64 number(quint64 key, std::unordered_map<quint64, quint64> &seen,
                   const std::function<void()> &encode)
    {
        const auto it = seen.find(key);
        if (it != seen.end())
            return it->second;
        const qsizetype start = arena.size();
        encode();
        const quint64 index = objects.size();
        objects.push_back({start, arena.size() - start, 0, {}});
        seen.emplace(key, index);
        return index;
    }

    std::unordered_map<std::string, quint64> m_strings;
    std::unordered_map<std::string, quint64> m_data;
    std::unordered_map<quint64, quint64> m_integers;
    std::unordered_map<quint64, quint64> m_reals;
    std::unordered_map<quint64, quint64> m_dates;
    std::unordered_map<quint64, quint64> m_uids;
    std::unordered_map<quint64, quint64> m_bools;
};

bool Flattener::add(plist_t node, int depth, quint64 &index)
{
    if (depth > kMaxDepth)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        index = number(v != 0, m_bools, [&] { arena.append(char(v ? 0x09 : 0x08)); });
        return true;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        index = number(v, m_integers, [&] { appendInteger(arena, v); });
        return true;
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        index = number(bits, m_reals, [&] { appendDouble(arena, 0x23, v); });
        return true;
    }
    case PLIST_DATE: {
        int32_t secs = 0;
        int32_t usecs = 0;
        plist_get_date_val(node, &secs, &usecs);
        const double v = secs + usecs / 1e6;
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        index = number(bits, m_dates, [&] { appendDouble(arena, 0x33, v); });
        return true;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        index = number(v, m_uids, [&] {
            const int width = v <= 0xff ? 1 : v <= 0xffff ? 2 : v <= 0xffffffffULL ? 4 : 8;
            arena.append(char(0x80 | (width - 1)));
            appendBigEndian(arena, v, width);
        });
        return true;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        const qsizetype start = arena.size();
        appendMarker(arena, 0x4, length);
        arena.append(bytes, qsizetype(length));
        index = scalar(start, m_data);
        return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        const qsizetype start = arena.size();
        appendString(arena, text ? text : "", text ? length : 0);
        index = scalar(start, m_strings);
        return true;
    }
    case PLIST_ARRAY: {
        index = objects.size();
        objects.push_back({0, 0, 0xA0, {}});
        std::vector<quint64> refs;
        refs.reserve(plist_array_get_size(node));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        bool ok = true;
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item)
                break;
            quint64 ref;
            if (!(ok = add(item, depth + 1, ref)))
                break;
            refs.push_back(ref);
        }
        std::free(it);
        objects[index].refs = std::move(refs);
        return ok;
    }
    case PLIST_DICT: {
        index = objects.size();
        objects.push_back({0, 0, 0xD0, {}});
        std::vector<quint64> keys;
        std::vector<quint64> values;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key || !value) {
                std::free(key);
                break;
            }
            const qsizetype start = arena.size();
            appendString(arena, key, std::strlen(key));
            std::free(key);
            keys.push_back(scalar(start, m_strings));
            quint64 v;
            if (!(ok = add(value, depth + 1, v)))
                break;
            values.push_back(v);
        }
        std::free(it);
        keys.insert(keys.end(), values.begin(), values.end());
        objects[index].refs = std::move(keys);
        return ok;
    }
    default:
        return false;
    }
}

} // namespace

QByteArray keyedBinaryPlist(void *plist)
{
    Flattener flat;
    quint64 top;
    if (!plist || !flat.add(plist_t(plist), 0, top))
        return {};
    const quint64 count = flat.objects.size();
    const int refSize = widthFor(count - 1);

    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    offsets.reserve(count);
    for (const Flat &o : flat.objects) {
        offsets.push_back(quint64(out.size()));
        if (!o.marker) {
            out.append(flat.arena.constData() + o.offset, o.length);
            continue;
        }
        const quint64 n = o.marker == 0xD0 ? o.refs.size() / 2 : o.refs.size();
        appendMarker(out, o.marker >> 4, n);
        for (quint64 ref : o.refs)
            appendBigEndian(out, ref, refSize);
    }
    const quint64 tableOffset = quint64(out.size());
    const int offsetSize = widthFor(tableOffset);
    for (quint64 offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, count, 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}
