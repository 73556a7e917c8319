/*
 * Presents a project as an item model in one of three modes: resource records as a tree, tasks as
 * a flat list sorted by begin date, or a given list of names. rebuild copies what is shown into
 * lookup tables, a node per record with its parent and row and a row per task, and every index,
 * parent and data call is answered from those tables. The model therefore changes only through
 * reloadData, which wraps rebuild in a reset. Renames go through the project's rules and report
 * refusals with renameRefused. Drags carry records in process-only mime data, and KPRessourcesDrop
 * checks and applies drops, which are then announced with ressourcesDropped.
 */
#include "gantt/kpressourcesoutlinemodel.h"

#include "gantt/kpgeneratedicons.h"
#include "gantt/kpressourcesmimedata.h"
#include "model/kpproject.h"
#include "model/kpressourcerename.h"
#include "model/kpressourcestree.h"
#include "model/kpressourcewalk.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>

namespace {

bool isNobody(const KPRessourceRecord &record)
{
    // Any record named exactly Nobody matches, not only the project's own nobody record.
    return record.name() == u"Nobody";
}

QPixmap decodeIcon(const KPRessourceRecord &record)
{
    // A stored image comes first, decoded by QPixmap from its bytes. Failing that, a number under
    // iconFile selects a generated icon; with neither, the pixmap is null and no icon is shown.
    const QVariant stored = record.value(QStringLiteral("Icon"));
    if (stored.canConvert<KPImage>()) {
        const KPImage image = stored.value<KPImage>();
        QPixmap pixmap;
        if (!image.isNull() && pixmap.loadFromData(image.data))
            return pixmap;
    }
    if (record.contains(QStringLiteral("iconFile"))) {
        const QImage image =
            KPGeneratedIcons::render(record.value(QStringLiteral("iconFile")).toInt());
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    return {};
}

bool isListed(const KPTask &task, bool showAllTask)
{
    // Tasks with display priority 0 are always listed, and the others only when every task is
    // asked for.
    return task.displayPriority() == 0 || showAllTask;
}

} // namespace

KPRessourcesOutlineModel::KPRessourcesOutlineModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void KPRessourcesOutlineModel::setProject(KPProject *project)
{
    // Setting a project always reloads, even when the pointer is unchanged.
    m_project = project;
    reloadData();
}

void KPRessourcesOutlineModel::setMode(Mode mode)
{
    // Switching modes rebuilds everything; setting the current mode again does nothing.
    if (m_mode == mode)
        return;
    m_mode = mode;
    reloadData();
}

void KPRessourcesOutlineModel::setNames(const QStringList &names)
{
    m_names = names;
    // Names are stored in any mode but shown only in name mode, so only then is the model reset.
    if (m_mode == Mode::Names)
        reloadData();
}

void KPRessourcesOutlineModel::setShowAllTask(bool on)
{
    if (m_showAllTask == on)
        return;
    m_showAllTask = on;
    if (m_mode == Mode::Tasks)
        reloadData();
}

void KPRessourcesOutlineModel::setDateFormat(const QString &format)
{
    if (format.isEmpty() || format == m_dateFormat)
        return;
    m_dateFormat = format;
    // A new format changes only the dates text, so the dates column of every task row is reported
    // changed instead of resetting the model, and the selection is kept.
    if (m_mode == Mode::Tasks && !m_tasks.isEmpty())
        Q_EMIT dataChanged(index(0, TaskDatesColumn),
                           index(int(m_tasks.size()) - 1, TaskDatesColumn));
}

void KPRessourcesOutlineModel::reloadData()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

QPixmap KPRessourcesOutlineModel::iconOf(const KPRessourceRecord &record) const
{
    // Icons are decoded once per record and cached by pointer, even when the result is null, so a
    // record without an icon is not decoded again; rebuild clears the cache.
    auto it = m_icons.find(&record);
    if (it == m_icons.end())
        it = m_icons.insert(&record, decodeIcon(record));
    return *it;
}

void KPRessourcesOutlineModel::rebuild()
{
    m_icons.clear();
    // All tables are emptied first, so with no project, or in name mode, the model has no records
    // or tasks; name mode reads m_names directly.
    m_nodes.clear();
    m_topLevel.clear();
    m_tasks.clear();
    m_taskRows.clear();
    if (!m_project || m_mode == Mode::Names)
        return;
    if (m_mode == Mode::Ressources) {
        m_topLevel = m_project->ressources().ressourcesTree();
        addNodes(m_topLevel);
        return;
    }
    // Null and unlisted tasks get no row, so m_taskRows holds each task's place among the listed
    // ones, in begin-date order.
    for (const KPTaskPtr &task : KPTask::sortedByBeginDate(m_project->projectTasks())) {
        if (!task || !isListed(*task, m_showAllTask))
            continue;
        m_taskRows.insert(task.get(), int(m_tasks.size()));
        m_tasks.append(task);
    }
}

void KPRessourcesOutlineModel::addNodes(const KPRessourceList &list)
{
    // Each visited record gets a node with its parent record (null at the top level) and its
    // position in the parent's list; index and rowCount accept a record only where its node says
    // it is.
    KPRessourceWalk::walk(list, [this](const auto &visit) {
        // A record met twice (a damaged tree) keeps its first place.
        if (m_nodes.contains(visit.record.get()))
            return KPRessourceWalk::Step::SkipMembers;
        m_nodes.insert(visit.record.get(),
                       Node{visit.record, visit.parent.get(), int(visit.index)});
        return KPRessourceWalk::Step::Continue;
    });
}

const KPRessourceList *KPRessourcesOutlineModel::childList(const KPRessourceRecord *parent) const
{
    // A null parent stands for the top level; a record may have no child list, which callers treat
    // as having no rows.
    if (!parent)
        return &m_topLevel;
    return parent->childs();
}

KPRessourceRecordPtr KPRessourcesOutlineModel::recordForIndex(const QModelIndex &index) const
{
    // Outside resource mode the internal pointers are tasks or name ids, so they are never read as
    // records.
    if (!index.isValid() || m_mode != Mode::Ressources)
        return {};
    const auto it =
        m_nodes.constFind(static_cast<const KPRessourceRecord *>(index.internalPointer()));
    return it == m_nodes.cend() ? KPRessourceRecordPtr() : it->record;
}

KPTaskPtr KPRessourcesOutlineModel::taskForIndex(const QModelIndex &index) const
{
    // The row is bounds-checked, so an index whose row lies past the current task list yields no
    // task.
    if (!index.isValid() || m_mode != Mode::Tasks || index.row() >= m_tasks.size())
        return {};
    return m_tasks.at(index.row());
}

QModelIndex KPRessourcesOutlineModel::indexForRecord(const KPRessourceRecord *record) const
{
    const auto it = m_nodes.constFind(record);
    if (m_mode != Mode::Ressources || it == m_nodes.cend())
        return {};
    // The index always points at the name column.
    return createIndex(it->row, NameColumn, const_cast<KPRessourceRecord *>(record));
}

QModelIndex KPRessourcesOutlineModel::indexForTask(const KPTask *task) const
{
    const auto it = m_taskRows.constFind(task);
    if (m_mode != Mode::Tasks || it == m_taskRows.cend())
        return {};
    return index(*it, NameColumn);
}

bool KPRessourcesOutlineModel::isGroup(const QModelIndex &index) const
{
    const KPRessourceRecordPtr record = recordForIndex(index);
    return record && record->isGroup();
}

QModelIndex KPRessourcesOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows and columns outside the model give an invalid index in every mode.
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (m_mode == Mode::Names) {
        // Row + 1 stands for the item: the outline keys row heights by it.
        if (parent.isValid() || row >= m_names.size())
            return {};
        return createIndex(row, column, quintptr(row) + 1);
    }
    if (m_mode == Mode::Tasks) {
        if (parent.isValid() || row >= m_tasks.size())
            return {};
        return createIndex(row, column, const_cast<KPTask *>(m_tasks.at(row).get()));
    }
    // In resource mode the parent's record selects the child list; a valid parent that is not a
    // known record has no children.
    const KPRessourceRecordPtr parentRecord = recordForIndex(parent);
    if (parent.isValid() && !parentRecord)
        return {};
    const KPRessourceList *list = childList(parentRecord.get());
    if (!list || row >= list->size())
        return {};
    KPRessourceRecord *record = list->at(row).get();
    // Only records placed by the last rebuild have an index.
    const auto it = m_nodes.constFind(record);
    // A record whose node places it under another parent or at another row, such as a duplicate
    // met later in the walk, gets no index here.
    if (it == m_nodes.cend() || it->parent != parentRecord.get() || it->row != row)
        return {};
    return createIndex(row, column, record);
}

