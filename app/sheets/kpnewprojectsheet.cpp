/*
 * Builds a new project from the sheet: name, begin and end dates, a cost parsed by a copy of the
 * user's currency formatter, comment, colour, and the resources ticked in an outline of the
 * library. prepare() fills the outline and m_records together, so each item's user data indexes
 * its record. validate() walks the outline and adds the ticked records to the project.
 * newProjectMode is emitted on by prepare() and off whenever the sheet finishes.
 */
#include "app/sheets/kpnewprojectsheet.h"

#include "app/calendars/kpdatefield.h"
#include "app/sheets/kpcolorwell.h"
#include "model/kpdatecheck.h"
#include "model/kpoccurrences.h"
#include "model/kpproject.h"
#include "model/kpressourcestree.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

KPNewProjectSheet::KPNewProjectSheet(const KPSheetContext &context, QWidget *parent)
    : KPItemSheet(context, parent)
{
    setObjectName(QStringLiteral("newProjectSheet"));
    setWindowTitle(tr("New Project"));
    m_begin = makeDateField(1, QStringLiteral("beginField"));
    form()->addRow(tr("Begin date:"), m_begin);
    m_end = makeDateField(2, QStringLiteral("endField"));
    form()->addRow(tr("End date:"), m_end);
    m_cost = new QLineEdit(this);
    m_cost->setObjectName(QStringLiteral("costField"));
    form()->addRow(tr("Cost:"), m_cost);
    m_color = new KPColorWell(this);
    m_color->setColor(KPColor{0.85, 0.9, 1.0, 1.0});
    form()->addRow(tr("Color:"), m_color);
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("commentField"));
    m_comment->setMaximumHeight(70);
    form()->addRow(tr("Comment:"), m_comment);
    m_library = new QTreeWidget(this);
    m_library->setObjectName(QStringLiteral("libraryOutline"));
    m_library->setHeaderHidden(true);
    form()->addRow(tr("Resources:"), m_library);
    resize(420, 520);
    connect(this, &QDialog::finished, this, [this] { Q_EMIT newProjectMode(false); });
}

void KPNewProjectSheet::fill(QTreeWidgetItem *parent, const KPRessourceList &records)
{
    for (const KPRessourceRecordPtr &record : records) {
        if (!record)
            continue;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_library);
        item->setText(0, record->name());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        item->setCheckState(0, Qt::Unchecked);
        // The item keeps the index its record is about to take in m_records, since the append
        // follows. fill visits records depth first, parents before their children.
        item->setData(0, Qt::UserRole, m_records.size());
        // Every record shown has its activated value reset to 0 when the sheet is filled.
        record->setValue(QStringLiteral("activated"), 0);
        m_records.append(record);
        if (const KPRessourceList *childs = record->childs())
            fill(item, *childs);
    }
}

void KPNewProjectSheet::prepare(KPRessourcesTree &library, const KPCurrencyFormatter &formatter)
{
    okButton()->setEnabled(false);
    nameField()->clear();
    m_comment->clear();
    m_formatter = formatter;
    // The copy shows the currency symbol whatever the caller's formatter had, and the cost starts
    // as zero in that form.
    m_formatter.setHasCurrencySymbol(true);
    m_cost->setText(m_formatter.stringForObjectValue(0.0));
    m_library->clear();
    m_records.clear();
    fill(nullptr, library.rootChilds());
    m_library->expandAll();
    const CalendarDate today = CalendarDate::now();
    m_begin->setDate(today);
    // Two months on, on the month's last day when it is shorter.
    m_end->setDate(KPOccurrences::beginDates(today, KPRepeat::Monthly, 3, {}).value(2, today));
    nameField()->setFocus();
    Q_EMIT newProjectMode(true);
}

bool KPNewProjectSheet::validate()
{
    const QString name = nameField()->text();
    if (name.isEmpty())
        return false;
    if (!checkDates(m_begin->text(), m_end->text(), dateFormat())) {
        showAlert(tr("dual date problem"));
        return false;
    }
    auto *project = new KPProject(name);
    project->suspendSnapshots();
    project->setComment(m_comment->toPlainText());
    project->setBeginDate(*m_begin->date());
    project->setEndDate(*m_end->date());
    project->setProjectCost(m_formatter.valueForString(m_cost->text()));
    project->setCurrencySymbol(m_formatter.currencySymbol());
    project->setFormatter(std::make_shared<KPCurrencyFormatter>(m_formatter));
    project->setColor(m_color->color());
    // The ticked records themselves (a ticked group brings its members).
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < m_library->topLevelItemCount(); ++i)
        pending.append(m_library->topLevelItem(i));
    // The walk is breadth first. A fully checked item adds its own record, and its children are
    // not visited; a partly checked or unchecked item is opened. Ticking group G alone adds G
    // once; ticking only its member A leaves G partial, so A is added.
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeFirst();
        if (item->checkState(0) == Qt::Checked) {
            project->addRessourceToProject(m_records.value(item->data(0, Qt::UserRole).toInt()));
            continue;
        }
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
    // Snapshots are resumed only here, so the settings and all the added resources count as one
    // change.
    project->resumeSnapshots();
    Q_EMIT projectCreated(project);
    return true;
}
