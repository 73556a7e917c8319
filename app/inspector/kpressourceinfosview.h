#pragma once

#include <QVariantMap>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// The cost and e-mail address of the resource shown in the inspector: the
// cost in the system font at 11 points, the address as a blue underlined
// button that asks for a new mail, disabled without an address.
class KPRessourceInfosView : public QWidget
{
    Q_OBJECT

public:
    explicit KPRessourceInfosView(QWidget *parent = nullptr);

    // A map with "email" and "cost"; none clears both.
    void setRessourceInfos(const std::optional<QVariantMap> &infos);
    void setRessourceCost(const QString &cost);

    QString email() const { return m_email; }
    QString ressourceCost() const;
    QPushButton *emailButton() const { return m_emailButton; }

Q_SIGNALS:
    // The address was clicked (resourceWriteEMail:).
    void sendMail(const QString &address);

private:
    QString m_email;
    QLabel *m_cost = nullptr;
    QPushButton *m_emailButton = nullptr;
};
