#pragma once

#include "platform/archiveobject.h"
#include "platform/kpresult.h"

#include <QByteArray>
#include <QList>

// Writes the classic sequential archive format (typedstream, little-endian,
// streamer version 4): the counterpart of TypedStreamUnarchiver.
//
// Custom objects write their groups; each value is written as its group's
// type says ("i", "c", "f", "{_NSPoint=ff}"...; "@" boxes numbers, rects and
// points into NSNumber / NSValue objects). Value classes use the platform's
// class layouts (NSString v1, NSNumber, NSData, NSArray, NSDictionary,
// NSColor, NSCalendarDate with its NSTimeZone, NSFont v30...). An object
// reached twice is written once; later uses refer back to it, cycles too.
class TypedStreamArchiver
{
public:
    // The root as NSArchiver writes it: one "@" group.
    static KPResult<QByteArray> archive(const ArchiveValue &root);
    // Several top-level groups.
    static KPResult<QByteArray> archiveGroups(const QList<ArchiveGroup> &groups);
};
