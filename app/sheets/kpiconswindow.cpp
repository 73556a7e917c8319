#include "app/sheets/kpiconswindow.h"

KPIconsWindow::KPIconsWindow(const KPIconProvider &icons, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_icons(icons)
{
}

void KPIconsWindow::showBeside(QWidget *button)
{
    Q_UNUSED(button);
}
