#pragma once

#include "platform/archiveobject.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimeZone>

#include <optional>

// Encodings of the platform's value classes shared by both archivers and by
// ArchiveValue's conversions.

// Geometry as "encodeRect:" writes it: "{{x, y}, {w, h}}", "{x, y}", "{w, h}",
// numbers in the shortest form that reads back exactly.
QString archiveRectString(const QRectF &rect);
QString archivePointString(const QPointF &point);
QString archiveSizeString(const QSizeF &size);
// Every number in the text, read leniently (braces, commas and spaces are
// skipped); at most `max`.
QList<double> archiveScanNumbers(QStringView text, int max = 8);

// Colour components as the keyed colour stores them: ASCII numbers of the
// single-precision values, space separated, NUL terminated ("0 0.5 1\0").
QByteArray archiveColorComponents(const QList<double> &components);
QList<double> archiveParseColorComponents(QByteArrayView text);

// The zone of an archived zone name; the system zone when the name is
// unknown or empty.
QTimeZone archiveTimeZone(const QString &name);
QString archiveTimeZoneName(const QTimeZone &zone);
// The zone's compiled zoneinfo image, when the system has one.
QByteArray archiveTimeZoneData(const QTimeZone &zone);

// The date `secs` seconds after 2001-01-01 00:00:00 UTC (the archives'
// reference), floored to whole seconds, seen in `zone`.
CalendarDate archiveDateFromInterval(double secs, const QTimeZone &zone);

// The default display format of archived calendar dates.
inline constexpr char16_t kArchiveDefaultDateFormat[] = u"%Y-%m-%d %H:%M:%S %z";

// A font name in the bytes a sequential font object stores: an old binary
// property-list string (type 6, byte length, UTF-16LE with byte-order mark).
QByteArray archiveFontNameBytes(const QString &name);
QString archiveFontNameFromBytes(const QByteArray &bytes);

// The font and alignment of a text attribute map held as a dictionary object
// whose "NSFont" / "NSParagraphStyle" values are font and paragraph-style
// objects of either archive kind. Nullopt when it holds neither key.
std::optional<KPTextAttributes>
archiveTextAttributesFromDictionary(const ArchiveObject &dictionary);
// True when every key of the dictionary is "NSFont" or "NSParagraphStyle"
// (and there is one): the readers then hand it out as a TextAttributes value.
bool archiveIsPlainTextAttributes(const ArchiveObject &dictionary);
