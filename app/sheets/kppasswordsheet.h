#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The password sheet: window-modal over `window`, the project's name shown,
// the typed text echoed as a password, OK only with text. `done` gets the
// password, or nullopt when cancelled.
class KPPasswordSheet
{
public:
    static void ask(QWidget *window, const QString &projectName,
                    std::function<void(std::optional<QString>)> done);
};
