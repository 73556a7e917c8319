/*
 * Project inspector page covering name, dates, colour, budget, password, sharing flags, comment,
 * attached files, daily alerts and the library resources ticked for the project. refill copies
 * everything from the project and rebuilds the alert and library trees. validateProject checks the
 * name and dates, writes the simple fields in one snapshot, then signals reloads and
 * projectValidated. The password, comment and library ticks are written on their own paths: the
 * password sheet, focus leaving the comment, and a tick in the library tree.
 */
#include "app/inspector/kpprojectpage.h"

#include "app/calendars/kpdatefield.h"
#include "app/inspector/kpattachedfileslist.h"
#include "app/inspector/kpvalidatebuttons.h"
#include "app/sheets/kpcolorwell.h"
#include "model/kpdatecheck.h"
#include "model/kpproject.h"
#include "model/kpressourceticks.h"
#include "model/kpressourcewalk.h"
#include "platform/kpcurrencyformatter.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Positive becomes checked, negative becomes partial (a group with mixed members), and zero
// becomes unchecked.
Qt::CheckState checkState(int state)
{
    return state > 0 ? Qt::Checked : (state < 0 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// Only a single-column tree shows expand decorations, which suits the nested library but not the
// flat two-column alert list.
QTreeWidget *smallTree(const QString &name, int columns)
{
    auto *tree = new QTreeWidget;
    tree->setObjectName(name);
    tree->setColumnCount(columns);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(columns == 1);
    tree->setMaximumHeight(110);
    return tree;
}

} // namespace

KPProjectPage::KPProjectPage(const KPInspectorContext &context, QWidget *parent)
    : KPInspectorPage(context, parent)
{
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("KPIprojectName"));
    addField(tr("Name"), m_name);
    m_begin = new KPDateField;
    m_begin->setObjectName(QStringLiteral("KPIprojectBeginDate"));
    m_begin->setPopUpTag(4);
    addField(tr("Begin date"), m_begin);
    m_end = new KPDateField;
    m_end->setObjectName(QStringLiteral("KPIprojectEndDate"));
    m_end->setPopUpTag(5);
    addField(tr("End date"), m_end);
    m_color = new KPColorWell;
    m_color->setObjectName(QStringLiteral("KPIprojectColor"));
    addField(tr("Color"), m_color);
    m_cost = new QLineEdit;
    m_cost->setObjectName(QStringLiteral("KPIprojectCost"));
    addField(tr("Budget"), m_cost);
    // The password line is read-only. Text reaches it only from the password sheet through
    // mayEnablePassword, never by typing.
    m_usePassword = new QCheckBox(tr("Use a password"));
    m_usePassword->setObjectName(QStringLiteral("KPIprojectUsePassword"));
    addField({}, m_usePassword);
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("KPIprojectPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setReadOnly(true);
    addField({}, m_password);
    m_shared = new QCheckBox(tr("Shared on the local network"));
    m_shared->setObjectName(QStringLiteral("KPIprojectShared"));
    addField({}, m_shared);
    m_web = new QCheckBox(tr("Publish to a web folder"));
    m_web->setObjectName(QStringLiteral("KPIprojectWebShared"));
    addField({}, m_web);
    m_dotMac = new QCheckBox(tr("Publish by WebDAV"));
    m_dotMac->setObjectName(QStringLiteral("KPIprojectDotMacShared"));
    addField({}, m_dotMac);
    m_comment = new QPlainTextEdit;
    m_comment->setObjectName(QStringLiteral("KPIprojectComment"));
    m_comment->setMaximumHeight(70);
    // The comment is written when the field loses focus, through eventFilter, not by
    // validateProject.
    m_comment->installEventFilter(this);
    addField(tr("Comment"), m_comment);
    m_files = new KPAttachedFilesList;
    addField(tr("Attached files"), m_files);
    m_alerts = smallTree(QStringLiteral("alerts"), 2);
    m_alerts->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_alerts->header()->setStretchLastSection(false);
    addField(tr("Daily events"), m_alerts);
    // Adding and removing alerts are the controller's commands.
    auto *alertButtons = new QHBoxLayout;
    auto *addAlert = new QPushButton(QStringLiteral("+"));
    addAlert->setObjectName(QStringLiteral("addAlertButton"));
    auto *removeAlert = new QPushButton(QStringLiteral("-"));
    removeAlert->setObjectName(QStringLiteral("removeAlertButton"));
    alertButtons->addWidget(addAlert);
    alertButtons->addWidget(removeAlert);
    alertButtons->addStretch(1);
    pageLayout()->addLayout(alertButtons);
    connect(addAlert, &QPushButton::clicked, this, &KPProjectPage::addAlertRequested);
    // Acts on the first selected alert only and does nothing when no alert is selected.
    connect(removeAlert, &QPushButton::clicked, this, [this] {
        if (const KPAlertPtr alert = selectedAlert())
            Q_EMIT removeAlertRequested(alert);
    });
    connect(m_alerts, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (const KPAlertPtr alert = selectedAlert())
            Q_EMIT alertDetailRequested(alert);
    });
    m_library = smallTree(QStringLiteral("globalRessources"), 1);
    m_library->setMaximumHeight(160);
    addField(tr("Library resources"), m_library);
    addValidateButtons(
        pageLayout(), this, [this] { validateProject(); }, [this] { cancelProject(); });

    // The colour well and the date fields validate on their own.
    auto validateNow = [this] {
        if (m_project)
            validateProject();
    };
    connect(m_color, &KPColorWell::colorChosen, this, validateNow);
    for (KPDateField *field : {m_begin, m_end}) {
        // Only a changed date: leaving the field for OK is one undo step.
        connect(field, &KPDateField::editingFinished, this, [this] {
            // Each field's text is compared with the project's date formatted the same way, so
            // tabbing out of unchanged fields writes nothing.
            if (m_project && (m_begin->text() != dateText(m_project->projectBeginDate()) ||
                              m_end->text() != dateText(m_project->projectEndDate())))
                validateProject();
        });
        connect(field, &KPDateField::dateChosen, this, validateNow);
    }
    connect(m_usePassword, &QCheckBox::clicked, this, &KPProjectPage::mayEnablePassword);
    connect(m_library, &QTreeWidget::itemChanged, this, &KPProjectPage::libraryItemChanged);
    // The row's stored index is checked against the current alert list before alertChosen is
    // emitted.
    connect(m_alerts, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> items = m_alerts->selectedItems();
        if (items.isEmpty() || !m_project)
            return;
        const int index = items.first()->data(0, Qt::UserRole).toInt();
        if (index >= 0 && index < m_project->projectAlerts().size())
            Q_EMIT alertChosen(m_project->projectAlerts().at(index));
    });
}

