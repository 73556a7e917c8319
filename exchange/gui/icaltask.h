#pragma once

#include "exchange/icalexport.h"

#include <QUrl>

#include <functional>

// Hands one task to the desktop calendar: a calendar file of one event is
// written into the private temporary folder and opened with the desktop's
// default calendar application.
namespace KPIcalTask {

// Opens a file with the application that handles it; true when one did.
using Opener = std::function<bool(const QUrl &)>;

// The task's name, notes, first day and the day after its last. The file
// is left for the calendar application, which may read it after we return.
// None for `opener`: QDesktopServices; empty `folder`: the private
// temporary folder.
KPResult<void> exportTaskToIcal(const KPTask &task, const KPIcalOptions &options = {},
                                const Opener &opener = {}, const QString &folder = {});

} // namespace KPIcalTask
