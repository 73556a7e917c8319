#pragma once

#include "app/inspector/kpinspectorpage.h"
#include "model/kpressourcerecord.h"
#include "platform/kpcurrencyformatter.h"

#include <QPointer>

class KPIconsWindow;
class KPRessourceInfosView;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The resource inspector: name, cost, icon, the contact box and the
// resource's cost and e-mail (KPRessourceInfosView).
class KPRessourcePage : public KPInspectorPage
{
    Q_OBJECT

public:
    explicit KPRessourcePage(const KPInspectorContext &context, QWidget *parent = nullptr);

    QString title() const override { return tr("Resource Inspector"); }

    void showRessource(KPProject *project, const KPRessourceRecordPtr &record);
    KPRessourceRecordPtr ressource() const { return m_record; }
    KPRessourceInfosView *infosView() const { return m_infos; }
    // Where the contact box goes (KPIABBox); it shows the empty box until one
    // is placed with setContactBox.
    QWidget *contactSlot() const { return m_contactSlot; }
    void setContactBox(QWidget *box);

    bool validateRessource();
    void cancelRessource() { refill(); }
    // The icons window beside the icon button.
    void showIconsWindow();
    // Stores the icon's image under "Icon" and its index under "iconFile".
    void setRessourceIcon(int index);

Q_SIGNALS:
    // The e-mail button of the resource's infos (resourceWriteEMail:).
    void writeMailRequested(const QString &address);
    // The contact box should show the person of that name.
    void contactRequested(const QString &ressourceName);

private:
    void refill();
    KPCurrencyFormatter costFormatter() const;
    // Another record of the tree has that name.
    bool nameTakenElsewhere(const QString &name) const;

    KPRessourceRecordPtr m_record;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_cost = nullptr;
    QToolButton *m_icon = nullptr;
    QWidget *m_contactSlot = nullptr;
    QVBoxLayout *m_contactLayout = nullptr;
    QLabel *m_emptyContact = nullptr;
    KPRessourceInfosView *m_infos = nullptr;
    QPointer<KPIconsWindow> m_iconsWindow;
};