QModelIndex KPRessourcesOutlineModel::parent(const QModelIndex &child) const
{
    // Task and name rows are flat and have no parent; a top-level record's node has a null parent,
    // so it also returns the root.
    if (!child.isValid() || m_mode != Mode::Ressources)
        return {};
    const auto it =
        m_nodes.constFind(static_cast<const KPRessourceRecord *>(child.internalPointer()));
    if (it == m_nodes.cend() || !it->parent)
        return {};
    const auto parentIt = m_nodes.constFind(it->parent);
    if (parentIt == m_nodes.cend())
        return {};
    // The parent's own row within its list comes from its node.
    return createIndex(parentIt->row, NameColumn, const_cast<KPRessourceRecord *>(it->parent));
}

int KPRessourcesOutlineModel::rowCount(const QModelIndex &parent) const
{
    // Only the first column has children, as Qt's tree views expect.
    if (parent.column() > 0)
        return 0;
    if (m_mode == Mode::Names)
        return parent.isValid() ? 0 : int(m_names.size());
    if (m_mode == Mode::Tasks)
        return parent.isValid() ? 0 : int(m_tasks.size());
    if (!parent.isValid())
        return int(m_topLevel.size());
    const KPRessourceRecordPtr record = recordForIndex(parent);
    const KPRessourceList *childs = record ? record->childs() : nullptr;
    if (!childs)
        return 0;
    // Rows past a record the rebuild skipped would have no index.
    int count = 0;
    // For example, children a, b and c, where b was placed elsewhere earlier in the walk, count as
    // one row: a.
    for (const KPRessourceRecordPtr &child : *childs) {
        const auto it = m_nodes.constFind(child.get());
        if (it == m_nodes.cend() || it->parent != record.get() || it->row != count)
            break;
        ++count;
    }
    return count;
}

int KPRessourcesOutlineModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

bool KPRessourcesOutlineModel::hasChildren(const QModelIndex &parent) const
{
    // At the root, any mode has children when it has rows.
    if (!parent.isValid())
        return rowCount(parent) > 0;
    if (m_mode != Mode::Ressources)
        return false;
    // An empty group shows no disclosure arrow.
    return isGroup(parent) && rowCount(parent) > 0;
}

QString KPRessourcesOutlineModel::taskDatesText(const KPTask &task, const QString &dateFormat)
{
    const QString begin =
        task.taskBeginDate().isValid() ? task.taskBeginDate().format(dateFormat) : QString();
    const QString end =
        task.taskEndDate().isValid() ? task.taskEndDate().format(dateFormat) : QString();
    // A milestone is one day: its end lies before its begin by design.
    if (task.type() == KPTask::MilestoneType)
        return begin;
    // The day count is the duration plus one: 0 gives 1 day, and 4 gives 5 days.
    const int days = task.duration() + 1;
    if (days == 1)
        return tr("%1 - %2 - 1 day").arg(begin, end);
    // The two-string arg fills %1 and %2, and then the number fills the lowest marker left, %3.
    return tr("%1 - %2 - %3 days").arg(begin, end).arg(days);
}

QVariant KPRessourcesOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (m_mode == Mode::Names) {
        const bool text = role == Qt::DisplayRole || role == Qt::ToolTipRole;
        if (role == IsGroupRole)
            return false;
        // m_names.value gives an empty string for a row past the list.
        return text && index.column() == NameColumn ? QVariant(m_names.value(index.row()))
                                                    : QVariant();
    }
    if (m_mode == Mode::Tasks) {
        const KPTaskPtr task = taskForIndex(index);
        if (!task)
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            if (index.column() == NameColumn)
                return task->taskName();
            if (index.column() == TaskDatesColumn)
                return taskDatesText(*task, m_dateFormat);
            return {};
        case TaskRole:
            return QVariant::fromValue(static_cast<void *>(task.get()));
        case IsGroupRole:
            return false;
        default:
            return {};
        }
    }
    const KPRessourceRecordPtr record = recordForIndex(index);
    if (!record)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return index.column() == NameColumn ? QVariant(record->name()) : QVariant();
    case Qt::DecorationRole:
        // An icon (not a pixmap) so it is drawn at the outline's icon size.
        if (index.column() == IconColumn && !record->isGroup() && !isNobody(*record)) {
            // Groups and Nobody records show no icon, and a record whose icon decodes to nothing
            // gives no decoration.
            const QPixmap pixmap = iconOf(*record);
            return pixmap.isNull() ? QVariant() : QVariant(QIcon(pixmap));
        }
        return {};
    case Qt::FontRole:
        // Groups are bold in every column.
        if (record->isGroup()) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case RecordRole:
        return QVariant::fromValue(static_cast<void *>(record.get()));
    case IsGroupRole:
        return record->isGroup();
    default:
        return {};
    }
}

