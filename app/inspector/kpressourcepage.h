#pragma once

#include "app/inspector/kpinspectorpage.h"
#include "model/kpressourcerecord.h"
#include "platform/kpcurrencyformatter.h"

#include <QPointer>

class KPContactBox;
class KPIconsWindow;
class KPRessourceInfosView;
class QToolButton;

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
    // The person found in the contacts for the resource (KPIABBox).
    KPContactBox *contactBox() const { return m_contactBox; }

    bool validateRessource();
    void cancelRessource() { refill(); }
    // The icons window beside the icon button.
    void showIconsWindow();
    // Stores the icon's image under "Icon" and its index under "iconFile".
    void setRessourceIcon(int index);

private:
    void refill();
    KPCurrencyFormatter costFormatter() const;
    // Another record of the tree has that name.
    bool nameTakenElsewhere(const QString &name) const;

    KPRessourceRecordPtr m_record;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_cost = nullptr;
    QToolButton *m_icon = nullptr;
    KPContactBox *m_contactBox = nullptr;
    KPRessourceInfosView *m_infos = nullptr;
    QPointer<KPIconsWindow> m_iconsWindow;
};
