/*
 * A fixed-size button painted with its colour through a style sheet. A click opens the colour
 * dialog with alpha, and a valid choice is stored and announced. The conversions map KPColor's 0–1
 * components to QColor and back.
 */
#include "app/sheets/kpcolorwell.h"

#include <QColorDialog>

KPColorWell::KPColorWell(QWidget *parent)
    : QToolButton(parent)
{
    setFixedSize(44, 22);
    connect(this, &QToolButton::clicked, this, &KPColorWell::pick);
    setColor(std::nullopt);
}

QColor KPColorWell::toQColor(const KPColor &color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue),
                            float(color.alpha));
}

KPColor KPColorWell::fromQColor(const QColor &color)
{
    return KPColor{color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

void KPColorWell::setColor(const std::optional<KPColor> &color)
{
    m_color = color;
    // No colour is drawn as white, the same colour the dialog starts from.
    const QColor shown = color ? toQColor(*color) : QColor(Qt::white);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #777; }")
                      .arg(shown.name(QColor::HexArgb)));
}

void KPColorWell::pick()
{
    const QColor initial = m_color ? toQColor(*m_color) : QColor(Qt::white);
    const QColor chosen =
        QColorDialog::getColor(initial, this, QString(), QColorDialog::ShowAlphaChannel);
    // Cancelling the dialog gives an invalid colour. The well then keeps its colour and emits
    // nothing.
    if (!chosen.isValid())
        return;
    setColor(fromQColor(chosen));
    Q_EMIT colorChosen();
}
