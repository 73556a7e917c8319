#pragma once

#include "platform/valuetypes.h"

#include <QToolButton>

#include <optional>

// A button showing a colour; clicking it opens the colour dialog, and a
// colour picked there is taken and announced.
class KPColorWell : public QToolButton
{
    Q_OBJECT

public:
    explicit KPColorWell(QWidget *parent = nullptr);

    std::optional<KPColor> color() const { return m_color; }
    void setColor(const std::optional<KPColor> &color);

    static QColor toQColor(const KPColor &color);
    static KPColor fromQColor(const QColor &color);

Q_SIGNALS:
    // The user picked a colour (not emitted by setColor).
    void colorChosen();

private:
    void pick();

    std::optional<KPColor> m_color;
};