void KPProjectPage::showProject(KPProject *project)
{
    m_project = project;
    refill();
}

void KPProjectPage::refill()
{
    KPProject *p = m_project;
    if (!p)
        return;
    const QString format = m_context.dateFormat();
    m_name->setText(p->projectName());
    m_begin->setDateFormat(format);
    m_end->setDateFormat(format);
    m_begin->setDate(p->projectBeginDate());
    m_end->setDate(p->projectEndDate());
    m_color->setColor(p->projectColor());
    // A copy of the shared formatter (or a default one) takes the project's currency symbol, so
    // the context's formatter is left unchanged. A null symbol keeps the formatter's own.
    KPCurrencyFormatter formatter =
        m_context.formatter ? *m_context.formatter : KPCurrencyFormatter();
    if (!p->currencySymbol().isNull())
        formatter.setCurrencySymbol(p->currencySymbol());
    m_cost->setText(formatter.stringForObjectValue(p->projectCost().value_or(0.0)));
    // The tick and the field's enabled state both follow whether a password is stored. An empty
    // password counts as none.
    const bool hasPassword = !p->projectPassword().isEmpty();
    m_usePassword->setChecked(hasPassword);
    m_password->setText(p->projectPassword());
    m_password->setEnabled(hasPassword);
    m_shared->setChecked(p->shared());
    m_web->setChecked(p->web());
    m_dotMac->setChecked(p->canSynchWithDotMac());
    // The WebDAV box is enabled only when the context reports a valid account. Without the
    // callback, it stays disabled.
    m_dotMac->setEnabled(m_context.webDavAccountValid && m_context.webDavAccountValid());
    m_comment->setPlainText(p->projectComment());
    m_comment->document()->setModified(false);
    m_files->setPaths(p->projectAttachedFiles());
    reloadAlerts();
    reloadLibrary();
}

