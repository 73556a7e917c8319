#pragma once

#include "model/kpalert.h"
#include "model/kpdependency.h"
#include "model/kpgeometry.h"
#include "model/kpprojectservices.h"
#include "model/kpressourcestree.h"
#include "model/kptask.h"
#include "platform/calendardate.h"
#include "platform/valuetypes.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <variant>

class KPCurrencyFormatter;
class KPUndoRing;

using KPAlertList = QList<KPAlertPtr>;
// What selectedObject() finds: nothing, a task or a link.
using KPSelectedObject = std::variant<std::monostate, KPTaskPtr, KPDependencyPtr>;

// One project: its properties, its resources tree, its tasks, links, alerts
// and attached files, and the bookkeeping every edit passes through (the
// modified flag and the ring of undo snapshots).
//
// Ownership: the project's lists own its tasks, links and alerts through
// shared pointers (see KPTaskPtr, KPDependencyPtr); each task and link
// remembers the project that took it first, through a QPointer, so it can
// mark that project modified and never reaches a project that is gone.
//
// The project tells the views what to refresh through its signals; the date
// rules come from the scheduler of its services, and its undo ring writes
// the snapshots with their snapshot writer.
class KPProject : public QObject
{
    Q_OBJECT

public:
    // Number of undo snapshot slots: 0 .. 50.
    static constexpr int kSnapshotSlots = 51;

    // initWithName: a new, modified project with the default services.
    explicit KPProject(const QString &name, QObject *parent = nullptr);
    KPProject(const QString &name, const KPProjectServices &services, QObject *parent = nullptr);
    ~KPProject() override;

    // A blank project for the file readers: nothing set, no snapshot key of
    // its own, and nothing marks it until finishReading(), after which it is
    // unmodified with `current` at -1.
    static std::unique_ptr<KPProject>
    createForReading(const KPProjectServices &services = KPProjectServices::defaults());
    void finishReading();

    const KPProjectServices &services() const { return m_services; }
    void setServices(const KPProjectServices &services);
    std::shared_ptr<KPScheduler> scheduler() const { return m_services.scheduler; }

    // Properties. The setters that mark the project say so.
    QString projectName() const { return m_projectName; }
    void setName(const QString &name); // marks; renames the tree's root
    QString projectComment() const { return m_projectComment; }
    void setComment(const QString &comment); // marks
    CalendarDate projectBeginDate() const { return m_projectBeginDate; }
    // The day at 00:00:00; an absent (invalid) date only marks.
    void setBeginDate(const CalendarDate &date);
    CalendarDate projectEndDate() const { return m_projectEndDate; }
    // The day at 23:59:00, then the critical path is dropped; marks.
    void setEndDate(const CalendarDate &date);
    // Parse with the user's date format ("user default date format"); text
    // that does not parse changes nothing and returns false.
    bool setBeginDateWithString(const QString &text, const QString &dateFormat);
    bool setEndDateWithString(const QString &text, const QString &dateFormat);
    QString projectPassword() const { return m_projectPassword; }
    void setPassword(const QString &password); // marks
    std::optional<KPColor> projectColor() const { return m_projectColor; }
    void setColor(const std::optional<KPColor> &color); // marks
    // The budget; absent until a dialog or a file sets it.
    std::optional<double> projectCost() const { return m_globalCost; }
    void setProjectCost(const std::optional<double> &cost) { m_globalCost = cost; }
    KPRessourcesTree &ressources() { return m_projectRessourcesTree; }
    const KPRessourcesTree &ressources() const { return m_projectRessourcesTree; }
    // Replaces the tree and the nobody record (file readers).
    void setRessources(const KPRessourcesTree &tree, const KPRessourceRecordPtr &nobody);
    QString saveName() const { return m_saveName; }
    void setSaveName(const QString &path);
    bool shared() const { return m_shared; }
    void setShared(bool shared) { m_shared = shared; }
    bool web() const { return m_web; }
    void setWeb(bool web) { m_web = web; }
    bool canSynchWithDotMac() const { return m_dotMac; }
    void setCanSynchWithDotMac(bool on) { m_dotMac = on; }
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    // Two lists: the action styles, then the link styles.
    const QVariantList &styles() const { return m_styles; }
    void setStyles(const QVariantList &actionStyles, const QVariantList &linkStyles);
    void setStylesList(const QVariantList &styles) { m_styles = styles; }
    // A null string: absent.
    QString currencySymbol() const { return m_currencySymbol; }
    void setCurrencySymbol(const QString &symbol);
    std::shared_ptr<KPCurrencyFormatter> formatter() const { return m_theFormatter; }
    void setFormatter(const std::shared_ptr<KPCurrencyFormatter> &formatter);
    std::optional<KPTextAttributes> projectNameAttributes() const
    {
        return m_projectNameAttributes;
    }
    void setProjectNameAttributes(const std::optional<KPTextAttributes> &attributes)
    {
        m_projectNameAttributes = attributes;
    }
    std::optional<KPTextAttributes> projectDescriptionAttributes() const
    {
        return m_projectDescriptionAttributes;
    }
    void setProjectDescriptionAttributes(const std::optional<KPTextAttributes> &attributes)
    {
        m_projectDescriptionAttributes = attributes;
    }
    KPRect projectHeaderBoxRect() const { return m_projectHeaderBoxRect; }
    KPRect projectBodyBoxRect() const { return m_projectBodyBoxRect; }
    void setBoxRects(const KPRect &header, const KPRect &body)
    {
        m_projectHeaderBoxRect = header;
        m_projectBodyBoxRect = body;
    }

