#pragma once

#include <QByteArray>

// The binary property-list form ("bplist00") of a libplist tree, written
// through BinaryPlistWriter (libplist's own writer slows down with the square
// of the object count). The tree must not be nested deeper than a few dozen
// levels (keyed archives nest five).
//
// `plist` is a libplist plist_t; empty result when it holds a node the
// format cannot carry.
QByteArray keyedBinaryPlist(void *plist);
