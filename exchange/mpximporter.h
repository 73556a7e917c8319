#pragma once

#include "exchange/importcontext.h"
#include "exchange/mpxdocument.h"
#include "platform/kpresult.h"

#include <QCoreApplication>

// Builds a new project from an MPX file: its name and dates, its resources
// (names only) and its tasks (names, dates, completion), every task on the
// project's nobody resource. Assignments, links and notes are not read.
//
// Finish dates are inclusive: a task from Monday to Wednesday lasts three
// working days of the file's week; its end then follows the application's
// calendar. The project summary, summary tasks and the blank resource 0 are
// left out. Missing records take defaults: no "20" (or one without a working
// day), the application's working week; no "12", month/day/year; no "30",
// the file name and the dates of the tasks; no "41" or "61", no names (and,
// without dates, no tasks). A task without a usable start is left out.
class MpxImporter
{
    Q_DECLARE_TR_FUNCTIONS(KPController)

public:
    explicit MpxImporter(const KPImportContext &context);

    KPResult<KPImportedProject> importFile(const QString &path) const;
    // `fileName` names the project when the file has no project record.
    KPResult<KPImportedProject> importDocument(const MpxDocument &document,
                                               const QString &fileName) const;

private:
    KPImportContext m_context;
};
