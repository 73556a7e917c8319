#pragma once

#include "platform/archiveobject.h"
#include "platform/kpresult.h"

#include <QByteArray>

// Writes a keyed object archive: a property list with the NSKeyedArchiver
// structure ($archiver, $version 100000, $top {root: UID}, $objects starting
// with "$null", class records with $classname and $classes). Each object is
// stored once and referenced by UID wherever it recurs, cycles included.
//
// Custom objects write their fields: Bool, Integer and Real fields inline
// (encodeBool/encodeInt/encodeDouble), rects, points and sizes as
// "{{x, y}, {w, h}}" strings (encodeRect), everything else as a reference.
// Value classes follow the platform's encodings: NSString inline
// (NSMutableString with NS.string), NSNumber as plist numbers, NSData,
// NSArray/NSDictionary with NS.objects / NS.keys, NSCalendarDate with
// NS.time, NS.timezone (NSTimeZone) and NS.format, NSColor (NSRGB),
// attribute maps of NSFont and NSParagraphStyle, NSImage with a bitmap
// representation, NSValue for geometry held in collections.
class KeyedArchiver
{
public:
    enum class Format
    {
        Binary,
        Xml
    };

    static KPResult<QByteArray> archive(const ArchiveValue &root, Format format = Format::Binary);
};
