#pragma once

#include "platform/kpcontacts.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class QFormLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The contact box of the resource inspector: the person found in the
// contacts for the resource's name (picture, first e-mail address as a
// button, phone, mobile, company and the address lines), or the empty box.
class KPContactBox : public QWidget
{
    Q_OBJECT

public:
    explicit KPContactBox(QWidget *parent = nullptr);

    // nullopt shows the empty box.
    void showContact(const std::optional<KPContact> &contact);
    const std::optional<KPContact> &contact() const { return m_contact; }

    // "mailto:" with the whole address percent-encoded, so that "?", "&",
    // "#" and the like stay inside the recipient and add no header.
    static QUrl mailtoUrl(const QString &address);

public Q_SLOTS:
    // Opens the contact's card with the desktop's handler for it.
    void openAddressBook();
    // A new message to the first e-mail address in the user's mail program.
    void resourceWriteEMail();

Q_SIGNALS:
    // A card or the mail program could not be opened; the message is also
    // shown in an alert.
    void failed(const QString &message);

private:
    void reportFailure(const QString &message);
    void setRow(QWidget *field, QLabel *label, const QString &text);

    std::optional<KPContact> m_contact;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_ressources = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_name = nullptr;
    QPushButton *m_mail = nullptr;
    QToolButton *m_card = nullptr;
    QFormLayout *m_form = nullptr;
    QLabel *m_phone = nullptr;
    QLabel *m_mobile = nullptr;
    QLabel *m_company = nullptr;
    QLabel *m_street = nullptr;
    QLabel *m_city = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_country = nullptr;
};
