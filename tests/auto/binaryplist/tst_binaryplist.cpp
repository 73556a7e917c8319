/*
 * Tests BinaryPlistReader against binary property lists assembled by hand and against Python's
 * plistlib, and tests BinaryPlistWriter by having plistlib read what it writes. Plist lays out the
 * header, the objects, an offset table and the 32-byte trailer, and any trailer field or offset
 * can be overridden to damage the file. marker, ascii, list, dictionary and uid encode single
 * objects using one-byte references. keyedArchive wraps fields in a minimal keyed archive for
 * KeyedUnarchiver. The two plistlib tests share kPythonTree, which prints values as {"t", "v"}
 * JSON. compareTree checks that JSON against the reader, and write() feeds it to the writer.
 */
#include "platform/binaryplistreader.h"
#include "platform/binaryplistwriter.h"
#include "platform/keyedunarchiver.h"

#include "testskip.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <cstring>
#include <limits>

// The in-place reader of binary property lists: damaged trailers, lengths and
// references give errors, every kind of object reads back its value, and
// python3's plistlib agrees with it on files it wrote.

using Type = BinaryPlistReader::Type;
// Registers Type with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Type)

namespace {

// A plistlib value as {"t": kind, "v": value}, for comparing trees in JSON.
const char *const kPythonTree = R"(
import base64, datetime, json, plistlib, random, sys
REF = datetime.datetime(2001, 1, 1)
def tree(x):
    if isinstance(x, bool): return {"t": "bool", "v": x}
    if isinstance(x, plistlib.UID): return {"t": "uid", "v": str(x.data)}
    if isinstance(x, int): return {"t": "int", "v": str(x if x < 2**63 else x - 2**64)}
    if isinstance(x, float): return {"t": "real", "v": repr(x)}
    if isinstance(x, datetime.datetime):
        return {"t": "date", "v": repr((x - REF).total_seconds())}
    if isinstance(x, str): return {"t": "str", "v": x}
    if isinstance(x, bytes): return {"t": "data", "v": x.hex()}
    if isinstance(x, list): return {"t": "array", "v": [tree(i) for i in x]}
    return {"t": "dict", "v": {k: tree(v) for k, v in x.items()}}
)";

// Writes the lowest byte last. For example, bigEndian(0x1234, 4) gives 00 00 12 34. Bytes above
// `width` are dropped.
QByteArray bigEndian(quint64 v, int width)
{
    QByteArray out(width, '\0');
    for (int i = width - 1; i >= 0; --i, v >>= 8)
        out[i] = char(v & 0xff);
    return out;
}

// A binary property list of the given encoded objects, object 0 on top;
// trailer fields can be overridden to damage it.
struct Plist
{
    // The list position is the object number. Object 0 is the top unless `top` is set.
    QList<QByteArray> objects;
    // Trailer fields. list() and dictionary() write one-byte references, matching refSize 1.
    int offsetSize = 1;
    int refSize = 1;
    // When unset, these take the values computed from the layout: the number of objects, 0, and
    // the table's start.
    std::optional<quint64> count;
    std::optional<quint64> top;
    std::optional<quint64> table;
    // Applied after the layout, so they replace the real offsets and can point objects anywhere.
    QList<std::pair<int, quint64>> offsets; // object -> offset overrides

    QByteArray bytes() const
    {
        QByteArray b("bplist00");
        QList<quint64> at;
        for (const QByteArray &o : objects) {
            at << quint64(b.size());
            b += o;
        }
        // The overrides must come after every object is placed, or the loop above would overwrite
        // them.
        for (const auto &[object, offset] : offsets)
            at[object] = offset;
        const quint64 tableAt = quint64(b.size());
        for (quint64 o : at)
            b += bigEndian(o, offsetSize);
        // Six unused bytes, the two sizes, then three 8-byte fields make a 32-byte trailer.
        b += QByteArray(6, '\0') + char(offsetSize) + char(refSize);
        b += bigEndian(count.value_or(quint64(objects.size())), 8);
        b += bigEndian(top.value_or(0), 8);
        b += bigEndian(table.value_or(tableAt), 8);
        return b;
    }
};

// The type goes in the high nibble and the count in the low nibble when the count is below 15.
// Otherwise the low nibble is 0x0f and an 8-byte integer object follows. For example, marker(0x5,
// 3) is 0x53, and marker(0xA, 20) is 0xAF, 0x13, then 20 in 8 bytes.
QByteArray marker(int type, quint64 count)
{
    if (count < 15)
        return QByteArray(1, char((type << 4) | int(count)));
    return QByteArray(1, char((type << 4) | 0x0f)) + char(0x13) + bigEndian(count, 8);
}

