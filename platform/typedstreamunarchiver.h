#pragma once

#include "platform/archiveobject.h"
#include "platform/kpresult.h"

#include <QByteArray>
#include <QList>

// Reads the classic sequential archive format ("typedstream", the format of
// NSArchiver): objects with their class chains and versions, shared strings,
// and the typed values each class wrote.
//
// Known value classes come back as plain values: NSString, NSNumber/NSValue,
// NSData, NSDate/NSCalendarDate, NSColor, NSImage, NSNull, and attribute
// dictionaries holding only a font and a paragraph style. NSArray/NSSet and
// NSDictionary (and their mutable kinds) come back as array and dictionary
// objects. Every other class is a custom object holding its groups.
//
// The reader is bounds-checked throughout: damaged or truncated input gives an
// error, never a crash, a loop or an allocation beyond a small multiple of
// the input's size; objects nest at most kArchiveMaxDepth deep.
class TypedStreamUnarchiver
{
public:
    // The root object: the first value of the first group, which must be an
    // object ("@"), as NSArchiver writes it.
    static KPResult<ArchiveValue> unarchive(const QByteArray &data);
    // Every top-level group, for files that hold more than one (colour lists).
    static KPResult<QList<ArchiveGroup>> unarchiveGroups(const QByteArray &data);
    // The data starts with a typedstream header.
    static bool looksLikeTypedStream(const QByteArray &data);
};
