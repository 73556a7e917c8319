#pragma once

#include "platform/archivestringhash.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <span>
#include <unordered_map>
#include <vector>

// Writes a binary property list ("bplist00") object by object, in one pass
// and without building a tree first: undo snapshots write the whole project
// on every change, so this stays linear and allocates little.
//
// Each call adds one object and returns its reference; containers take the
// references of objects added before them. Equal strings, numbers, data,
// dates and UIDs are stored once, as the format allows; containers are not
// shared. finish() lays the objects out with the top object named.
class BinaryPlistWriter
{
public:
    using Ref = quint64;

    BinaryPlistWriter();

    Ref boolean(bool value);
    // A 64-bit pattern: negative values are written as the signed 8-byte
    // integers the format wants.
    Ref integer(quint64 bits);
    Ref real(double value);
    Ref date(double referenceSeconds);
    Ref uid(quint64 value);
    Ref string(const QString &text);
    Ref stringUtf8(QByteArrayView utf8);
    Ref data(QByteArrayView bytes);
    Ref array(std::span<const Ref> items);
    // `pairs` alternates key and value references.
    Ref dictionary(std::span<const Ref> pairs);

    // Empty when a single value or container was too large to write (4 Gi
    // bytes or references), rather than a file with a wrong length in it.
    QByteArray finish(Ref top) const;

    quint64 objectCount() const { return m_objects.size(); }

private:
    // Kept small: a project's snapshot holds hundreds of thousands.
    struct Object
    {
        quint64 offset = 0; // scalars: their bytes in the arena; containers: refs in the pool
        quint32 length = 0; // scalars: byte count; containers: number of refs
        quint8 marker = 0;  // containers: 0xA0 or 0xD0; 0 for scalars
    };

    Ref addScalar(qsizetype start);
    Ref number(std::unordered_map<quint64, Ref> &seen, quint64 key, quint8 marker, quint64 bits);

    std::vector<Object> m_objects;
    QByteArray m_arena;
    std::vector<quint32> m_pool; // fewer than 2^32 objects fit in memory anyway
    std::unordered_map<QString, Ref, ArchiveStringHash> m_strings;
    QHash<QByteArray, Ref> m_data;
    std::unordered_map<quint64, Ref> m_integers;
    std::unordered_map<quint64, Ref> m_reals;
    std::unordered_map<quint64, Ref> m_dates;
    std::vector<Ref> m_uids; // dense: archives number their objects 0..n
    Ref m_bools[2];
    bool m_tooLarge = false;
};
