#pragma once

#include "platform/kpresult.h"

#include <QByteArrayView>
#include <QString>

// A structural check of property-list data before libplist parses it.
// libplist recurses once per nesting level while parsing binary lists and
// while freeing any list, so deeply nested input would overflow the stack;
// it also trusts cyclic binary lists less than it should. This walks the
// binary object table (trailer, offset table, container references) or
// scans the XML tags without recursion, and refuses nesting deeper than
// `maxDepth` containers, cycles and inconsistent tables. Keyed archives
// nest only a few levels: the object graph goes through references.
// A failure says what is wrong.
KPResult<void> keyedPlistStructureOk(QByteArrayView data, int maxDepth);
