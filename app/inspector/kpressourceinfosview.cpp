/*
 * Builds a fixed-height strip with a cost label on the left and, beside it, a flat, link-styled
 * button holding the resource's e-mail address. setRessourceInfos fills both parts and enables the
 * button only when there is an address. setRessourceCost changes the label alone. A click emits
 * sendMail with the stored address.
 */
#include "app/inspector/kpressourceinfosview.h"

#include <QLabel>
#include <QPushButton>

KPRessourceInfosView::KPRessourceInfosView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ressourceInfosView"));
    // The strip is 17 pixels high, two more than the 15-pixel children placed at y 0.
    setFixedHeight(17);
    QFont font = this->font();
    font.setPointSize(11);
    m_cost = new QLabel(this);
    m_cost->setFont(font);
    m_cost->setGeometry(0, 0, 75, 15);
    m_emailButton = new QPushButton(this);
    m_emailButton->setObjectName(QStringLiteral("emailButton"));
    m_emailButton->setFlat(true);
    QFont link = font;
    link.setUnderline(true);
    m_emailButton->setFont(link);
    m_emailButton->setStyleSheet(
        QStringLiteral("QPushButton { color: blue; border: none; text-align: left; }"));
    m_emailButton->setCursor(Qt::PointingHandCursor);
    // The button starts at x 75, where the 75-pixel-wide cost label ends.
    m_emailButton->setGeometry(75, 0, 200, 15);
    m_emailButton->setEnabled(false);
    connect(m_emailButton, &QPushButton::clicked, this, [this] {
        if (!m_email.isEmpty())
            Q_EMIT sendMail(m_email);
    });
}

void KPRessourceInfosView::setRessourceInfos(const std::optional<QVariantMap> &infos)
{
    // An absent map, or a map without "email", gives an empty address, which disables the button
    // below.
    m_email = infos ? infos->value(QStringLiteral("email")).toString() : QString();
    m_cost->setText(infos ? infos->value(QStringLiteral("cost")).toString() : QString());
    m_emailButton->setText(m_email);
    // The pane is narrow: a long address is cut, the tip shows it whole.
    m_emailButton->setToolTip(m_email);
    m_emailButton->setEnabled(!m_email.isEmpty());
}

void KPRessourceInfosView::setRessourceCost(const QString &cost)
{
    m_cost->setText(cost);
}

QString KPRessourceInfosView::ressourceCost() const
{
    return m_cost->text();
}
