/*
 * A popup grid with one tool button per resource icon, kColumns wide; a click closes the popup and
 * emits that icon's index. showBeside sizes the popup, places it beside a button on that button's
 * screen and focuses the first icon. placement keeps the geometry rules apart from any widget.
 */
#include "app/sheets/kpiconswindow.h"

#include "model/kpressourceicons.h"

#include <QGridLayout>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

KPIconsWindow::KPIconsWindow(const KPIconProvider &icons, QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_icons(icons)
{
    setObjectName(QStringLiteral("iconsWindow"));
    setAccessibleName(tr("Icons"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(1);
    for (int index = 0; index < KPRessourceIcons::count; ++index) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("icon%1").arg(index));
        const QString name = tr("Icon %1").arg(index + 1);
        button->setAccessibleName(name);
        button->setToolTip(name);
        button->setAutoRaise(true);
        button->setIconSize(QSize(kIconSize, kIconSize));
        const KPImage image = m_icons.iconForIndex(index);
        button->setIcon(QPixmap::fromImage(QImage::fromData(image.data)));
        // Fills row by row. Example: with kColumns at 5, index 7 goes to row 1, column 2.
        grid->addWidget(button, index / kColumns, index % kColumns);
        connect(button, &QToolButton::clicked, this, [this, index] {
            // The popup closes before the signal, so handlers run with it already hidden.
            close();
            Q_EMIT iconChosen(index);
        });
        m_buttons.append(button);
    }
    // The window takes exactly the grid's size.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

QToolButton *KPIconsWindow::iconButton(int index) const
{
    // An index out of range gives null.
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

QRect KPIconsWindow::placement(const QRect &buttonGlobal, const QSize &size, const QRect &screen)
{
    // First choice: 3 px right of the button, tops aligned.
    QRect r(QPoint(buttonGlobal.right() + 1 + 3, buttonGlobal.top()), size);
    if (!screen.isValid())
        return r;
    // If that runs off the right edge, the popup goes 3 px left of the button instead. It is then
    // clamped into the screen and pinned to the left or top edge when it is larger than the
    // screen.
    if (r.right() > screen.right())
        r.moveRight(buttonGlobal.left() - 1 - 3);
    r.moveLeft(std::clamp(r.left(), screen.left(),
                          std::max(screen.left(), screen.right() + 1 - size.width())));
    r.moveTop(std::clamp(r.top(), screen.top(),
                         std::max(screen.top(), screen.bottom() + 1 - size.height())));
    return r;
}

void KPIconsWindow::showBeside(QWidget *button)
{
    adjustSize();
    // Without a button there is a 1×1 rect at the origin and an invalid screen, so placement
    // returns the unclamped spot at (4, 0).
    QRect at(QPoint(0, 0), QSize(1, 1));
    QRect screen;
    if (button) {
        at = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (const QScreen *s = button->screen())
            screen = s->availableGeometry();
    }
    // adjustSize above makes sizeHint match the fixed grid size.
    setGeometry(placement(at, sizeHint(), screen));
    show();
    raise();
    if (QToolButton *first = iconButton(0))
        first->setFocus();
}