// The length is the byte count of `text`. For a 1-byte key, marker() gives 0x51, the letter 'Q'
// that keyedFields_data searches for.
QByteArray ascii(const QByteArray &text)
{
    return marker(0x5, quint64(text.size())) + text;
}

// Each reference is a single byte, matching the default reference size.
QByteArray list(const QList<int> &refs)
{
    QByteArray b = marker(0xA, quint64(refs.size()));
    for (int r : refs)
        b += char(r);
    return b;
}

// All keys come first, then all values, as the format lays dictionaries out.
QByteArray dictionary(const QList<std::pair<int, int>> &pairs)
{
    QByteArray b = marker(0xD, quint64(pairs.size()));
    for (const auto &p : pairs)
        b += char(p.first);
    for (const auto &p : pairs)
        b += char(p.second);
    return b;
}

// A one-byte UID: the low nibble 0 of the marker means one byte follows, as the "UID, 1 byte" row
// also shows.
QByteArray uid(int n)
{
    return QByteArray(1, char(0x80)) + char(n);
}

// A binary keyed archive: `fields` (pairs of key text and encoded value,
// values may refer to `extra` objects placed after them) for a root object
// of class "Thing".
QByteArray keyedArchive(const QList<std::pair<QByteArray, QByteArray>> &fields,
                        const QList<QByteArray> &extra = {})
{
    // 0 top, 1-4 its keys, 5 "NSKeyedArchiver", 6 100000, 7 $objects,
    // 8 $top, 9 "root", 10 uid 1, 11 "$null", 12 root object, 13 class record,
    // 14 "$class", 15 uid 2, 16 "$classname", 17 "$classes", 18 "Thing",
    // 19 classes list, 20 "NSObject", then fields, then extra.
    Plist p;
    // Objects 0 to 20 are fixed, so the first field's key is object 21 and its value 22. Each
    // further field adds two objects, and extras follow the last field's value.
    const int firstField = 21;
    const int n = int(fields.size());
    // The root dictionary's first pair is "$class" (14) mapped to UID 2, the class record. Each
    // field then adds its key/value pair.
    QList<std::pair<int, int>> rootPairs{{14, 15}};
    for (int i = 0; i < n; ++i)
        rootPairs.append({firstField + 2 * i, firstField + 2 * i + 1});
    // This order must match the numbering in the comment above. Every reference in the list
    // depends on it.
    p.objects = {dictionary({{1, 5}, {2, 6}, {3, 7}, {4, 8}}),
                 ascii("$archiver"),
                 ascii("$version"),
                 ascii("$objects"),
                 ascii("$top"),
                 ascii("NSKeyedArchiver"),
                 QByteArray("\x12") + bigEndian(100000, 4),
                 list({11, 12, 13}),
                 dictionary({{9, 10}}),
                 ascii("root"),
                 uid(1),
                 ascii("$null"),
                 dictionary(rootPairs),
                 dictionary({{16, 18}, {17, 19}}),
                 ascii("$class"),
                 uid(2),
                 ascii("$classname"),
                 ascii("$classes"),
                 ascii("Thing"),
                 list({18, 20}),
                 ascii("NSObject")};
    for (const auto &[key, value] : fields)
        p.objects << ascii(key) << value;
    p.objects << extra;
    return p.bytes();
}

} // namespace

class tst_BinaryPlist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void damagedTrailer_data();
    void damagedTrailer();
    void objects_data();
    void objects();
    void references();
    void keyedFields_data();
    void keyedFields();
    void agreesWithPlistlib();
    void writerReadByPlistlib();
};

