/*
 * Encodes objects in the binary property list format. Each add call either finds an equal scalar
 * in a dedup map and returns its reference, or appends the scalar's finished bytes to m_arena and
 * records their span as an Object. Containers store no bytes yet: they record a slice of m_pool
 * holding their item references, because the reference width depends on the final object count.
 * finish() then sizes every container, allocates the output once, writes all objects in creation
 * order, and fills the offset table and the 32-byte trailer. A reference is the index of its
 * Object in m_objects.
 */
#include "platform/binaryplistwriter.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

// Marks an empty slot in m_bools and m_uids.
constexpr BinaryPlistWriter::Ref kNone = std::numeric_limits<BinaryPlistWriter::Ref>::max();
// UIDs above this are stored without the dense lookup table.
constexpr quint64 kDenseUids = 1 << 24;

// Writes the low width bytes of v, most significant first: v = 300 with width 2 gives 0x01 0x2C.
// Higher bytes are dropped, so callers pick a width that fits.
void appendBigEndian(QByteArray &out, quint64 v, int width)
{
    char bytes[8];
    qToBigEndian(v, bytes);
    out.append(bytes + 8 - width, width);
}

// Reference and offset widths of 1, 2, 4 or 8 bytes, as every reader takes.
int widthFor(quint64 v)
{
    return v <= 0xff ? 1 : v <= 0xffff ? 2 : v <= 0xffffffffULL ? 4 : 8;
}

