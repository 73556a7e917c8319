#pragma once

#include <QLabel>
#include <QRect>

// The small floating panel that tells what the chart's selection holds. It
// shows beside each click; once the user has moved it, it stays where the
// user put it.
class KPSelectionInfoPanel : public QLabel
{
    Q_OBJECT

public:
    explicit KPSelectionInfoPanel(QWidget *parent = nullptr);

    // Shows the text beside a point (global coordinates), or where the user
    // last put the panel, and raises it.
    void showText(const QString &text, const QPoint &globalPos);
    // Where the user last moved it; null until then.
    QRect userFrame() const { return m_userFrame; }

protected:
    void moveEvent(QMoveEvent *event) override;

private:
    QPoint m_placedAt;
    bool m_placing = false;
    QRect m_userFrame;
};