void tst_BinaryPlist::damagedTrailer_data()
{
    QTest::addColumn<QByteArray>("data");
    // One true object. `good` is a valid file, and the rows below damage copies of it.
    const Plist one{{QByteArray("\x09")}};
    const QByteArray good = one.bytes();
    QTest::newRow("header only") << QByteArray("bplist00");
    // Drops the last byte of the trailer, so the trailer no longer fits.
    QTest::newRow("trailer cut") << good.chopped(1);
    QTest::newRow("another header") << QByteArray(good).replace(0, 8, "bplist01");
    // Copies the valid layout, applies one change, and serializes, so each row differs from `good`
    // in one field.
    auto damaged = [&](auto change) {
        Plist p = one;
        change(p);
        return p.bytes();
    };
    QTest::newRow("offset size 0") << damaged([](Plist &p) { p.offsetSize = 0; });
    QTest::newRow("reference size 9") << damaged([](Plist &p) { p.refSize = 9; });
    QTest::newRow("no objects") << damaged([](Plist &p) { p.count = 0; });
    QTest::newRow("top beyond the objects") << damaged([](Plist &p) { p.top = 1; });
    QTest::newRow("count near 2^64") << damaged([](Plist &p) { p.count = ~quint64(0) / 2 + 2; });
    QTest::newRow("table beyond the data") << damaged([](Plist &p) { p.table = 1000; });
    QTest::newRow("table at 2^64 - 1") << damaged([](Plist &p) { p.table = ~quint64(0); });
    QTest::newRow("table over the header") << damaged([](Plist &p) { p.table = 4; });
    // The table holds one offset but claims three. Reading three one-byte offsets runs into the
    // trailer.
    QTest::newRow("table over the trailer") << damaged([](Plist &p) { p.count = 3; });
    // 257 objects cannot all be numbered with one-byte references, which reach only 256.
    Plist narrow;
    for (int i = 0; i < 257; ++i)
        narrow.objects << QByteArray("\x08");
    QTest::newRow("references too narrow for the count") << narrow.bytes();
}

void tst_BinaryPlist::damagedTrailer()
{
    QFETCH(QByteArray, data);
    BinaryPlistReader reader;
    QVERIFY(!reader.open(data));
    QVERIFY(!reader.error().isEmpty());
    QVERIFY(!KeyedUnarchiver::unarchive(data).ok());
}

