#pragma once

// The object-graph archivers in one include.
//
//   ArchiveValue / ArchiveObject   the generic graph (archivevalue.h, archiveobject.h)
//   KeyedArchiver / KeyedUnarchiver            keyed archives: project files, snapshots
//   TypedStreamArchiver / TypedStreamUnarchiver sequential archives: the resources
//                                              library, old project files
//
// Writing and reading a custom class with fields (keyed):
//
//   auto task = ArchiveObject::makeCustom(QStringLiteral("KPTask"));
//   task->setField(QStringLiteral("task name"), ArchiveValue(name));     // NSString object
//   task->setField(QStringLiteral("task duration"), ArchiveValue::integer(3)); // encodeInt
//   task->setField(QStringLiteral("task locked"), ArchiveValue::boolean(false));
//   task->setField(QStringLiteral("task ressources"),
//                  ArchiveValue(ArchiveObject::makeArray({ArchiveValue(record)})));
//   const KPResult<QByteArray> bytes = KeyedArchiver::archive(ArchiveValue(task));
//   const KPResult<ArchiveValue> back = KeyedUnarchiver::unarchive(*bytes);
//   if (!back)
//       qWarning() << back.error();
//   const qint64 duration = back->object()->field(u"task duration").toInt();
//
// The sequential form of the same class lists typed values in order:
//
//   task->appendValue("@", ArchiveValue(name));
//   task->appendValue("i", ArchiveValue::integer(3));
//   task->appendValue("{_NSPoint=ff}", ArchiveValue::point(start));
//   ...
//   ArchiveValueReader values(*readBack);   // then values.readObject(), values.read("i")...

#include "platform/archiveobject.h"
#include "platform/archivevalue.h"
#include "platform/keyedarchiver.h"
#include "platform/keyedunarchiver.h"
#include "platform/kpresult.h"
#include "platform/typedstreamarchiver.h"
#include "platform/typedstreamunarchiver.h"
