/*
 * Appends a right-aligned row holding Cancel, then OK, to a page's layout. Each button is added
 * only when its callback is non-empty. A stretch below the row keeps the fields and buttons at the
 * top.
 */
#include "app/inspector/kpvalidatebuttons.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPushButton>

void addValidateButtons(QBoxLayout *layout, QWidget *page, const std::function<void()> &ok,
                        const std::function<void()> &cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    if (cancel) {
        auto *button = new QPushButton(QCoreApplication::translate("KPInspector", "Cancel"));
        button->setObjectName(QStringLiteral("cancelButton"));
        // With the page as context, the connection ends when the page is destroyed.
        QObject::connect(button, &QPushButton::clicked, page, cancel);
        row->addWidget(button);
    }
    if (ok) {
        auto *button = new QPushButton(QCoreApplication::translate("KPInspector", "OK"));
        button->setObjectName(QStringLiteral("okButton"));
        button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, page, ok);
        row->addWidget(button);
    }
    layout->addLayout(row);
    // This stretch takes the spare height below the buttons.
    layout->addStretch(1);
}
