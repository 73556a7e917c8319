#pragma once

#include "platform/archiveobject.h"
#include "platform/kpresult.h"

#include <QByteArray>
#include <QStringList>

// Reads a keyed object archive (NSKeyedArchiver structure) from a binary or
// XML property list, references given as UIDs or as {CF$UID: n} dictionaries.
//
// Value classes come back as plain values (strings, numbers, data, dates with
// their zone, colours, attribute maps of a font and a paragraph style,
// images, NSValue geometry); NSArray/NSSet and NSDictionary (mutable or not)
// as array and dictionary objects; other classes as custom objects with their
// fields (keys unescaped, "$class" left out). A field written inline reads as
// Bool, Integer or Real; a referenced number as Number. Rect and point
// fields read as their strings: toRect() / toPoint() parse them. Unknown
// classes fall back along $classes to the first class known here.
//
// An object referenced twice comes back as the same ArchiveObjectPtr. Damaged
// input gives an error, never a crash: binary lists are read in place with
// every length and reference checked (BinaryPlistReader), XML ones are
// checked for depth before libplist parses them, references are checked
// against the object table, and objects nest at most kArchiveMaxDepth deep.
class KeyedUnarchiver
{
public:
    static KPResult<ArchiveValue> unarchive(const QByteArray &data);
    // With rootFields, only those fields of the root object are read: what
    // the others refer to is never decoded, so damage there does not matter.
    static KPResult<ArchiveValue> unarchiveRootFields(const QByteArray &data,
                                                      const QStringList &rootFields);
};