    // Lists.
    const KPTaskList &projectTasks() const { return m_projectTasks; }
    const KPDependencyList &projectDependencies() const { return m_projectDependencies; }
    const KPAlertList &projectAlerts() const { return m_projectAlerts; }
    const QStringList &projectAttachedFiles() const { return m_documentsAttached; }
    void addTaskToProject(const KPTaskPtr &task); // marks
    // A link with the same two tasks and two records, or from a task to
    // itself, is refused (false, no mark).
    bool addDependencyToProject(const KPDependencyPtr &dependency);
    void addAlert(const KPAlertPtr &alert);
    void removeAlert(const KPAlertPtr &alert);
    void addFileToProject(const QString &path);
    void removeFileFromProject(qsizetype index);
    // Whole lists at once, for file readers: no mark, no duplicate check.
    void setProjectTasks(const KPTaskList &tasks);
    void setProjectDependencies(const KPDependencyList &dependencies);
    void setProjectAlerts(const KPAlertList &alerts) { m_projectAlerts = alerts; }
    void setProjectAttachedFiles(const QStringList &paths) { m_documentsAttached = paths; }

    // Deletion and its cascades. Each marks the project once at the end.
    // A locked task is left alone.
    void deleteTask(const KPTaskPtr &task);
    // Takes the task off the resource row selected in the outline (none:
    // nothing happens); a task on that row alone moves to the nobody row.
    void deleteTaskForRessource(const KPTaskPtr &task, const KPRessourceRecordPtr &selectedRow);
    void deleteDependency(const KPDependencyPtr &dependency);
    void deleteDependencyForTask(const KPTaskPtr &task, const KPRessourceRecordPtr &record);
    // Takes the record off every task; tasks left without a row go to nobody.
    void removingRessource(const KPRessourceRecordPtr &record);
    // Removes the first resource (never a group) of that name from the tree
    // and from every task; false when there is none.
    bool delRessourceByName(const QString &name);
    // Moves the task's link ends on oldRecord to newRecord.
    void updateDependencies(const KPTaskPtr &task, const KPRessourceRecordPtr &oldRecord,
                            const KPRessourceRecordPtr &newRecord);

    // Resources.
    void addRessourceToProject(const KPRessourceRecordPtr &record); // marks
    // By name, anywhere in the tree.
    bool isUsingRessource(const KPRessourceRecordPtr &record) const;
    // The row of the tasks without a resource, created first when needed.
    KPRessourceRecordPtr createNobody();
    void tryToRemoveNobody();
    bool nobodyExists() const { return m_nobodyExists != nullptr; }
    KPRessourceRecordPtr nobody() const { return m_nobodyExists; }

    // Selection: the first selected task, else the first selected link.
    KPSelectedObject selectedObject() const;
    void deselectAll();

    // The earliest begin (latest end) of the project and its tasks.
    CalendarDate firstDate() const;
    CalendarDate lastDate() const;
    // An alert falls on the same calendar day (each seen in its own zone).
    bool isThereAnAlert(const CalendarDate &date) const;

