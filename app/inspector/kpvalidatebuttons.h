#pragma once

#include <functional>

class QBoxLayout;
class QWidget;

// The "Cancel" and "OK" buttons at the foot of a page; either may be empty.
void addValidateButtons(QBoxLayout *layout, QWidget *page, const std::function<void()> &ok,
                        const std::function<void()> &cancel);