void tst_BinaryPlist::objects_data()
{
    // One object on top of a list; `value` holds what it reads as: integer
    // and UID bits as quint64, reals as double, strings and data as text.
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<Type>("type");
    QTest::addColumn<QVariant>("value");
    const QVariant none;
    // Wraps a value as quint64, so the test can compare it with value<quint64>() whatever width
    // the object used.
    auto bits = [](quint64 v) { return QVariant::fromValue(v); };
    QTest::newRow("false") << QByteArray("\x08", 1) << Type::Bool << bits(0);
    QTest::newRow("true") << QByteArray("\x09", 1) << Type::Bool << bits(1);
    QTest::newRow("null") << QByteArray("\x00", 1) << Type::Null << none;
    QTest::newRow("fill") << QByteArray("\x0f", 1) << Type::Invalid << none;
    QTest::newRow("integer, 1 byte") << QByteArray("\x10\xff", 2) << Type::Integer << bits(255);
    QTest::newRow("integer, 2 bytes")
        << QByteArray("\x11\x12\x34", 3) << Type::Integer << bits(0x1234);
    QTest::newRow("integer, 4 bytes")
        << QByteArray("\x12\xff\xff\xff\xfe", 5) << Type::Integer << bits(0xfffffffe);
    // quint64(-5) is the two's-complement bit pattern of -5, which the reader hands back
    // unchanged.
    QTest::newRow("integer, 8 bytes, negative")
        << QByteArray("\x13") + bigEndian(quint64(-5), 8) << Type::Integer << bits(quint64(-5));
    // A 16-byte integer keeps only its low 8 bytes. The high part, 7 here, is ignored.
    QTest::newRow("integer, 16 bytes: the low 64 bits")
        << QByteArray("\x14") + bigEndian(7, 8) + bigEndian(0x8000000000000001, 8) << Type::Integer
        << bits(0x8000000000000001);
    QTest::newRow("integer, 32 bytes")
        << QByteArray("\x15") + QByteArray(32, '\1') << Type::Invalid << none;
    // The marker asks for 8 bytes, but only 3 follow before the offset table.
    QTest::newRow("integer cut short")
        << QByteArray("\x13\0\0\0", 4) << Type::Invalid << none; // runs into the table
    QTest::newRow("real, 4 bytes")
        << QByteArray("\x22\x3f\xc0\x00\x00", 5) << Type::Real << QVariant(1.5);
    QTest::newRow("real, 8 bytes") << QByteArray("\x23\xc0\x09\x21\xfb\x54\x44\x2d\x18", 9)
                                   << Type::Real << QVariant(-3.141592653589793);
    QTest::newRow("real, 2 bytes") << QByteArray("\x21\x3c\x00", 3) << Type::Invalid << none;
    QTest::newRow("date") << QByteArray("\x33\x41\x30\x00\x00\x00\x00\x00\x00", 9) << Type::Date
                          << QVariant(1048576.0);
    QTest::newRow("data") << QByteArray("\x43\x00\x01\x02", 4) << Type::Data
                          << QVariant(QByteArray("\x00\x01\x02", 3));
    QTest::newRow("ASCII string, length in an integer")
        << QByteArray("\x5f\x10\x03"
                      "abc")
        << Type::AsciiString << QVariant(QString("abc"));
    // The length integer is refused for being 16 bytes wide, even though its value 3 would fit.
    QTest::newRow("length as a 16-byte integer")
        << QByteArray("\x5f\x14") + bigEndian(0, 15) + char(3) + "abc" << Type::Invalid << none;
    // The byte after the 0x5f marker must start an integer object. Here it does not, so the length
    // cannot be read.
    QTest::newRow("length as no integer") << QByteArray("\x5f\x20\x03"
                                                        "abc")
                                          << Type::Invalid << none;
    QTest::newRow("length longer than the data") << QByteArray("\x5f\x10\x09"
                                                               "abc")
                                                 << Type::Invalid << none;
    // Adding this length to the object's offset would go past 2^64.
    QTest::newRow("length near 2^64")
        << QByteArray("\x4f\x13") + bigEndian(~quint64(0), 8) << Type::Invalid << none;
    // UTF-16 lengths count characters, and twice this count wraps to 2 in 64 bits. A wrapped
    // length must still be refused.
    QTest::newRow("UTF-16 length doubling past 2^64")
        << QByteArray("\x6f\x13") + bigEndian(0x8000000000000001, 8) << Type::Invalid << none;
    // A dictionary stores two references per entry, so the same doubling applies to its count.
    QTest::newRow("dictionary count doubling past 2^64")
        << QByteArray("\xdf\x13") + bigEndian(0x8000000000000001, 8) << Type::Invalid << none;
    QTest::newRow("UTF-16 with a surrogate pair")
        << QByteArray("\x63\x00\x41\xd8\x3d\xde\x00", 7) << Type::Utf16String
        << QVariant(QStringLiteral("A\U0001F600"));
    // Each unpaired surrogate becomes U+FFFD, and the 'B' between them is kept.
    QTest::newRow("UTF-16 with unpaired surrogates")
        << QByteArray("\x63\xde\x00\x00\x42\xd8\x3d", 7) << Type::Utf16String
        << QVariant(QStringLiteral("\uFFFDB\uFFFD"));
    QTest::newRow("UID, 1 byte") << QByteArray("\x80\x07", 2) << Type::Uid << bits(7);
    // The low nibble plus one gives the UID's byte count: 0x82 means 3 bytes, 01 00 02, which is
    // 0x10002.
    QTest::newRow("UID, 3 bytes") << QByteArray("\x82\x01\x00\x02", 4) << Type::Uid
                                  << bits(0x10002);
    QTest::newRow("UID, 8 bytes") << QByteArray("\x87") + bigEndian(~quint64(0), 8) << Type::Uid
                                  << bits(~quint64(0));
    // A 16-byte UID is accepted only when its high 8 bytes are zero.
    QTest::newRow("UID, 16 bytes within 64 bits")
        << QByteArray("\x8f") + bigEndian(0, 8) + bigEndian(42, 8) << Type::Uid << bits(42);
    QTest::newRow("UID, 16 bytes beyond 64 bits")
        << QByteArray("\x8f") + bigEndian(1, 8) + bigEndian(42, 8) << Type::Invalid << none;
    QTest::newRow("unknown marker") << QByteArray("\x70", 1) << Type::Invalid << none;
}

void tst_BinaryPlist::objects()
{
    QFETCH(QByteArray, object);
    QFETCH(Type, type);
    QFETCH(QVariant, value);
    // The object is the last before the table: nothing after it to read into.
    const QByteArray data = Plist{{list({1}), object}}.bytes();
    // Object 0 is a list referring to object 1, the object under test.
    BinaryPlistReader reader;
    QVERIFY2(reader.open(data), qPrintable(reader.error()));
    const BinaryPlistReader::Object o = reader.object(1);
    QCOMPARE(o.type, type);
    // For refused objects only the problem flag is checked. Their other fields carry no promised
    // value.
    if (type == Type::Invalid) {
        QVERIFY(o.problem);
        return;
    }
    switch (type) {
    case Type::Bool:
    case Type::Integer:
    case Type::Uid:
        QCOMPARE(o.integer, value.value<quint64>());
        break;
    case Type::Real:
    case Type::Date:
        QCOMPARE(o.real, value.toDouble());
        break;
    case Type::Data:
        QCOMPARE(reader.bytes(o).toByteArray(), value.toByteArray());
        break;
    case Type::AsciiString:
    case Type::Utf16String:
        QCOMPARE(reader.string(o), value.toString());
        break;
    default:
        break;
    }
}

