/*
 * Edits one resource record of a project. showRessource stores the project and record, and refill
 * copies the record's name, formatted cost and icon into the fields. refill also looks the name up
 * in the contacts to fill the contact box and the info strip. validateRessource checks the name,
 * then writes the name and cost inside one suspended-snapshot block and emits the project's reload
 * and redraw signals. setRessourceIcon does the same for an icon picked in the icons window, which
 * is built on first use. Cancel refills from the record, dropping unsaved edits.
 */
#include "app/inspector/kpressourcepage.h"

#include "app/contacts/kpcontactbox.h"
#include "app/inspector/kpressourceinfosview.h"
#include "app/inspector/kpvalidatebuttons.h"
#include "app/sheets/kpiconswindow.h"
#include "model/kpproject.h"
#include "model/kpressourceicons.h"
#include "model/kpressourcewalk.h"
#include "platform/kpcontacts.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

KPRessourcePage::KPRessourcePage(const KPInspectorContext &context, QWidget *parent)
    : KPInspectorPage(context, parent)
{
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("KPIRessourceName"));
    addField(tr("Name"), m_name);
    m_cost = new QLineEdit;
    m_cost->setObjectName(QStringLiteral("KPIRessourceCost"));
    addField(tr("Cost per day"), m_cost);
    m_icon = new QToolButton;
    m_icon->setObjectName(QStringLiteral("KPIRessourceIcon"));
    m_icon->setFixedSize(40, 40);
    m_icon->setIconSize(QSize(32, 32));
    addField(tr("Icon"), m_icon);
    connect(m_icon, &QToolButton::clicked, this, &KPRessourcePage::showIconsWindow);
    m_infos = new KPRessourceInfosView;
    // The label is empty, so the info strip sits under the icon without a caption of its own.
    addField({}, m_infos);
    m_contactBox = new KPContactBox;
    m_contactBox->setObjectName(QStringLiteral("KPIABBox"));
    addField(tr("Contact"), m_contactBox);
    // The address shown is the contact's first one: the box writes the mail.
    connect(m_infos, &KPRessourceInfosView::sendMail, m_contactBox,
            &KPContactBox::resourceWriteEMail);

    addValidateButtons(
        pageLayout(), this, [this] { validateRessource(); }, [this] { cancelRessource(); });
}

void KPRessourcePage::showRessource(KPProject *project, const KPRessourceRecordPtr &record)
{
    m_project = project;
    m_record = record;
    refill();
}

KPCurrencyFormatter KPRessourcePage::costFormatter() const
{
    // Starts from a copy of the shared formatter, or a default one when there is none. The
    // project's currency symbol replaces the formatter's only when the project's symbol is not a
    // null string.
    KPCurrencyFormatter formatter =
        m_context.formatter ? *m_context.formatter : KPCurrencyFormatter();
    if (m_project && !m_project->currencySymbol().isNull())
        formatter.setCurrencySymbol(m_project->currencySymbol());
    return formatter;
}

void KPRessourcePage::refill()
{
    // Without a record, the fields keep whatever they showed before.
    if (!m_record)
        return;
    const QString name = m_record->name();
    m_name->setText(name);
    const QString cost = costFormatter().stringForObjectValue(m_record->cost());
    m_cost->setText(cost);
    const KPImage image =
        m_context.icons
            ? m_context.icons->iconForIndex(m_record->value(QStringLiteral("iconFile")).toInt())
            : KPImage();
    m_icon->setIcon(QPixmap::fromImage(QImage::fromData(image.data)));

    // The strip gets the same formatted cost string as the cost field. "email" is added only when
    // a contact matches and has at least one address; otherwise the strip's button stays disabled.
    QVariantMap infos{{QStringLiteral("cost"), cost}};
    std::optional<KPContact> contact;
    // With no contacts source, contact stays empty and the box is shown with no contact.
    if (m_context.contacts)
        contact = m_context.contacts->match(name);
    if (contact && !contact->emails.isEmpty())
        infos.insert(QStringLiteral("email"), contact->emails.first());
    m_infos->setRessourceInfos(infos);
    m_contactBox->showContact(contact);
}

bool KPRessourcePage::nameTakenElsewhere(const QString &name) const
{
    using KPRessourceWalk::Step;
    // The walk stops at the first non-group record, other than the one being edited, whose name
    // equals this one exactly. That stop makes the name count as taken; groups are skipped, so a
    // group may share a resource's name.
    return KPRessourceWalk::walk(m_project->ressources().ressourcesTree(), [&](const auto &visit) {
        const bool other =
            visit.record != m_record && !visit.record->isGroup() && visit.record->name() == name;
        return other ? Step::Stop : Step::Continue;
    });
}

bool KPRessourcePage::validateRessource()
{
    // m_project is required too, because nameTakenElsewhere walks its tree.
    if (!m_record || !m_project)
        return false;
    QString name = m_name->text();
    if (name.isEmpty())
        return fail(tr("Name"));
    // "Nobody" is the row of the tasks without a resource: no record takes
    // that name, but the cost is still stored.
    if (name.compare(QStringLiteral("nobody"), Qt::CaseInsensitive) == 0)
        name = m_record->name();
    // Two records of one name would be one in the library ticks, the
    // exports and delRessourceByName.
    if (name != m_record->name() && nameTakenElsewhere(name))
        return fail(tr("Name"));
    const double cost = costFormatter().valueForString(m_cost->text());

    KPProject *project = m_project;
    // Suspending snapshots around the setters makes the rename and the cost change a single undo
    // step. Resuming comes only after projectHasBeenModified.
    project->suspendSnapshots();
    m_record->setName(name);
    m_record->setValue(QStringLiteral("Cost"), cost);
    project->projectHasBeenModified();
    project->resumeSnapshots();
    // The strip shows the cost as parsed and then formatted again. refill below rewrites both the
    // field and the strip from the stored value.
    m_infos->setRessourceCost(costFormatter().stringForObjectValue(cost));
    Q_EMIT project->ressourcesNeedReload();
    Q_EMIT project->chartNeedsRedraw();
    refill();
    return true;
}

void KPRessourcePage::showIconsWindow()
{
    if (!m_context.icons || !m_record)
        return;
    // The window is built once. WA_DeleteOnClose destroys it on close, the QPointer then reads
    // null, and the next click builds a new window.
    if (!m_iconsWindow) {
        m_iconsWindow = new KPIconsWindow(*m_context.icons, window());
        m_iconsWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_iconsWindow, &KPIconsWindow::iconChosen, this,
                &KPRessourcePage::setRessourceIcon);
    }
    m_iconsWindow->showBeside(m_icon);
}

void KPRessourcePage::setRessourceIcon(int index)
{
    // Indexes outside 0 to count-1 are ignored, as are calls without a record or a project.
    if (!m_record || !m_project || index < 0 || index >= KPRessourceIcons::count)
        return;
    KPProject *project = m_project;
    project->suspendSnapshots();
    if (m_context.icons) {
        const KPImage image = m_context.icons->iconForIndex(index);
        // A null image leaves the previous "Icon" value in place, but "iconFile" is still set to
        // the new index.
        if (!image.isNull())
            m_record->setValue(QStringLiteral("Icon"), QVariant::fromValue(image));
    }
    m_record->setValue(QStringLiteral("iconFile"), index);
    project->projectHasBeenModified();
    project->resumeSnapshots();
    Q_EMIT project->ressourcesNeedReload();
    Q_EMIT project->chartNeedsRedraw();
    refill();
}
