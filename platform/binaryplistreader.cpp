/*
 * Decodes a binary property list in place. open() checks the "bplist00" magic and the 32-byte
 * trailer, then records the offset and reference widths, the object count, the top object and
 * where the offset table starts. object() looks up one table entry and decodes the marker byte,
 * and for data, strings and containers it checks the length against the bytes before the table.
 * bytes(), string() and equals() then read the payload at the recorded position. object() relies
 * on a successful open(), since a failed one leaves the count at zero and every index is rejected.
 */
#include "platform/binaryplistreader.h"

#include <algorithm>
#include <cstring>

namespace {

using Reader = BinaryPlistReader;

constexpr quint64 kHeaderSize = 8;
constexpr quint64 kTrailerSize = 32;

// The problem text is a static string literal, so the pointer stays valid after this returns.
BinaryPlistReader::Object invalid(const char *problem)
{
    BinaryPlistReader::Object o;
    o.problem = problem;
    return o;
}

} // namespace

// State is reset before any check, so a failed open never leaves an earlier list readable.
bool BinaryPlistReader::open(QByteArrayView data)
{
    m_bytes = reinterpret_cast<const uchar *>(data.data());
    m_size = quint64(data.size());
    m_count = 0;
    m_error.clear();
    if (!data.startsWith("bplist00")) {
        m_error = QStringLiteral("not a binary property list");
        return false;
    }
    // At least 41 bytes are needed: the 8-byte header, one object byte and the trailer.
    if (m_size < kHeaderSize + 1 + kTrailerSize) {
        m_error = QStringLiteral("binary property list too short");
        return false;
    }
    const uchar *trailer = m_bytes + m_size - kTrailerSize;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 count = Reader::readBigEndian(trailer + 8, 8);
    const quint64 top = Reader::readBigEndian(trailer + 16, 8);
    const quint64 table = Reader::readBigEndian(trailer + 24, 8);
    // Objects must lie between the header and the table, and the table must end before the
    // trailer. The division bounds the count without overflow: with 2-byte offsets and 100 bytes
    // of table, at most 50 objects.
    const quint64 tableEnd = m_size - kTrailerSize;
    // Widths need not be powers of two: some writers use 3 bytes.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || count < 1 ||
        top >= count || table <= kHeaderSize || table > tableEnd ||
        count > (tableEnd - table) / quint64(offsetSize)) {
        m_error = QStringLiteral("binary property list has a damaged trailer");
        return false;
    }
    // The largest index, count - 1, must fit in a reference, so 1-byte references allow at most
    // 256 objects.
    if (refSize < 8 && count - 1 >= (quint64(1) << (8 * refSize))) {
        m_error = QStringLiteral("binary property list references too narrow");
        return false;
    }
    m_count = count;
    m_top = top;
    m_table = table;
    m_offsetSize = offsetSize;
    m_refSize = refSize;
    return true;
}

