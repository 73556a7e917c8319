#pragma once

#include "platform/fileservices.h"
#include "platform/kpworkingdays.h"

#include <QByteArray>
#include <QString>

#include <array>

class KPProject;

struct KPMspdiExportOptions
{
    // The application's working week (Sunday first) and closed days: the
    // calendar declares them and each assignment's daily work lies on the
    // task's working days. A week without a working day works every day.
    std::array<bool, 7> activeDays{false, true, true, true, true, true, false};
    QList<KPMonthDay> closedDays;
    // The ISO 4217 code the format requires; empty: from the project's
    // currency symbol.
    QString currencyCode;
};

// The project as a Microsoft Project XML document that validates against the
// published schema: elements in schema order, each once; one "Standard"
// calendar of 7-hour days (09:00-12:00, 14:00-18:00) on the application's
// working week, its closed days inside the tasks as exceptions;
// tasks numbered by their position in the task list plus 1, resources by
// their position in the flat resource list (the nobody row left out) plus 1.
namespace KPMspdiExport {

QByteArray document(const KPProject &project, const KPMspdiExportOptions &options = {});

// Written atomically, in UTF-8.
KPResult<void> writeFile(const KPProject &project, const QString &path,
                         const KPMspdiExportOptions &options = {});

// "PT<hours>H<minutes>M0S".
QString duration(qint64 minutes);
// The currency code for a symbol: a three-letter symbol is its own code,
// common symbols are known, else the system locale's when it uses that
// symbol, else "USD".
QString currencyCode(const QString &symbol);

} // namespace KPMspdiExport