    // Modification and the undo ring.
    void projectHasBeenModified();
    void projectHasBeenSaved();
    // Needs saving, without a snapshot (a project read back by undo or redo
    // differs from its file but is already in the ring).
    void markModifiedWithoutSnapshot();
    bool mustBeSaved() const { return m_hasBeenModified; }
    int current() const;
    void setCurrent(int slot);
    void resetTemp();
    // The snapshot a step back (forward) would read, when the rule allows it.
    std::optional<QString> allowUndo() const;
    std::optional<QString> allowRedo() const;
    // Where snapshot `slot` lives: "<folder>/<key>_<slot>".
    QString snapshotPath(int slot) const;
    // The ring's key: a stable 64-bit hash of saveName (or of tmpSaveName
    // while the project has no file), in unsigned decimal.
    QString snapshotKey() const;
    // Unique to this project; undo and redo hand it to the project read back
    // (with the ring itself, continueUndoRing).
    QString tmpSaveName() const { return m_tmpSaveName; }
    void setTmpSaveName(const QString &name);
    // Undo and redo: this project, read back from a snapshot, takes the place
    // of `replaced` and continues its ring (its files, slot and key text);
    // `replaced` is left with a ring of its own, empty.
    void continueUndoRing(KPProject &replaced);

    // Batches (importers, cascades): while suspended, a change writes no
    // snapshot and sends no modification signal; the last resume marks the
    // project once when anything changed.
    void suspendSnapshots() { ++m_suspended; }
    // Snapshots may finish on a worker thread: this waits until every one
    // handed over is on disk (the ring's questions above wait by themselves).
    void waitForSnapshots() const;
    void resumeSnapshots();

    static quint64 stableHash(const QString &text);

Q_SIGNALS:
    // After every change (the report is recomputed when shown).
    void projectModified();
    // The modified flag was set or cleared (the list of open projects).
    void modifiedStateChanged(bool modified);
    // The Gantt chart (and the views drawn from the model) should redraw.
    void chartNeedsRedraw();
    // The resources outline should reload, with no row selected.
    void ressourcesNeedReload();
    // An undo snapshot could not be written (see KPUndoRing for what
    // follows); the reason is worded for the user and the log.
    void snapshotFailed(const QString &reason);

private:
    struct ForReading
    {
    };
    KPProject(ForReading, const KPProjectServices &services);

    void adoptTask(const KPTaskPtr &task);
    void releaseTask(const KPTaskPtr &task);
    void adoptDependency(const KPDependencyPtr &dependency);
    void releaseDependency(const KPDependencyPtr &dependency);
    // Removes the links on (task, record), without marking; true when any went.
    bool removeDependenciesOn(const KPTaskPtr &task, const KPRessourceRecordPtr &record);
    void moveTaskOffRessource(const KPTaskPtr &task, const KPRessourceRecordPtr &record);
    void connectUndoRing();
    void updateSnapshotKey();

    QString m_saveName;
    QString m_projectName;
    QString m_projectComment;
    CalendarDate m_projectBeginDate;
    CalendarDate m_projectEndDate;
    QString m_projectPassword;
    std::optional<KPColor> m_projectColor;
    KPRessourceRecordPtr m_nobodyExists;
    KPRessourcesTree m_projectRessourcesTree;
    KPTaskList m_projectTasks;
    KPDependencyList m_projectDependencies;
    QStringList m_documentsAttached;
    KPAlertList m_projectAlerts;
    std::optional<KPTextAttributes> m_projectNameAttributes;
    std::optional<KPTextAttributes> m_projectDescriptionAttributes;
    KPRect m_projectHeaderBoxRect;
    KPRect m_projectBodyBoxRect;
    bool m_hasBeenModified = false;
    bool m_shared = false;
    bool m_web = false;
    bool m_dotMac = false;
    bool m_locked = false;
    std::optional<double> m_globalCost;
    QString m_tmpSaveName;
    QVariantList m_styles;
    QString m_currencySymbol;
    std::shared_ptr<KPCurrencyFormatter> m_theFormatter;

    KPProjectServices m_services;
    int m_suspended = 0;
    bool m_pendingModification = false;
    // Holds `current`, the snapshot files and their worker.
    std::unique_ptr<KPUndoRing> m_undoRing;
};
