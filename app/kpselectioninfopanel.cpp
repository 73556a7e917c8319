#include "app/kpselectioninfopanel.h"

#include <QMoveEvent>

namespace {

// The panel's corner, down and right of the click.
constexpr int kOffset = 16;

} // namespace

KPSelectionInfoPanel::KPSelectionInfoPanel(QWidget *parent)
    : QLabel(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("selectionInfoPanel"));
    setMargin(8);
    setWindowTitle(tr("Selection"));
}

void KPSelectionInfoPanel::showText(const QString &text, const QPoint &globalPos)
{
    setText(text);
    adjustSize();
    m_placedAt =
        m_userFrame.isNull() ? globalPos + QPoint(kOffset, kOffset) : m_userFrame.topLeft();
    m_placing = true;
    move(m_placedAt);
    show();
    m_placing = false;
    raise();
}

void KPSelectionInfoPanel::moveEvent(QMoveEvent *event)
{
    QLabel::moveEvent(event);
    // Only a move that is not ours is the user's; the window system may
    // report ours later, at the place asked for.
    if (!m_placing && isVisible() && pos() != m_placedAt)
        m_userFrame = frameGeometry();
}
