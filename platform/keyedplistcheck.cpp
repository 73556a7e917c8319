/*
 * Checks a property list's structure before it is parsed: a "bplist0" prefix selects the binary
 * check, and anything else is scanned as XML. The binary check validates the 32-byte trailer and
 * offset table, then walks containers depth first with an explicit stack, rejecting references
 * that lead back into the current path and nesting past maxDepth. Finished objects keep their
 * height, so a shared subtree is walked once and only its height is checked again where it recurs.
 * The XML check only counts open array and dict tags across the text; it does not parse the XML.
 */
#include "platform/keyedplistcheck.h"

#include <algorithm>
#include <vector>

namespace {

// Reads size bytes, most significant first: 01 02 gives 0x0102, or 258.
quint64 readBigEndian(const uchar *p, int size)
{
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool checkBinary(QByteArrayView data, int maxDepth, QString *error)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    const quint64 size = quint64(data.size());
    // The smallest list is the 8-byte header, one 1-byte object and the 32-byte trailer.
    if (size < 8 + 1 + 32)
        return failWith(error, QStringLiteral("binary property list too short"));
    const uchar *trailer = bytes + size - 32;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 count = readBigEndian(trailer + 8, 8);
    const quint64 top = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    // Widths need not be powers of two: libplist writes 3-byte ones.
    auto validWidth = [](int w) { return w >= 1 && w <= 8; };
    // The offset table must end exactly where the trailer starts, e.g. 3 entries of width 2 at
    // offset 100 need a size of 100 + 6 + 32 = 138.
    if (!validWidth(offsetSize) || !validWidth(refSize) || count < 1 || top >= count ||
        tableOffset < 9 || tableOffset >= size || count > size / quint64(offsetSize) ||
        tableOffset + count * quint64(offsetSize) + 32 != size)
        return failWith(error, QStringLiteral("binary property list has a damaged trailer"));
    // Every index below count must fit in a reference: with 1-byte references, 256 objects pass
    // and 300 fail.
    if (refSize < 8 && count - 1 >= (quint64(1) << (8 * refSize)))
        return failWith(error, QStringLiteral("binary property list references too narrow"));

    auto offsetOf = [&](quint64 index) {
        return readBigEndian(bytes + tableOffset + index * quint64(offsetSize), offsetSize);
    };
    for (quint64 i = 0; i < count; ++i) {
        const quint64 o = offsetOf(i);
        // Each object must start after the header and before the table, so reading its marker byte
        // later stays in bounds.
        if (o < 8 || o >= tableOffset)
            return failWith(error, QStringLiteral("binary property list offset out of range"));
    }

    struct Frame
    {
        quint64 object;
        quint64 refs;  // position of the first reference
        quint64 total; // number of references
        quint64 next;
        int tallest; // the tallest child seen
    };
    // Where an object's references start and how many there are; false for
    // objects that are not containers.
    auto container = [&](quint64 object, quint64 &refs, quint64 &total, bool &ok) {
        ok = true;
        quint64 pos = offsetOf(object);
        const uchar marker = bytes[pos];
        const int type = marker >> 4;
        // Only arrays (0xA), sets (0xC) and dictionaries (0xD) hold references; other objects are
        // leaves.
        if (type != 0xA && type != 0xC && type != 0xD)
            return false;
        quint64 n = marker & 0x0f;
        ++pos;
        // A count nibble of 15 means the count follows as an integer object whose low nibble gives
        // its width, 1, 2, 4 or 8 bytes.
        if (n == 0x0f) {
            if (pos >= tableOffset || (bytes[pos] >> 4) != 0x1 || (bytes[pos] & 0x0f) > 3) {
                ok = false;
                return true;
            }
            const int width = 1 << (bytes[pos] & 0x0f);
            if (pos + 1 + quint64(width) > tableOffset) {
                ok = false;
                return true;
            }
            n = readBigEndian(bytes + pos + 1, width);
            pos += 1 + quint64(width);
        }
        // A dictionary holds keys and values, so twice its count; n is first bounded by the table
        // offset so the doubling cannot overflow.
        if (type == 0xD) {
            if (n > tableOffset) {
                ok = false;
                return true;
            }
            n *= 2;
        }
        // All references must end before the offset table; dividing instead of multiplying avoids
        // overflow.
        if (n > (tableOffset - pos) / quint64(refSize)) {
            ok = false;
            return true;
        }
        refs = pos;
        total = n;
        return true;
    };

    // 0 unseen, 1 on the path, 2 done; heights count container levels.
    std::vector<quint8> state(count, 0);
    // Heights fit in 16 bits because no path deeper than maxDepth is ever accepted.
    std::vector<quint16> height(count, 0);
    std::vector<Frame> path;
    auto enter = [&](quint64 object) {
        quint64 refs = 0;
        quint64 total = 0;
        bool ok = true;
        if (!container(object, refs, total, ok)) {
            state[object] = 2;
            height[object] = 0;
            return true;
        }
        if (!ok)
            return failWith(error, QStringLiteral("binary property list container damaged"));
        // Depth counts containers on the path: entering a container whose path already holds
        // maxDepth fails.
        if (int(path.size()) + 1 > maxDepth)
            return failWith(error, QStringLiteral("property list nested too deeply"));
        state[object] = 1;
        path.push_back({object, refs, total, 0, 0});
        return true;
    };
    if (!enter(top))
        return false;
    while (!path.empty()) {
        Frame &f = path.back();
        if (f.next < f.total) {
            const quint64 child =
                readBigEndian(bytes + f.refs + f.next * quint64(refSize), refSize);
            ++f.next;
            if (child >= count)
                return failWith(error,
                                QStringLiteral("binary property list reference out of range"));
            if (state[child] == 1)
                return failWith(error, QStringLiteral("binary property list contains itself"));
            if (state[child] == 2) {
                // A finished child adds its height to the current path: a path of 3 and a child of
                // height 2 make 5, compared with maxDepth.
                if (int(path.size()) + height[child] > maxDepth)
                    return failWith(error, QStringLiteral("property list nested too deeply"));
                f.tallest = std::max<int>(f.tallest, height[child]);
                continue;
            }
            // `f` may move when the path grows: not used past this point.
            if (!enter(child))
                return false;
            continue;
        }
        const quint64 done = f.object;
        // One level above the tallest child: a container holding only leaves gets height 1.
        const int h = f.tallest + 1;
        path.pop_back();
        state[done] = 2;
        height[done] = quint16(h);
        if (!path.empty())
            path.back().tallest = std::max(path.back().tallest, h);
    }
    return true;
}

bool isContainerTag(QByteArrayView name)
{
    return name == "array" || name == "dict";
}

bool checkXml(QByteArrayView data, int maxDepth, QString *error)
{
    const qsizetype n = data.size();
    int depth = 0;
    qsizetype i = 0;
    auto skipPast = [&](QByteArrayView end) {
        const qsizetype j = data.indexOf(end, i);
        if (j < 0)
            return false;
        i = j + end.size();
        return true;
    };
    while (i < n) {
        if (data[i] != '<') {
            ++i;
            continue;
        }
        const QByteArrayView rest = data.sliced(i);
        bool ok = true;
        if (rest.startsWith("<!--"))
            ok = skipPast("-->");
        else if (rest.startsWith("<![CDATA["))
            ok = skipPast("]]>");
        else if (rest.startsWith("<?"))
            ok = skipPast("?>");
        else if (rest.startsWith("<!"))
            ok = skipPast(">");
        else {
            const bool closing = rest.startsWith("</");
            qsizetype j = i + (closing ? 2 : 1);
            const qsizetype nameStart = j;
            // The tag name runs up to '>', '/' or whitespace, so "<dict/>" yields the name "dict".
            while (j < n && data[j] != '>' && data[j] != '/' && data[j] != ' ' && data[j] != '\t' &&
                   data[j] != '\r' && data[j] != '\n')
                ++j;
            const QByteArrayView name = data.sliced(nameStart, j - nameStart);
            const qsizetype end = data.indexOf('>', j);
            if (end < 0)
                return failWith(error, QStringLiteral("XML property list ends inside a tag"));
            // end is at least one past the '<', so end - 1 never reads before the tag.
            const bool selfClosing = data[end - 1] == '/';
            // Only array and dict count, and their empty self-closing forms are skipped; closing
            // tags lower the depth.
            if (isContainerTag(name) && !selfClosing) {
                depth += closing ? -1 : 1;
                if (depth > maxDepth)
                    return failWith(error, QStringLiteral("property list nested too deeply"));
            }
            i = end + 1;
        }
        if (!ok)
            return failWith(error, QStringLiteral("XML property list ends inside markup"));
    }
    return true;
}

} // namespace

KPResult<void> keyedPlistStructureOk(QByteArrayView data, int maxDepth)
{
    QString error;
    // Only a "bplist0" prefix selects the binary check; any other data, including empty data, is
    // scanned as XML.
    const bool ok = data.startsWith("bplist0") ? checkBinary(data, maxDepth, &error)
                                               : checkXml(data, maxDepth, &error);
    return ok ? KPResult<void>::success() : KPFailure{error};
}
