/*
 * Creates a named group in the project's resource tree on OK. prepare() binds the project and the
 * rows pane's selection; validate() picks the list to insert into and places the group there by
 * the ordering rule.
 */
#include "app/sheets/kpnewgroupsheet.h"

#include "model/kpproject.h"
#include "model/kpressourcesorder.h"
#include "model/kpressourcewalk.h"

#include <QLineEdit>
#include <QPushButton>

KPNewGroupSheet::KPNewGroupSheet(const KPSheetContext &context, QWidget *parent)
    : KPItemSheet(context, parent)
{
    setObjectName(QStringLiteral("newGroupSheet"));
    setWindowTitle(tr("New Group"));
    resize(300, 100);
}

void KPNewGroupSheet::prepare(KPProject *project, const KPRessourceRecordPtr &selected)
{
    m_project = project;
    m_selected = selected;
    nameField()->clear();
    okButton()->setEnabled(false);
    nameField()->setFocus();
}

bool KPNewGroupSheet::validate()
{
    KPProject *project = m_project;
    const QString name = nameField()->text();
    if (!project || name.isEmpty())
        return false;
    KPRessourcesTree &tree = project->ressources();
    const KPRessourceRecordPtr group = tree.createNewGroup2();
    group->setName(name);
    // Into the root group, or beside a selected resource in its group.
    KPRessourceList *into = &tree.rootChilds();
    // A selected group does not receive the new group: the walk runs only for a selected non-group
    // record, and the list holding that record becomes the target. If the walk never finds the
    // record, the root list stays the target.
    if (m_selected && !m_selected->isGroup()) {
        KPRessourceWalk::walk(tree.rootChilds(), [&](const auto &visit) {
            if (visit.record != m_selected)
                return KPRessourceWalk::Step::Continue;
            into = &visit.list;
            return KPRessourceWalk::Step::Stop;
        });
    }
    KPRessourcesTree::insertNewElement(group, *into,
                                       KPRessourcesOrder::indexToInsert(group, *into));
    project->projectHasBeenModified();
    // expand carries the selected record only when it is a group, and a null pointer otherwise.
    Q_EMIT groupCreated(project, group,
                        m_selected && m_selected->isGroup() ? m_selected : KPRessourceRecordPtr());
    return true;
}
