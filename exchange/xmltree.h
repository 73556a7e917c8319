#pragma once

#include "exchange/mspdidocument.h"
#include "platform/kpresult.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Reads a Microsoft Project XML file into plain records (see MspdiDocument).
//
// The reader is a conforming streaming XML reader: whatever precedes the root
// element (declaration, comments, a byte-order mark) is allowed, the root must
// be "Project", its lists are found by element name in any order and a missing
// list is empty; entities are resolved and all the text of an element is
// joined. A document type declaration is refused, so no DTD or external entity
// is ever loaded. Namespaces are ignored: elements match by local name.
//
// An unreadable file, a document that is not well-formed XML or a root other
// than "Project" gives an error and no records.
class XMLTree
{
public:
    static KPResult<MspdiDocument> parseXMLFile(const QString &path);
    static KPResult<MspdiDocument> parseXMLData(const QByteArray &data);
    static KPResult<MspdiDocument> parseXMLDevice(QIODevice *device);
};
