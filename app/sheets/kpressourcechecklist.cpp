/*
 * Shows the project's named, non-group resource records as checkable rows and maps the ticked rows
 * back to records. `rebuild` adds a row and appends its record in the same step, so row i matches
 * `m_records[i]`. `ticked` relies on that index match, and `assign` gives the ticked records to a
 * task, or the project's nobody record when none is ticked.
 */
#include "app/sheets/kpressourcechecklist.h"

#include "model/kpproject.h"
#include "model/kpressourcewalk.h"

KPRessourceChecklist::KPRessourceChecklist(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("ressourcesList"));
}

void KPRessourceChecklist::rebuild(KPProject *project)
{
    // Rows and records are cleared together so their indices stay aligned; a null project leaves
    // the list empty.
    clear();
    m_records.clear();
    if (!project)
        return;
    KPRessourceWalk::walk(project->ressources().rootChilds(), [this](const auto &visit) {
        const KPRessourceRecordPtr &record = visit.record;
        if (!record->isGroup() && !record->name().isEmpty()) {
            auto *item = new QListWidgetItem(record->name(), this);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            m_records.append(record);
        }
        return KPRessourceWalk::Step::Continue;
    });
}

KPRessourceList KPRessourceChecklist::ticked() const
{
    KPRessourceList records;
    // The loop stops at the shorter of the two lists, so row i is never read past `m_records`.
    for (int i = 0; i < count() && i < m_records.size(); ++i) {
        if (item(i)->checkState() == Qt::Checked)
            records.append(m_records.at(i));
    }
    return records;
}

void KPRessourceChecklist::assign(KPTask &task, KPProject &project) const
{
    const KPRessourceList records = ticked();
    if (records.isEmpty()) {
        task.addRessource(project.createNobody(), 0);
        return;
    }
    for (const KPRessourceRecordPtr &record : records)
        task.addRessource(record, 0);
}
