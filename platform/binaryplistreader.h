#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QtEndian>

#include <optional>

// Reads binary property-list data ("bplist00") where it lies: no tree, no
// allocation per object. open() checks the trailer; object() then decodes
// one object's header on demand. Every length, count and reference is
// checked against the data and the object table, so damaged input gives an
// Invalid object or no reference, never a read outside the data. Nothing
// here follows references by itself: callers walk containers at their own
// pace and keep their own guard against cycles.
//
// The data must outlive the reader.
class BinaryPlistReader
{
public:
    enum class Type : quint8
    {
        Invalid,
        Null,
        Bool,
        Integer, // 1, 2, 4 or 8 bytes; of 16-byte ones the low 64 bits
        Real,
        Date, // seconds after 2001-01-01 00:00:00 UTC
        Data,
        AsciiString,
        Utf16String,
        Uid,
        Array,
        Set,
        Dictionary,
    };

    struct Object
    {
        Type type = Type::Invalid;
        // Data and ASCII strings: bytes; UTF-16 strings: code units;
        // arrays and sets: items; dictionaries: pairs.
        quint64 count = 0;
        quint64 position = 0;          // the first byte, code unit or reference
        quint64 integer = 0;           // Bool (0/1), Integer (two's complement), Uid
        double real = 0;               // Real, Date
        const char *problem = nullptr; // Invalid: what is wrong with it

        bool isValid() const { return type != Type::Invalid; }
        bool isString() const { return type == Type::AsciiString || type == Type::Utf16String; }
        bool isList() const { return type == Type::Array || type == Type::Set; }
    };

    // False when the data is no binary property list or its trailer does not
    // fit the data: see error().
    bool open(QByteArrayView data);
    const QString &error() const { return m_error; }

    quint64 objectCount() const { return m_count; }
    quint64 topObject() const { return m_top; }

    Object object(quint64 index) const;

    // References of objects that object() gave: the i-th item of an array or
    // set, the i-th key or value of a dictionary. Nullopt when out of range
    // or when the reference names no object.
    std::optional<quint64> item(const Object &list, quint64 i) const
    {
        if (!list.isList() || i >= list.count)
            return std::nullopt;
        return reference(list.position, i);
    }
    std::optional<quint64> key(const Object &dictionary, quint64 i) const
    {
        if (dictionary.type != Type::Dictionary || i >= dictionary.count)
            return std::nullopt;
        return reference(dictionary.position, i);
    }
    std::optional<quint64> value(const Object &dictionary, quint64 i) const
    {
        if (dictionary.type != Type::Dictionary || i >= dictionary.count)
            return std::nullopt;
        return reference(dictionary.position, dictionary.count + i);
    }

    // The bytes of data and ASCII strings.
    QByteArrayView bytes(const Object &o) const;
    // Strings: ASCII ones read as UTF-8 (as other readers do), UTF-16 ones
    // with unpaired surrogates replaced by U+FFFD.
    QString string(const Object &o) const;
    // A string object equal to `text`.
    bool equals(const Object &o, QLatin1StringView text) const;

    // Big-endian unsigned of 1 to 8 bytes; callers have checked the room.
    static quint64 readBigEndian(const uchar *p, int width)
    {
        switch (width) {
        case 1:
            return p[0];
        case 2:
            return qFromBigEndian<quint16>(p);
        case 4:
            return qFromBigEndian<quint32>(p);
        case 8:
            return qFromBigEndian<quint64>(p);
        default: {
            quint64 v = 0;
            for (int i = 0; i < width; ++i)
                v = (v << 8) | p[i];
            return v;
        }
        }
    }

private:
    std::optional<quint64> reference(quint64 position, quint64 i) const
    {
        // The container's count was checked against the data: in range.
        const quint64 ref = readBigEndian(m_bytes + position + i * quint64(m_refSize), m_refSize);
        if (ref >= m_count)
            return std::nullopt;
        return ref;
    }

    const uchar *m_bytes = nullptr;
    quint64 m_size = 0;
    quint64 m_count = 0;
    quint64 m_top = 0;
    quint64 m_table = 0; // offset of the offset table: objects end there
    int m_offsetSize = 0;
    int m_refSize = 0;
    QString m_error;
};
