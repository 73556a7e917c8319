/*
 * Rewrites a binary property list whose offset table or object references use a byte width other
 * than 1, 2, 4 or 8 into one that uses them. It reads the 32-byte trailer, checks that the offset
 * table fits the data, and copies each object in index order, rewriting the references inside
 * arrays, sets and dictionaries at a new width. A new offset table and trailer follow. Any
 * inconsistency found on the way returns the input unchanged.
 */
#include "model/kpprojectfileplist.h"

#include <algorithm>
#include <vector>

namespace {

// Most significant byte first: bytes 01 02 03 with width 3 give 0x010203 = 66051.
quint64 readBigEndian(const uchar *p, int width)
{
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

void appendBigEndian(QByteArray &out, quint64 v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}

bool standard(int width)
{
    return width == 1 || width == 2 || width == 4 || width == 8;
}

// The smallest standard width that holds `largest`: 300 gives 2, 70000 gives 4; 3 never comes out.
int widthFor(quint64 largest)
{
    if (largest < (quint64(1) << 8))
        return 1;
    if (largest < (quint64(1) << 16))
        return 2;
    if (largest < (quint64(1) << 32))
        return 4;
    return 8;
}

} // namespace

QByteArray KPProjectFilePlist::withStandardWidths(const QByteArray &data)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const quint64 size = quint64(data.size());
    // The smallest list: an 8-byte header, one object byte and the 32-byte trailer.
    if (size < 8 + 1 + 32 || !data.startsWith("bplist0"))
        return data;
    const uchar *trailer = bytes + size - 32;
    // In the trailer, bytes 6 and 7 hold the offset and reference widths, then object count, top
    // object and table offset follow as 8-byte big-endian numbers.
    const int offsetWidth = trailer[6];
    const int refWidth = trailer[7];
    if (standard(offsetWidth) && standard(refWidth))
        return data;
    const quint64 count = readBigEndian(trailer + 8, 8);
    const quint64 top = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    // The count is bounded by a division before it is multiplied, so `count * offsetWidth` cannot
    // overflow; the table must end exactly where the trailer starts.
    if (offsetWidth < 1 || offsetWidth > 8 || refWidth < 1 || refWidth > 8 || count < 1 ||
        top >= count || tableOffset < 9 || tableOffset >= size ||
        count > (size - tableOffset) / quint64(offsetWidth) ||
        tableOffset + count * quint64(offsetWidth) + 32 != size)
        return data;

    std::vector<quint64> offsets(count);
    for (quint64 i = 0; i < count; ++i) {
        offsets[i] = readBigEndian(bytes + tableOffset + i * quint64(offsetWidth), offsetWidth);
        // Every object must start after the header and before the offset table.
        if (offsets[i] < 8 || offsets[i] >= tableOffset)
            return data;
    }
    // Objects lie back to back: each one ends where the next begins.
    std::vector<quint64> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    // An object's end is the next larger start, or the table for the last one; two indices with
    // the same offset both get the same span.
    const auto endOf = [&](quint64 offset) {
        const auto next = std::upper_bound(sorted.begin(), sorted.end(), offset);
        return next == sorted.end() ? tableOffset : *next;
    };

    // References are object indices 0 to count-1: 70000 objects give a largest index of 69999 and
    // 4-byte references.
    const int newRefWidth = widthFor(count - 1);
    QByteArray objects;
    objects.reserve(qsizetype(tableOffset));
    std::vector<quint64> newOffsets(count);
    for (quint64 i = 0; i < count; ++i) {
        const quint64 start = offsets[i];
        const quint64 end = endOf(start);
        // Objects are laid out in index order, not file order, so each new offset is the 8 header
        // bytes plus what is already copied.
        newOffsets[i] = 8 + quint64(objects.size());
        const uchar marker = bytes[start];
        const int type = marker >> 4;
        // High nibble 0xA is an array, 0xC a set, 0xD a dictionary; every other object holds no
        // references and is copied byte for byte.
        if (type != 0xA && type != 0xC && type != 0xD) {
            objects.append(reinterpret_cast<const char *>(bytes + start), qsizetype(end - start));
            continue;
        }
        // A container: its count as written, then its references widened.
        quint64 pos = start + 1;
        // A low nibble of 0xF means an integer object follows with the real count: marker 0x1 with
        // width 2^low nibble, so 0x11 is a 2-byte count.
        quint64 n = marker & 0x0f;
        if (n == 0x0f) {
            if (pos >= end || (bytes[pos] >> 4) != 0x1 || (bytes[pos] & 0x0f) > 3)
                return data;
            const int width = 1 << (bytes[pos] & 0x0f);
            if (pos + 1 + quint64(width) > end)
                return data;
            n = readBigEndian(bytes + pos + 1, width);
            pos += 1 + quint64(width);
        }
        // A dictionary lists n key references, then n value references.
        const quint64 refs = type == 0xD ? 2 * n : n;
        // All references must fit inside the object's own span.
        if (n > end || refs > (end - pos) / quint64(refWidth))
            return data;
        // The marker and any count object are copied as written; only the references change width.
        objects.append(reinterpret_cast<const char *>(bytes + start), qsizetype(pos - start));
        for (quint64 r = 0; r < refs; ++r) {
            const quint64 ref = readBigEndian(bytes + pos + r * quint64(refWidth), refWidth);
            if (ref >= count)
                return data;
            appendBigEndian(objects, ref, newRefWidth);
        }
    }

    const quint64 newTableOffset = 8 + quint64(objects.size());
    // Every new offset is below the new table offset, so a width that holds that offset holds them
    // all.
    const int newOffsetWidth = widthFor(newTableOffset);
    QByteArray out;
    out.reserve(qsizetype(newTableOffset + count * quint64(newOffsetWidth) + 32));
    out.append(data.constData(), 8);
    out.append(objects);
    for (quint64 offset : newOffsets)
        appendBigEndian(out, offset, newOffsetWidth);
    // Indices are unchanged, so the count and top object carry over; only the widths and table
    // offset are new.
    out.append(QByteArray(6, '\0'));
    out.append(char(newOffsetWidth));
    out.append(char(newRefWidth));
    appendBigEndian(out, count, 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, newTableOffset, 8);
    return out;
}
