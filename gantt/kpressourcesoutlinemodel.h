#pragma once

#include "model/kpressourcerecord.h"
#include "model/kptask.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPixmap>
#include <QPointer>

class KPProject;

// The rows of the resource rows pane: the project's resources tree (the
// Gantt view with resources) or its tasks in chart order (the view without
// resources). Items are identified by their record or task; the model keeps
// no copy of either.
//
// Names are edited in place (never the root's nor the nobody row's) and
// records are dragged and dropped with KPRessourcesMimeData; each rename or
// drop is one change of the project. A locked project (the global one) is
// read-only.
class KPRessourcesOutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn = 0,
        IconColumn = 1,
        TaskDatesColumn = 2,
        ColumnCount = 3
    };
    enum class Mode
    {
        Ressources,
        Tasks,
        Names // a flat list of names, read-only (the resource load)
    };
    // The record or task behind an index.
    static constexpr int RecordRole = Qt::UserRole + 1;
    static constexpr int TaskRole = Qt::UserRole + 2;
    static constexpr int IsGroupRole = Qt::UserRole + 3;

    explicit KPRessourcesOutlineModel(QObject *parent = nullptr);

    // Rebuilds every row; no project gives no row.
    void setProject(KPProject *project);
    KPProject *project() const { return m_project; }
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // Tasks whose displayPriority is not 0 are listed only when on.
    void setShowAllTask(bool on);
    // The date format of the "taskDates" column.
    void setDateFormat(const QString &format);
    // Rebuilds the rows from the project as it is now.
    void reloadData();

    KPRessourceRecordPtr recordForIndex(const QModelIndex &index) const;
    KPTaskPtr taskForIndex(const QModelIndex &index) const;
    QModelIndex indexForRecord(const KPRessourceRecord *record) const;
    QModelIndex indexForTask(const KPTask *task) const;
    bool isGroup(const QModelIndex &index) const;
    const KPTaskList &tasks() const { return m_tasks; }
    // The rows of the Names mode.
    void setNames(const QStringList &names);
    const QStringList &names() const { return m_names; }

    // The "taskDates" text: "%@ - %@ - %d days", or "... - 1 day".
    static QString taskDatesText(const KPTask &task, const QString &dateFormat);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

Q_SIGNALS:
    // A typed name was refused; the message is the alert's ("Alert" title).
    void renameRefused(const QString &message);
    // A drop changed the tree: the rows must be built again, and the group
    // that took the records shown open.
    void ressourcesDropped(const KPRessourceRecord *receivingGroup);

private:
    struct Node
    {
        KPRessourceRecordPtr record;
        const KPRessourceRecord *parent = nullptr;
        int row = 0;
    };

    void rebuild();
    void addNodes(const KPRessourceList &list);
    bool isEditable() const;
    bool renameTask(const KPTaskPtr &task, const QString &text);
    bool renameRecord(const KPRessourceRecordPtr &record, const QString &text);
    const KPRessourceList *childList(const KPRessourceRecord *parent) const;
    QPixmap iconOf(const KPRessourceRecord &record) const;

    QPointer<KPProject> m_project;
    Mode m_mode = Mode::Ressources;
    bool m_showAllTask = true;
    QString m_dateFormat = QStringLiteral("%m/%d/%Y");
    // Resources view: every record shown, by identity, with its place.
    QHash<const KPRessourceRecord *, Node> m_nodes;
    KPRessourceList m_topLevel;
    // Tasks view: the rows.
    KPTaskList m_tasks;
    QStringList m_names;
    QHash<const KPTask *, int> m_taskRows;
    // Decoded once per rebuild; a changed icon comes with a reload.
    mutable QHash<const KPRessourceRecord *, QPixmap> m_icons;
};