// An integer object: 1, 2, 4 or 8 bytes; negative values take 8.
void appendInteger(QByteArray &out, quint64 bits)
{
    // The sign test comes first because -1 has all 64 bits set and must take the 8-byte form; 300
    // takes the 2-byte branch, giving 0x11 0x01 0x2C.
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

// A count below 15 goes into the marker's low nibble, so a 5-character ASCII string gets 0x55.
// Larger counts set the nibble to 0x0F and follow it with an integer object, so 20 becomes 0x5F
// 0x10 0x14.
void appendMarker(QByteArray &out, int type, quint64 count)
{
    if (count < 15) {
        out.append(char((type << 4) | int(count)));
        return;
    }
    out.append(char((type << 4) | 0x0f));
    appendInteger(out, count);
}

// Copies the raw bits of the double without a numeric conversion.
quint64 bitsOf(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

// Both boolean slots start empty, so the first true and the first false each create their object.
BinaryPlistWriter::BinaryPlistWriter()
    : m_bools{kNone, kNone}
{
}

// Records the bytes appended to m_arena since start as one scalar. A length beyond quint32 would
// be cut by the length field, so it sets m_tooLarge instead, and finish() then returns empty.
BinaryPlistWriter::Ref BinaryPlistWriter::addScalar(qsizetype start)
{
    const quint64 length = quint64(m_arena.size() - start);
    m_tooLarge = m_tooLarge || length > std::numeric_limits<quint32>::max();
    m_objects.push_back({quint64(start), quint32(length), 0});
    return m_objects.size() - 1;
}

// Shared dedup for integers, reals and dates. try_emplace inserts a placeholder, so one lookup
// both detects a repeat and leaves a slot to fill. Keys are bit patterns, so 0.0 and -0.0 become
// two objects.
BinaryPlistWriter::Ref BinaryPlistWriter::number(std::unordered_map<quint64, Ref> &seen,
                                                 quint64 key, quint8 marker, quint64 bits)
{
    const auto [it, added] = seen.try_emplace(key, 0);
    if (!added)
        return it->second;
    const qsizetype start = m_arena.size();
    if (marker == 0x10) {
        appendInteger(m_arena, bits);
    } else {
        m_arena.append(char(marker));
        appendBigEndian(m_arena, bits, 8);
    }
    it->second = addScalar(start);
    return it->second;
}

BinaryPlistWriter::Ref BinaryPlistWriter::boolean(bool value)
{
    // Index 1 holds true and index 0 holds false; the new reference is written back through this
    // slot.
    Ref &known = m_bools[value ? 1 : 0];
    if (known == kNone) {
        const qsizetype start = m_arena.size();
        m_arena.append(char(value ? 0x09 : 0x08));
        known = addScalar(start);
    }
    return known;
}

BinaryPlistWriter::Ref BinaryPlistWriter::integer(quint64 bits)
{
    return number(m_integers, bits, 0x10, bits);
}

BinaryPlistWriter::Ref BinaryPlistWriter::real(double value)
{
    // Reals and dates use separate maps, so a real and a date with the same bits stay separate
    // objects with their own markers.
    return number(m_reals, bitsOf(value), 0x23, bitsOf(value));
}

BinaryPlistWriter::Ref BinaryPlistWriter::date(double referenceSeconds)
{
    return number(m_dates, bitsOf(referenceSeconds), 0x33, bitsOf(referenceSeconds));
}

BinaryPlistWriter::Ref BinaryPlistWriter::uid(quint64 value)
{
    // Values below kDenseUids are found by index in m_uids, without hashing; larger values skip
    // the table and get a new object on each call.
    const bool dense = value < kDenseUids;
    if (dense && value < m_uids.size() && m_uids[value] != kNone)
        return m_uids[value];
    const qsizetype start = m_arena.size();
    const int width = widthFor(value);
    // The low nibble holds the byte width minus one: 300 needs 2 bytes, giving 0x81 0x01 0x2C.
    m_arena.append(char(0x80 | (width - 1)));
    appendBigEndian(m_arena, value, width);
    const Ref ref = addScalar(start);
    if (dense) {
        if (value >= m_uids.size())
            m_uids.resize(std::max<size_t>(value + 1, m_uids.size() * 2), kNone);
        m_uids[value] = ref;
    }
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::string(const QString &text)
{
    const auto [it, added] = m_strings.try_emplace(text, 0);
    if (!added)
        return it->second;
    const qsizetype start = m_arena.size();
    bool ascii = true;
    // Any code unit of 0x80 or above switches the whole string to big-endian UTF-16.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // The count is in UTF-16 code units, so a character outside the BMP counts as 2.
    const quint64 length = quint64(text.size());
    if (ascii) {
        appendMarker(m_arena, 0x5, length);
        const qsizetype at = m_arena.size();
        m_arena.resize(at + text.size());
        char *out = m_arena.data() + at;
        for (const QChar c : text)
            *out++ = char(c.unicode());
    } else {
        appendMarker(m_arena, 0x6, length);
        const qsizetype at = m_arena.size();
        m_arena.resize(at + 2 * text.size());
        qToBigEndian<quint16>(text.utf16(), text.size(), m_arena.data() + at);
    }
    it->second = addScalar(start);
    return it->second;
}

BinaryPlistWriter::Ref BinaryPlistWriter::stringUtf8(QByteArrayView utf8)
{
    // Decodes to QString, so UTF-8 text deduplicates against the same text added through string().
    return string(QString::fromUtf8(utf8));
}

BinaryPlistWriter::Ref BinaryPlistWriter::data(QByteArrayView bytes)
{
    // Copies the view into an owned key, which the hash keeps beyond the caller's buffer.
    const QByteArray key = bytes.toByteArray();
    const auto it = m_data.constFind(key);
    if (it != m_data.constEnd())
        return *it;
    const qsizetype start = m_arena.size();
    appendMarker(m_arena, 0x4, quint64(bytes.size()));
    m_arena.append(bytes);
    const Ref ref = addScalar(start);
    m_data.insert(key, ref);
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::array(std::span<const Ref> items)
{
    m_tooLarge = m_tooLarge || items.size() > std::numeric_limits<quint32>::max();
    m_objects.push_back({m_pool.size(), quint32(items.size()), 0xA0});
    for (const Ref item : items)
        m_pool.push_back(quint32(item));
    return m_objects.size() - 1;
}

BinaryPlistWriter::Ref BinaryPlistWriter::dictionary(std::span<const Ref> pairs)
{
    // The format wants the keys, then the values.
    m_tooLarge = m_tooLarge || pairs.size() > std::numeric_limits<quint32>::max();
    // length counts keys and values together, and finish() halves it for the marker. Keys at even
    // positions go into the pool first, then values at odd positions.
    m_objects.push_back({m_pool.size(), quint32(pairs.size()), 0xD0});
    for (size_t i = 0; i < pairs.size(); i += 2)
        m_pool.push_back(quint32(pairs[i]));
    for (size_t i = 1; i < pairs.size(); i += 2)
        m_pool.push_back(quint32(pairs[i]));
    return m_objects.size() - 1;
}

QByteArray BinaryPlistWriter::finish(Ref top) const
{
    // An empty writer also returns empty here, because any top is then out of range.
    if (m_tooLarge || m_objects.size() > std::numeric_limits<quint32>::max() ||
        top >= m_objects.size())
        return {};
    const quint64 count = m_objects.size();
    // References only need to reach the last index: 300 objects give a largest reference of 299,
    // which needs 2 bytes.
    const int refSize = widthFor(count ? count - 1 : 0);
    // The count's extra bytes: none below 15, otherwise an integer marker plus its width, matching
    // the writing loop below.
    auto countBytes = [](quint64 n) { return n < 15 ? 0 : 1 + widthFor(n); };

    // Sizes first, so the bytes go straight into place.
    quint64 tableOffset = 8 + quint64(m_arena.size());
    for (const Object &o : m_objects) {
        if (o.marker) {
            const quint64 n = o.marker == 0xD0 ? quint64(o.length) / 2 : quint64(o.length);
            // Each container takes a marker, its count bytes and one reference per entry: 20 items
            // at refSize 1 take 1 + 2 + 20 = 23 bytes.
            tableOffset += 1 + countBytes(n) + quint64(o.length) * refSize;
        }
    }
    // Every object starts below tableOffset, so this width fits every offset.
    const int offsetSize = widthFor(tableOffset);
    QByteArray out(qsizetype(tableOffset + count * offsetSize + 32), Qt::Uninitialized);
    char *p = out.data();
    char *table = p + tableOffset;
    auto put = [](char *&at, quint64 v, int width) {
        char bytes[8];
        qToBigEndian(v, bytes);
        std::memcpy(at, bytes + 8 - width, size_t(width));
        at += width;
    };
    std::memcpy(p, "bplist00", 8);
    char *at = p + 8;
    for (const Object &o : m_objects) {
        // Offsets go into the table in creation order, so entry i belongs to reference i.
        put(table, quint64(at - p), offsetSize);
        if (!o.marker) {
            std::memcpy(at, m_arena.constData() + o.offset, size_t(o.length));
            at += o.length;
            continue;
        }
        const quint64 n = o.marker == 0xD0 ? quint64(o.length) / 2 : quint64(o.length);
        if (n < 15) {
            *at++ = char(o.marker | n);
        } else {
            *at++ = char(o.marker | 0x0f);
            const int width = widthFor(n);
            *at++ = char(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3));
            put(at, n, width);
        }
        const quint32 *ref = m_pool.data() + o.offset;
        for (quint32 i = 0; i < o.length; ++i)
            put(at, ref[i], refSize);
    }
    // Trailer: six zero bytes and the two widths, then the object count, the top reference and the
    // table offset as 8-byte values.
    std::memset(table, 0, 6);
    table += 6;
    *table++ = char(offsetSize);
    *table++ = char(refSize);
    put(table, count, 8);
    put(table, top, 8);
    put(table, tableOffset, 8);
    return out;
}
