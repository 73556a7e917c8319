#pragma once

#include <QByteArray>

// Binary property lists may store their offset table and object references
// with any byte width from 1 to 8: libplist and other writers use 3 bytes
// for lists of 64 KiB to 16 MiB (or 2^16 to 2^24 objects). The keyed reader
// accepts only 1, 2, 4 and 8, so the project file readers widen the others
// first. Data that is no binary property list, or whose widths are already
// standard, comes back unchanged; so does data whose tables are damaged (the
// reader then refuses it).
namespace KPProjectFilePlist {

QByteArray withStandardWidths(const QByteArray &data);

} // namespace KPProjectFilePlist