BinaryPlistReader::Object BinaryPlistReader::object(quint64 index) const
{
    if (index >= m_count)
        return invalid("reference beyond the objects");
    const quint64 at =
        Reader::readBigEndian(m_bytes + m_table + index * quint64(m_offsetSize), m_offsetSize);
    // The table offset serves as the end of all object data, and every later width and length
    // check measures against it.
    if (at < kHeaderSize || at >= m_table)
        return invalid("object offset out of range");
    const uchar marker = m_bytes[at];
    const int info = marker & 0x0f;
    quint64 pos = at + 1;
    Object o;
    switch (marker >> 4) {
    case 0x0:
        // Info 0 is null, 8 is false and 9 is true; other singleton values are rejected.
        if (info == 0) {
            o.type = Type::Null;
        } else if (info == 8 || info == 9) {
            o.type = Type::Bool;
            o.integer = info == 9;
        } else {
            return invalid("unknown marker");
        }
        return o;
    case 0x1: {
        if (info > 4)
            return invalid("integer of unknown width");
        // Info 0 to 4 gives widths of 1, 2, 4, 8 and 16 bytes.
        const quint64 width = quint64(1) << info;
        if (width > m_table - pos)
            return invalid("integer beyond the data");
        // 16-byte integers: the low 64 bits.
        o.integer = width == 16 ? Reader::readBigEndian(m_bytes + pos + 8, 8)
                                : Reader::readBigEndian(m_bytes + pos, int(width));
        o.type = Type::Integer;
        return o;
    }
    case 0x2:
    case 0x3: {
        if (info != 2 && info != 3)
            return invalid("real of unknown width");
        const quint64 width = quint64(1) << info;
        if (width > m_table - pos)
            return invalid("real beyond the data");
        // A 4-byte float is reinterpreted from its bits and widened to double.
        if (width == 4) {
            const quint32 bits = quint32(Reader::readBigEndian(m_bytes + pos, 4));
            float f;
            std::memcpy(&f, &bits, sizeof f);
            o.real = f;
        } else {
            const quint64 bits = Reader::readBigEndian(m_bytes + pos, 8);
            std::memcpy(&o.real, &bits, sizeof o.real);
        }
        // Marker 0x3 is a date stored in the same 8-byte real encoding.
        o.type = (marker >> 4) == 0x2 ? Type::Real : Type::Date;
        return o;
    }
    case 0x8: {
        // A UID takes info + 1 bytes, so 1 to 16. Any bytes beyond the low 8 must be zero and are
        // skipped.
        const quint64 width = quint64(info) + 1;
        if (width > m_table - pos)
            return invalid("UID beyond the data");
        if (width > 8) {
            for (quint64 i = 0; i < width - 8; ++i) {
                if (m_bytes[pos + i] != 0)
                    return invalid("UID wider than 64 bits");
            }
            pos += width - 8;
        }
        o.integer = Reader::readBigEndian(m_bytes + pos, int(std::min<quint64>(width, 8)));
        o.type = Type::Uid;
        return o;
    }
    // These kinds fall through to the shared length decoding below.
    case 0x4:
        o.type = Type::Data;
        break;
    case 0x5:
        o.type = Type::AsciiString;
        break;
    case 0x6:
        o.type = Type::Utf16String;
        break;
    case 0xA:
        o.type = Type::Array;
        break;
    case 0xC:
        o.type = Type::Set;
        break;
    case 0xD:
        o.type = Type::Dictionary;
        break;
    default:
        return invalid("unknown marker");
    }

    // Objects with a length: in the marker, or in an integer object after it.
    quint64 count = quint64(info);
    // Info 0xF means the length follows as an integer object of 1, 2, 4 or 8 bytes. For example,
    // 0x5F 0x10 0x2C is an ASCII string of 44 bytes.
    if (info == 0x0f) {
        if (pos >= m_table)
            return invalid("length beyond the data");
        const uchar lengthMarker = m_bytes[pos];
        if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0x0f) > 3)
            return invalid("damaged length");
        const quint64 width = quint64(1) << (lengthMarker & 0x0f);
        if (width > m_table - pos - 1)
            return invalid("length beyond the data");
        count = Reader::readBigEndian(m_bytes + pos + 1, int(width));
        pos += 1 + width;
    }
    // Unit is the bytes per counted element. A dictionary stores all its key references and then
    // all its value references, so each pair costs two references.
    quint64 unit = 1;
    switch (o.type) {
    case Type::Utf16String:
        unit = 2;
        break;
    case Type::Array:
    case Type::Set:
        unit = quint64(m_refSize);
        break;
    case Type::Dictionary:
        unit = 2 * quint64(m_refSize);
        break;
    default:
        break;
    }
    // The division avoids overflowing count * unit: with 2-byte references and 10 bytes left, a
    // dictionary may claim at most 2 pairs.
    if (count > (m_table - pos) / unit)
        return invalid("length beyond the data");
    o.count = count;
    o.position = pos;
    return o;
}

// The view points into the caller's data and is valid only while that data lives.
QByteArrayView BinaryPlistReader::bytes(const Object &o) const
{
    if (o.type != Type::Data && o.type != Type::AsciiString)
        return {};
    return {m_bytes + o.position, qsizetype(o.count)};
}

QString BinaryPlistReader::string(const Object &o) const
{
    if (o.type == Type::AsciiString)
        return QString::fromUtf8(bytes(o));
    if (o.type != Type::Utf16String)
        return {};
    // Big-endian code units are swapped straight into the string's buffer.
    QString text(qsizetype(o.count), Qt::Uninitialized);
    auto *units = reinterpret_cast<char16_t *>(text.data());
    qFromBigEndian<quint16>(m_bytes + o.position, qsizetype(o.count), units);
    const qsizetype n = text.size();
    // A high surrogate followed by a low one is kept and the pair skipped; any other surrogate
    // unit becomes U+FFFD, so D800 0041 reads as FFFD 0041.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (u < 0xd800 || u > 0xdfff)
            continue;
        if (u <= 0xdbff && i + 1 < n && units[i + 1] >= 0xdc00 && units[i + 1] <= 0xdfff)
            ++i; // a pair
        else
            units[i] = 0xfffd;
    }
    return text;
}

bool BinaryPlistReader::equals(const Object &o, QLatin1StringView text) const
{
    if (o.type == Type::AsciiString)
        return bytes(o) == QByteArrayView(text.data(), text.size());
    // The length check avoids decoding a UTF-16 string that cannot match.
    if (o.type == Type::Utf16String)
        return o.count == quint64(text.size()) && string(o) == text;
    return false;
}