void tst_BinaryPlist::references()
{
    // Offsets outside the object area, references beyond the objects, and
    // a dictionary's keys and values kept apart.
    Plist p;
    // Objects: 0 is a list referring to 1, 2 and 9 (there are only 5 objects). 1 is a dictionary
    // mapping 3 to 4. 2 is true, 3 is "k" and 4 is false.
    p.objects = {list({1, 2, 9}), dictionary({{3, 4}}), QByteArray("\x09"), ascii("k"),
                 QByteArray("\x08")};
    // The reader reads in place: the bytes must outlive it.
    const QByteArray plain = p.bytes();
    BinaryPlistReader reader;
    QVERIFY(reader.open(plain));
    const auto top = reader.object(0);
    QCOMPARE(top.type, Type::Array);
    QCOMPARE(top.count, 3u);
    // item() returns the referenced object number, not the object itself.
    QCOMPARE(reader.item(top, 1), std::optional<quint64>(2));
    QCOMPARE(reader.item(top, 2), std::nullopt); // 9: no such object
    // Index 3 is past the list's count of 3.
    QCOMPARE(reader.item(top, 3), std::nullopt);
    QCOMPARE(reader.key(top, 0), std::nullopt); // no dictionary
    const auto d = reader.object(1);
    // key() and value() read from the two halves that dictionary() writes separately.
    QCOMPARE(reader.key(d, 0), std::optional<quint64>(3));
    QCOMPARE(reader.value(d, 0), std::optional<quint64>(4));
    QCOMPARE(reader.value(d, 1), std::nullopt);
    QVERIFY(reader.equals(reader.object(3), QLatin1StringView("k")));
    // Object numbers run 0 to 4, so 5 does not exist.
    QCOMPARE(reader.object(5).type, Type::Invalid);

    Plist offsets = p;
    // Object 2 now points inside the 8-byte header, and object 3 points past all the data.
    offsets.offsets = {{2, 3}, {3, 1000}};
    const QByteArray offsetBytes = offsets.bytes();
    // The same reader is reopened on new bytes. Object 4 keeps its real offset and still reads.
    QVERIFY(reader.open(offsetBytes));
    QCOMPARE(reader.object(2).type, Type::Invalid); // inside the header
    QCOMPARE(reader.object(3).type, Type::Invalid); // past the objects
    QCOMPARE(reader.object(4).type, Type::Bool);
    Plist intoTable = p;
    // The table starts at the file size minus the 32-byte trailer minus 5 one-byte offsets, so
    // object 4 is pointed at the table itself.
    intoTable.offsets = {{4, quint64(p.bytes().size() - 32 - 5)}}; // the table's first entry
    const QByteArray intoTableBytes = intoTable.bytes();
    QVERIFY(reader.open(intoTableBytes));
    QCOMPARE(reader.object(4).type, Type::Invalid);
}