// Every check runs before the first write, so a failed name or date check leaves the project
// untouched. The dates are then stored from the same trimmed text and format that were checked.
bool KPProjectPage::validateProject()
{
    KPProject *p = m_project;
    if (!p)
        return false;
    const QString name = m_name->text();
    if (name.isEmpty())
        return fail(tr("Name"));
    const QString format = m_context.dateFormat();
    if (!checkDates(m_begin->text().trimmed(), m_end->text().trimmed(), format))
        return fail(tr("dual date problem"));
    KPCurrencyFormatter formatter =
        m_context.formatter ? *m_context.formatter : KPCurrencyFormatter();

    p->suspendSnapshots();
    p->setName(name);
    p->setBeginDateWithString(m_begin->text().trimmed(), format);
    p->setEndDateWithString(m_end->text().trimmed(), format);
    p->setProjectCost(formatter.valueForString(m_cost->text()));
    p->setColor(m_color->color());
    // Unticking clears a stored password here. Ticking does nothing on validate, because a
    // password is only set through the sheet in mayEnablePassword.
    if (!m_usePassword->isChecked() && !p->projectPassword().isEmpty())
        p->setPassword(QString());
    p->setShared(m_shared->isChecked());
    p->setWeb(m_web->isChecked());
    // A disabled WebDAV box is skipped, so a missing account does not overwrite the project's
    // stored setting.
    if (m_dotMac->isEnabled())
        p->setCanSynchWithDotMac(m_dotMac->isChecked());
    p->projectHasBeenModified();
    p->resumeSnapshots();
    // The signals go out after resumeSnapshots. The page refills before projectValidated, so
    // listeners find it already showing the stored values.
    Q_EMIT p->ressourcesNeedReload();
    Q_EMIT p->chartNeedsRedraw();
    refill();
    Q_EMIT projectValidated(p);
    return true;
}

// Handles a click on the password box. Unticking clears the password at once. Ticking opens the
// sheet, and the answer arrives later in the callback. Without a sheet callback, the tick is
// undone.
void KPProjectPage::mayEnablePassword()
{
    // Held as a QPointer, so the callback can tell whether the project was destroyed while the
    // sheet was open.
    QPointer<KPProject> p = m_project;
    if (!p)
        return;
    if (!m_usePassword->isChecked()) {
        p->setPassword(QString());
        m_password->clear();
        m_password->setEnabled(false);
        return;
    }
    if (!m_context.askPassword) {
        m_usePassword->setChecked(false);
        return;
    }
    m_context.askPassword(p->projectName(), [this, p](std::optional<QString> password) {
        // The answer is dropped if the project was destroyed or another project is now shown.
        if (!p || p != m_project)
            return;
        // A cancelled sheet or an empty password unticks the box and leaves the project without a
        // password.
        if (!password || password->isEmpty()) {
            m_usePassword->setChecked(false);
            return;
        }
        p->setPassword(*password);
        m_password->setText(*password);
        m_password->setEnabled(true);
    });
}

// Menu entry: ticks the box and runs the same path as a click. It does nothing with no project or
// with a disabled box, as on a read-only project.
void KPProjectPage::askPassword()
{
    if (!m_project || !m_usePassword->isEnabled())
        return;
    m_usePassword->setChecked(true);
    mayEnablePassword();
}

void KPProjectPage::editProjectComment()
{
    KPProject *p = m_project;
    if (!p || !m_comment->isEnabled())
        return;
    // Calls setComment only when the text differs from the stored comment, so focus leaving an
    // unchanged comment makes no call on the project.
    const QString comment = m_comment->toPlainText();
    if (comment != p->projectComment())
        p->setComment(comment);
}

bool KPProjectPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_comment && event->type() == QEvent::FocusOut)
        editProjectComment();
    return KPInspectorPage::eventFilter(watched, event);
}

