/*
 * Writes a one-event calendar file for a task, then asks the given opener, or the desktop services
 * when none is given, to open it. A write failure is returned unchanged; an open failure becomes a
 * translated message naming the written path.
 */
#include "exchange/gui/icaltask.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace KPIcalTask {

KPResult<void> exportTaskToIcal(const KPTask &task, const KPIcalOptions &options,
                                const Opener &opener, const QString &folder)
{
    QString path;
    const KPResult<void> written = KPIcalExport::writeTaskFile(task, &path, folder, options);
    if (!written)
        return written;
    const QUrl url = QUrl::fromLocalFile(path);
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        return KPResult<void>::failure(
            QCoreApplication::translate("KPController", "No calendar application could open %1.")
                .arg(path));
    }
    return KPResult<void>::success();
}

} // namespace KPIcalTask