void tst_BinaryPlist::keyedFields_data()
{
    // Fields of a keyed archive's root object, as the keyed reader takes them.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("items"); // of an inline list, -1 for other values

    // One field takes objects 21 and 22, so extras start at 23.
    const int extra = 21 + 2; // the first object after one field
    // The field's value is a plain array rather than a UID. Its items, an integer (23) and "x"
    // (24), are read as a list of 2.
    QTest::newRow("inline list") << keyedArchive({{"list", list({extra, extra + 1})}},
                                                 {QByteArray("\x10\x05"), ascii("x")})
                                 << true << "list" << 2;
    // A key starting with "$$" is read back with one '$' removed.
    QTest::newRow("escaped key") << keyedArchive({{"$$name", ascii("x")}}) << true << "$name" << -1;
    // A key holding a NUL: libplist asserts on such keys when they are read.
    QTest::newRow("key with a NUL") << keyedArchive({{QByteArray("a\0b", 3), ascii("x")}}) << true
                                    << QStringView(u"a\0b", 3).toString() << -1;
    // The field value is object 22, and its only item is 22, a list holding itself.
    QTest::newRow("inline list holding itself")
        << keyedArchive({{"list", list({22})}}) << false << QString() << 0;
    // Object 22 refers to 23, and 23 refers back to 22.
    QTest::newRow("inline lists holding each other")
        << keyedArchive({{"list", list({extra})}}, {list({22})}) << false << QString() << 0;
    // Each list holds the next twice, not deeper than lists may nest: 2^30
    // items if nothing stops it.
    QList<QByteArray> doubling;
    // Lists 23 to 52 each refer twice to the next object, and the chain ends with true at 53.
    for (int i = 0; i < 30; ++i)
        doubling << list({extra + i + 1, extra + i + 1});
    doubling << QByteArray("\x09");
    QTest::newRow("inline lists doubling 30 times")
        << keyedArchive({{"list", list({extra, extra})}}, doubling) << false << QString() << 0;
    // Replaces the 1-byte key object "a" (marker 'Q' then 'a') with the two-byte integer 1, so the
    // key is no longer a string.
    QTest::newRow("field key that is no string")
        << keyedArchive({{"a", ascii("x")}}).replace("Qa", QByteArray("\x10\x01", 2)) << false
        << QString() << 0;
    // $objects has only three entries, so UID 9 refers beyond it.
    QTest::newRow("field reference beyond $objects")
        << keyedArchive({{"a", uid(9)}}) << false << QString() << 0;
    // The property list has 23 objects, so 99 is beyond all of them.
    QTest::newRow("inline list entry beyond the property list")
        << keyedArchive({{"list", list({99})}}) << false << QString() << 0;
}

void tst_BinaryPlist::keyedFields()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, ok);
    QFETCH(QString, key);
    QFETCH(int, items);
    const auto result = KeyedUnarchiver::unarchive(data);
    // On an unexpected outcome, the message is the reader's error, or "read" when it succeeded.
    QVERIFY2(result.ok() == ok, qPrintable(result.ok() ? QStringLiteral("read") : result.error()));
    if (!ok) {
        QVERIFY(!result.error().isEmpty());
        return;
    }
    const ArchiveObjectPtr root = result->object();
    QVERIFY(root);
    QCOMPARE(root->className(), u"Thing");
    // On failure, prints the archive's structure to show which fields were read.
    QVERIFY2(root->hasField(key), qPrintable(archiveDescribe(*result)));
    if (items >= 0)
        QCOMPARE(root->field(key).object()->items().size(), items);
}

namespace {

// What python3's plistlib wrote, as a JSON tree of {"t": kind, "v": value},
// against what the reader reads at `index`.
void compareTree(const BinaryPlistReader &reader, quint64 index, const QJsonValue &expected)
{
    // Nesting is shallow in the generated files: recursion is fine here.
    const QJsonObject e = expected.toObject();
    const QString kind = e[u"t"].toString();
    const QJsonValue v = e[u"v"];
    const BinaryPlistReader::Object o = reader.object(index);
    const QByteArray where = "object " + QByteArray::number(index) + " (" + kind.toLatin1() + ")";
    if (kind == u"bool") {
        QVERIFY2(o.type == Type::Bool && o.integer == quint64(v.toBool()), where.constData());
    } else if (kind == u"int" || kind == u"uid") {
        QVERIFY2(o.type == (kind == u"int" ? Type::Integer : Type::Uid), where.constData());
        // The low 64 bits, as two's complement for negative values.
        const QString text = v.toString();
        // Negative texts are parsed as signed and reinterpreted as bits. Others are parsed as
        // unsigned, so UIDs up to 2^64 - 1 fit.
        const quint64 bits =
            text.startsWith(u'-') ? quint64(text.toLongLong()) : text.toULongLong();
        QVERIFY2(o.integer == bits,
                 QByteArray(where + ": " + QByteArray::number(o.integer)).constData());
    } else if (kind == u"real" || kind == u"date") {
        QVERIFY2(o.type == (kind == u"real" ? Type::Real : Type::Date), where.constData());
        // Exact equality holds because plistlib's repr() text parses back to the same double.
        QVERIFY2(o.real == v.toString().toDouble(), where.constData());
    } else if (kind == u"str") {
        QVERIFY2(o.isString() && reader.string(o) == v.toString(), where.constData());
    } else if (kind == u"data") {
        QVERIFY2(o.type == Type::Data &&
                     reader.bytes(o).toByteArray() == QByteArray::fromHex(v.toString().toLatin1()),
                 where.constData());
    } else if (kind == u"array") {
        const QJsonArray items = v.toArray();
        QVERIFY2(o.type == Type::Array && o.count == quint64(items.size()), where.constData());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const auto item = reader.item(o, quint64(i));
            QVERIFY2(item, where.constData());
            compareTree(reader, *item, items[i]);
        }
    } else if (kind == u"dict") {
        const QJsonObject entries = v.toObject();
        QVERIFY2(o.type == Type::Dictionary && o.count == quint64(entries.size()),
                 where.constData());
        // JSON keeps no entry order, so each entry is matched by its key's text rather than by
        // position.
        for (quint64 i = 0; i < o.count; ++i) {
            const auto k = reader.key(o, i);
            const auto value = reader.value(o, i);
            QVERIFY2(k && value, where.constData());
            const QString name = reader.string(reader.object(*k));
            QVERIFY2(entries.contains(name), QByteArray(where + ": " + name.toUtf8()).constData());
            compareTree(reader, *value, entries[name]);
        }
    } else {
        QFAIL(qPrintable(u"unknown kind " + kind));
    }
}

} // namespace

