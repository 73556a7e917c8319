#pragma once

#include <QWidget>

class KPIconProvider;
class QToolButton;

// The window of the resource icons, shown beside the button that asked for
// it; choosing an icon emits its index in the icon list and closes it.
class KPIconsWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kColumns = 17;
    static constexpr int kIconSize = 24;

    explicit KPIconsWindow(const KPIconProvider &icons, QWidget *parent = nullptr);

    // Shows the window next to the button, on screen.
    void showBeside(QWidget *button);

    // The button of the icon at that index (0-169); null when out of range.
    QToolButton *iconButton(int index) const;
    // Right of the button, top level with it, else left of it; inside the screen.
    static QRect placement(const QRect &buttonGlobal, const QSize &size, const QRect &screen);

Q_SIGNALS:
    void iconChosen(int index);

private:
    const KPIconProvider &m_icons;
    QList<QToolButton *> m_buttons;
};
