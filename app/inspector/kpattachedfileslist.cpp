/*
 * A list of attached file names with add and remove buttons; it keeps no data beyond its items and
 * turns clicks into signals carrying row numbers for other code to act on. setPaths replaces every
 * item, showing each file's name with its full path as a tooltip, so a row number matches the
 * position in the list that was given.
 */
#include "app/inspector/kpattachedfileslist.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

KPAttachedFilesList::KPAttachedFilesList(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("attachedFiles"));
    m_list->setMaximumHeight(70);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("+"));
    m_remove = new QPushButton(QStringLiteral("-"));
    for (QPushButton *button : {m_add, m_remove}) {
        button->setFixedSize(24, 20);
        buttons->addWidget(button);
    }
    // Enabled only while a row is current: a current row of -1, as when no item is current,
    // disables it again.
    m_remove->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &KPAttachedFilesList::addRequested);
    // The row is read at click time; it cannot be -1 because the button is disabled then.
    connect(m_remove, &QPushButton::clicked, this,
            [this] { Q_EMIT removeRequested(m_list->currentRow()); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { Q_EMIT openRequested(m_list->row(item)); });
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_remove->setEnabled(row >= 0); });
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void KPAttachedFilesList::setPaths(const QStringList &paths)
{
    m_list->clear();
    for (const QString &path : paths) {
        // The list takes ownership of the item through the constructor.
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), m_list);
        item->setToolTip(path);
    }
}