void tst_BinaryPlist::agreesWithPlistlib()
{
    // Only this fixed path is tried. Without it the test is skipped.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        KP_SKIP_WITHOUT_TOOL("/usr/bin/python3 is not installed");
    // Integers of every width plistlib writes (16 bytes for 2^63 and up),
    // reals, dates, text beyond the BMP, UIDs, data, and nested containers,
    // with enough objects for two-byte references.
    const QString script = QString::fromUtf8(kPythonTree) + QStringLiteral(R"(
r = random.Random(7)
value = {
    "ints": [0, 1, 255, 256, 65535, 65536, 2**32 - 1, 2**32, 2**63 - 1, 2**63, 2**64 - 1,
             -1, -2**63] + [r.randrange(-2**63, 2**64) for _ in range(40)],
    "reals": [0.0, -0.0, 1.5, 1e308, -2.5e-300, 3.141592653589793],
    "dates": [datetime.datetime(2001, 1, 1),
              datetime.datetime(1970, 1, 1, 0, 0, 1),
              datetime.datetime(2024, 2, 29, 12, 30, 15)],
    "text": ["", "plain", "caf\u00e9", "\u65e5\u7a0b", "emoji \U0001F600 and \U0001F680",
             "x" * 300],
    "uids": [plistlib.UID(0), plistlib.UID(255), plistlib.UID(256), plistlib.UID(70000),
             plistlib.UID(2**40)],
    "data": [b"", bytes(range(256)), b"\0" * 20],
    "nested": {"a": [[1, [2, [3, {"deep": True}]]]], "b": {"c": {"d": False}}},
    "many": [str(i) for i in range(400)],
}
sys.stdout.write(json.dumps({"plist": base64.b64encode(plistlib.dumps(value,
                 fmt=plistlib.FMT_BINARY)).decode(), "tree": tree(value)}))
)");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script});
    // Allows up to 60 seconds for the script to build and print the plist.
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonObject out = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QByteArray data = QByteArray::fromBase64(out[u"plist"].toString().toLatin1());
    BinaryPlistReader reader;
    QVERIFY2(reader.open(data), qPrintable(reader.error()));
    // Starts from the top object named in the trailer.
    compareTree(reader, reader.topObject(), out[u"tree"]);
}

namespace {

QJsonObject node(const char *type, const QJsonValue &value)
{
    // Builds one {"t", "v"} node of the form kPythonTree prints.
    return {{QStringLiteral("t"), QLatin1StringView(type)}, {QStringLiteral("v"), value}};
}

// Writes a value described as {"t": kind, "v": value}, the form the script
// below prints for what plistlib read.
BinaryPlistWriter::Ref write(BinaryPlistWriter &w, const QJsonObject &n)
{
    const QString t = n[u"t"].toString();
    const QJsonValue v = n[u"v"];
    if (t == u"bool")
        return w.boolean(v.toBool());
    if (t == u"int")
        return w.integer(quint64(v.toString().toLongLong()));
    if (t == u"uid")
        return w.uid(v.toString().toULongLong());
    if (t == u"real")
        return w.real(v.toString().toDouble());
    if (t == u"date")
        return w.date(v.toString().toDouble());
    if (t == u"str")
        return w.string(v.toString());
    if (t == u"data")
        return w.data(QByteArray::fromHex(v.toString().toLatin1()));
    // Any kind not handled above is a container. Kinds other than "array" are written as a
    // dictionary.
    std::vector<BinaryPlistWriter::Ref> refs;
    if (t == u"array") {
        for (const QJsonValue item : v.toArray())
            refs.push_back(write(w, item.toObject()));
        return w.array(refs);
    }
    const QJsonObject entries = v.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // The writer takes key and value references interleaved in one vector.
        refs.push_back(w.string(it.key()));
        refs.push_back(write(w, it.value().toObject()));
    }
    return w.dictionary(refs);
}

} // namespace

