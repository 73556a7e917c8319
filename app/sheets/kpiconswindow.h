#pragma once

#include <QWidget>

class KPIconProvider;

// The window of the resource icons, shown beside the button that asked for
// it; choosing an icon emits its index in the icon list and closes it.
class KPIconsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KPIconsWindow(const KPIconProvider &icons, QWidget *parent = nullptr);

    // Shows the window next to the button, on screen.
    void showBeside(QWidget *button);

Q_SIGNALS:
    void iconChosen(int index);

private:
    const KPIconProvider &m_icons;
};