void KPProjectPage::reloadAlerts()
{
    // Signals are blocked while rebuilding, so clearing and refilling do not emit
    // itemSelectionChanged and with it alertChosen.
    const QSignalBlocker blocker(m_alerts);
    m_alerts->clear();
    if (!m_project)
        return;
    // The start-hour column is filled only when the daily event info preference is on.
    const bool withHours = m_context.dailyEventInfo();
    const KPAlertList &alerts = m_project->projectAlerts();
    for (int i = 0; i < alerts.size(); ++i) {
        const KPAlertPtr &alert = alerts.at(i);
        auto *item = new QTreeWidgetItem(m_alerts);
        item->setText(0, alert->alertName());
        if (withHours)
            item->setText(1, alert->alertStartHour().format(QStringLiteral("%H:%M")));
        // Each row keeps its position in projectAlerts. Selection and removal look the alert up by
        // this index.
        item->setData(0, Qt::UserRole, i);
    }
}

KPAlertPtr KPProjectPage::selectedAlert() const
{
    const QList<QTreeWidgetItem *> items = m_alerts->selectedItems();
    if (items.isEmpty() || !m_project)
        return {};
    return m_project->projectAlerts().value(items.first()->data(0, Qt::UserRole).toInt());
}

void KPProjectPage::deselectAlerts()
{
    const QSignalBlocker blocker(m_alerts);
    m_alerts->clearSelection();
}

void KPProjectPage::reloadLibrary()
{
    // m_fillingLibrary keeps the setCheckState calls made during the rebuild from reaching
    // libraryItemChanged and writing ticks back.
    m_fillingLibrary = true;
    m_library->clear();
    m_libraryRecords.clear();
    if (m_project && m_context.library) {
        // Ticks are recomputed from the project first, so the check states set while filling
        // reflect it.
        KPRessourceTicks::updateActivated(*m_context.library, m_project);
        // The root group stands for the whole library: its members are the
        // top rows.
        const KPRessourceRecordPtr root = m_context.library->root();
        if (root && root->childs())
            fillLibraryItems(nullptr, *root->childs());
        m_library->expandAll();
    }
    m_fillingLibrary = false;
}

void KPProjectPage::fillLibraryItems(QTreeWidgetItem *parent, const KPRessourceList &records)
{
    for (const KPRessourceRecordPtr &record : records) {
        if (!record)
            continue;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_library);
        item->setText(0, record->name());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(
            0, checkState(KPRessourcesTree::state(record, KPRessourceTicks::activatedKey)));
        // The item stores the index at which its record is appended, in the same depth-first
        // order, so each item maps back to its record. Both lists are cleared together in
        // reloadLibrary.
        item->setData(0, Qt::UserRole, int(m_libraryRecords.size()));
        m_libraryRecords.append(record);
        if (record->childs())
            fillLibraryItems(item, *record->childs());
    }
}

// Updates only the check states of the existing items, keeping the tree and its expansion, since
// one tick can change the group rows above it.
void KPProjectPage::updateLibraryCheckStates()
{
    m_fillingLibrary = true;
    for (QTreeWidgetItemIterator it(m_library); *it; ++it) {
        const int index = (*it)->data(0, Qt::UserRole).toInt();
        const int state =
            KPRessourcesTree::state(m_libraryRecords.value(index), KPRessourceTicks::activatedKey);
        (*it)->setCheckState(0, checkState(state));
    }
    m_fillingLibrary = false;
}

void KPProjectPage::libraryItemChanged(QTreeWidgetItem *item)
{
    // Changes made while filling are ignored. Otherwise only a fully checked state counts as on,
    // so a partial state turns the tick off.
    if (m_fillingLibrary || !item)
        return;
    const KPRessourceRecordPtr record = m_libraryRecords.value(item->data(0, Qt::UserRole).toInt());
    setLibraryTick(record, item->checkState(0) == Qt::Checked);
}

void KPProjectPage::setLibraryTick(const KPRessourceRecordPtr &record, bool on)
{
    KPProject *p = m_project;
    if (!p || !record || !m_context.library)
        return;
    // One change of the project, one snapshot; the ticks follow.
    KPRessourceTicks::setActivated(*m_context.library, *p, record, on);
    // Row states are re-read from the records so that group rows show their derived state.
    updateLibraryCheckStates();
    Q_EMIT p->ressourcesNeedReload();
    Q_EMIT p->chartNeedsRedraw();
}