// What the writer makes, read by an independent reader: every kind at the
// widths where its encoding changes, and enough objects and bytes for
// four-byte references and offsets.
void tst_BinaryPlist::writerReadByPlistlib()
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        KP_SKIP_WITHOUT_TOOL("/usr/bin/python3 is not installed");
    // Values on both sides of the 1, 2, 4 and 8-byte integer widths, plus the signed extremes.
    QJsonArray ints;
    for (const char *i : {"0", "1", "255", "256", "65535", "65536", "4294967295", "4294967296",
                          "9223372036854775807", "-1", "-9223372036854775808"})
        ints.append(node("int", QLatin1StringView(i)));
    QJsonArray reals;
    for (const char *r : {"0.0", "-0.0", "1.5", "1e+308", "-2.5e-300", "3.141592653589793"})
        reals.append(node("real", QLatin1StringView(r)));
    QJsonArray texts;
    // 14 and 15 characters straddle the limit where, as in marker(), a length no longer fits in
    // the marker byte.
    for (const QString &text :
         {QString(), QStringLiteral("plain"), QStringLiteral("fourteen chars"),
          QStringLiteral("fifteen chars!!"), QStringLiteral("caf\u00e9"),
          QStringLiteral("emoji \U0001F600"), QString(300, u'x'), QStringLiteral("plain")})
        texts.append(node("str", text));
    QJsonArray uids;
    for (const char *u : {"0", "255", "256", "70000", "1099511627776", "256"})
        uids.append(node("uid", QLatin1StringView(u)));
    QJsonArray many;
    // 70000 strings push object numbers past 65535, so two-byte references are no longer enough.
    for (int i = 0; i < 70000; ++i)
        many.append(node("str", QStringLiteral("item %1").arg(i)));
    const QJsonObject tree = node(
        "dict", QJsonObject{
                    {QStringLiteral("ints"), node("array", ints)},
                    {QStringLiteral("reals"), node("array", reals)},
                    {QStringLiteral("dates"),
                     node("array", QJsonArray{node("date", "0.0"), node("date", "-978307199.0"),
                                              node("date", "730989015.5")})},
                    {QStringLiteral("text"), node("array", texts)},
                    {QStringLiteral("uids"), node("array", uids)},
                    {QStringLiteral("data"),
                     node("array", QJsonArray{node("data", ""), node("data", "00ff10"),
                                              node("data", QString(600, u'a'))})},
                    {QStringLiteral("flags"),
                     node("array",
                          QJsonArray{node("bool", true), node("bool", false), node("bool", true)})},
                    {QStringLiteral("empty"), node("dict", QJsonObject())},
                    {QStringLiteral("many"), node("array", many)},
                });
    BinaryPlistWriter writer;
    // finish() takes the top object's reference and returns the whole file.
    const QByteArray bytes = writer.finish(write(writer, tree));
    // Equal scalars are stored once: the second "plain", the second UID 256
    // and the second true add nothing. Scalars, then 9 keys and 10 containers.
    QCOMPARE(writer.objectCount(), quint64(70000 + 11 + 6 + 3 + 7 + 5 + 3 + 2 + 9 + 10));

    const QString script =
        QString::fromUtf8(kPythonTree) +
        QStringLiteral(
            "sys.stdout.write(json.dumps(tree(plistlib.loads(sys.stdin.buffer.read()))))\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script});
    QVERIFY(process.waitForStarted());
    // The plist goes to the script's stdin. Closing the write channel gives plistlib the end of
    // input it reads up to.
    process.write(bytes);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonObject read = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    // plistlib's tree must match the input tree exactly, including the integer and real texts.
    QCOMPARE(read, tree);
}

QTEST_GUILESS_MAIN(tst_BinaryPlist)
#include "tst_binaryplist.moc"