QVariant KPRessourcesOutlineModel::headerData(int section, Qt::Orientation orientation,
                                              int role) const
{
    // Only horizontal display text is given: the name column is titled by mode, and the dates
    // column is always Dates.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return m_mode == Mode::Tasks ? tr("Tasks") : tr("Resources");
    case TaskDatesColumn:
        return tr("Dates");
    default:
        return {};
    }
}

// ---- editing and drag and drop

bool KPRessourcesOutlineModel::isEditable() const
{
    // Nothing is editable, dragged or dropped without a project, or while the project is locked.
    return m_project && !m_project->isLocked();
}

Qt::ItemFlags KPRessourcesOutlineModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    // Name mode, and a locked or missing project, give only the default flags.
    if (!isEditable() || m_mode == Mode::Names)
        return flags;
    if (!index.isValid())
        return m_mode == Mode::Ressources ? flags | Qt::ItemIsDropEnabled : flags;
    if (m_mode == Mode::Tasks) {
        if (index.column() == NameColumn && taskForIndex(index))
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    const KPRessourceRecordPtr record = recordForIndex(index);
    if (!record)
        return flags;
    flags |= Qt::ItemIsDropEnabled;
    // Top-level records, the project's nobody record and any record named Nobody cannot be dragged
    // or renamed, but they still accept drops.
    const bool special =
        m_topLevel.contains(record) || record == m_project->nobody() || isNobody(*record);
    if (!special) {
        flags |= Qt::ItemIsDragEnabled;
        if (index.column() == NameColumn)
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool KPRessourcesOutlineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only an edit of the name column, made while the project is editable, reaches the rename
    // paths.
    if (role != Qt::EditRole || index.column() != NameColumn || !isEditable())
        return false;
    const QString text = value.toString();
    if (m_mode == Mode::Names)
        return false;
    if (m_mode == Mode::Tasks)
        return renameTask(taskForIndex(index), text);
    return renameRecord(recordForIndex(index), text);
}

bool KPRessourcesOutlineModel::renameTask(const KPTaskPtr &task, const QString &text)
{
    if (!task)
        return false;
    const QString name = KPRessourceRename::cleanName(text);
    // A name that cleans to empty is refused with an alert, while an unchanged name returns false
    // silently.
    if (name.isEmpty()) {
        Q_EMIT renameRefused(tr("name problem"));
        return false;
    }
    if (name == task->taskName())
        return false;
    // The task marks its project: one snapshot.
    task->setName(name);
    const QModelIndex row = indexForTask(task.get());
    // Only the name cell of the task's row is reported changed, and then the chart is asked to
    // redraw.
    Q_EMIT dataChanged(row, row);
    Q_EMIT m_project->chartNeedsRedraw();
    return true;
}

bool KPRessourcesOutlineModel::renameRecord(const KPRessourceRecordPtr &record, const QString &text)
{
    using KPRessourceRename::Check;
    // An accepted rename refreshes the name cell and the chart, an empty or taken name raises the
    // alert, and every other refusal is silent.
    switch (KPRessourceRename::rename(*m_project, record, text)) {
    case Check::Accepted: {
        const QModelIndex row = indexForRecord(record.get());
        Q_EMIT dataChanged(row, row);
        Q_EMIT m_project->chartNeedsRedraw();
        return true;
    }
    case Check::EmptyName:
    case Check::NameTaken:
        Q_EMIT renameRefused(tr("Name"));
        return false;
    case Check::NobodyName:
    case Check::Unchanged:
    case Check::NotRenamable:
    case Check::NotInProject:
        return false;
    }
    return false;
}

QStringList KPRessourcesOutlineModel::mimeTypes() const
{
    return {KPRessourcesMimeData::mimeType()};
}

QMimeData *KPRessourcesOutlineModel::mimeData(const QModelIndexList &indexes) const
{
    KPRessourceList records;
    // The view passes every selected cell, one per column, so a record selected across columns
    // appears more than once; contains keeps one entry each, and rows that cannot be dragged are
    // skipped.
    for (const QModelIndex &index : indexes) {
        const KPRessourceRecordPtr record = recordForIndex(index);
        if (record && (flags(index) & Qt::ItemIsDragEnabled) && !records.contains(record))
            records.append(record);
    }
    // With nothing draggable no data is made, so no drag starts.
    if (records.isEmpty())
        return nullptr;
    return new KPRessourcesMimeData(records, KPRessourcesDrop::Source::Project);
}

Qt::DropActions KPRessourcesOutlineModel::supportedDropActions() const
{
    // Drops may copy or move, but drags started here only move.
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions KPRessourcesOutlineModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

bool KPRessourcesOutlineModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int,
                                               int, const QModelIndex &parent) const
{
    // row and column are ignored: whether a drop falls on a row or between rows, only parent names
    // the target, which is null for the root.
    if (action == Qt::IgnoreAction || m_mode != Mode::Ressources || !isEditable())
        return false;
    const std::optional<KPRessourcesMimeData::Payload> payload = KPRessourcesMimeData::read(data);
    if (!payload)
        return false;
    return KPRessourcesDrop::canDrop(*m_project, payload->records, payload->source,
                                     recordForIndex(parent));
}

bool KPRessourcesOutlineModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                            const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction || m_mode != Mode::Ressources || !isEditable())
        return false;
    const std::optional<KPRessourcesMimeData::Payload> payload = KPRessourcesMimeData::read(data);
    if (!payload)
        return false;
    // A drop between rows lands in the group holding them, a drop on a
    // row in that row's group, a drop below the rows in the root group.
    const KPRessourceRecordPtr target = recordForIndex(parent);
    // The receiving group is found before the drop changes the tree, and it is announced
    // afterwards so the outline can reload and open it.
    const KPRessourceRecordPtr group = KPRessourcesDrop::receivingGroup(*m_project, target);
    if (!KPRessourcesDrop::drop(*m_project, payload->records, payload->source, target))
        return false;
    // The model does not rebuild itself here; the outline reloads it on ressourcesDropped.
    Q_EMIT ressourcesDropped(group.get());
    Q_EMIT m_project->chartNeedsRedraw();
    return true;
}
