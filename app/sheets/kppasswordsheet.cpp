#include "app/sheets/kppasswordsheet.h"

void KPPasswordSheet::ask(QWidget *window, const QString &projectName,
                          std::function<void(std::optional<QString>)> done)
{
    Q_UNUSED(window);
    Q_UNUSED(projectName);
    if (done)
        done(std::nullopt);
}
