#pragma once

#include <QByteArray>

// The binary property-list form ("bplist00") of a libplist tree.
//
// libplist's own writer slows down with the square of the object count (an
// archive of 150,000 objects takes seconds), and undo snapshots write the
// whole project on every change; this one is linear. Equal strings, numbers,
// data, dates and UIDs are stored once, as the format allows; containers are
// not shared. The tree must not be nested deeper than a few dozen levels
// (keyed archives nest five).
//
// `plist` is a libplist plist_t; empty result when it holds a node libplist
// cannot write either.
QByteArray keyedBinaryPlist(void *plist);
