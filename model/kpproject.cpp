/*
 * Implements the project model: the property setters, the task, link, alert and attached-file
 * lists, the deletion cascades that move tasks to the nobody row, and the bookkeeping that turns
 * an edit into an undo snapshot. Most mutating paths end in projectHasBeenModified. While
 * snapshots are suspended it only records a pending change. Otherwise it advances the undo ring,
 * sets the modified flag, emits the signals and writes a snapshot. Cascades wrap their steps in
 * suspendSnapshots and resumeSnapshots so one user action gives one snapshot. The ring's key is a
 * hash of the save name or the temporary name, so setSaveName, setTmpSaveName and continueUndoRing
 * refresh it.
 */
#include "model/kpproject.h"

#include "model/kpprojectcopies.h"
#include "model/kpressourceicons.h"
#include "model/kpressourcewalk.h"
#include "model/kpscheduler.h"
#include "model/kpsnapshotwriter.h"
#include "model/kpundoring.h"
#include "platform/fileservices.h"
#include "platform/kpcheck.h"
#include "platform/kpcurrencyformatter.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>

namespace {

// The project's slot count must equal the ring's, because snapshotPath, current and setCurrent
// hand slot numbers straight to the ring.
static_assert(KPProject::kSnapshotSlots == KPUndoRing::kSlots);

// A key no other project shares, even one created in the same second by
// another copy of the application.
QString newTmpSaveName()
{
    // Ten digits of month, day, hour, minute and second, then a dash and a random UUID without
    // braces.
    return QDateTime::currentDateTime().toString(QStringLiteral("MMddHHmmss")) + u'-' +
           QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Goes through the whole tree in the walker's order. A group is skipped even when its name
// matches, and Stop ends the walk at the first plain record with that name. The result is null
// when there is none.
KPRessourceRecordPtr firstRessourceNamed(const KPRessourceList &list, const QString &name)
{
    KPRessourceRecordPtr found;
    KPRessourceWalk::walk(list, [&](const auto &visit) {
        if (visit.record->isGroup() || visit.record->name() != name)
            return KPRessourceWalk::Step::Continue;
        found = visit.record;
        return KPRessourceWalk::Step::Stop;
    });
    return found;
}

// Relies on walk returning whether a callback asked to stop. The test is pointer identity, so a
// different record with an equal name does not count.
bool containsRecord(const KPRessourceList &list, const KPRessourceRecordPtr &record)
{
    return KPRessourceWalk::walk(list, [&](const auto &visit) {
        return visit.record == record ? KPRessourceWalk::Step::Stop
                                      : KPRessourceWalk::Step::Continue;
    });
}

} // namespace

KPProject::KPProject(const QString &name, QObject *parent)
    : KPProject(name, KPProjectServices::defaults(), parent)
{
}

// A new project starts modified and with its own temporary name, so connectUndoRing can give the
// ring a key at once. m_undoRing is declared last and so initialized last, after m_services.
KPProject::KPProject(const QString &name, const KPProjectServices &services, QObject *parent)
    : QObject(parent)
    , m_projectName(name)
    , m_projectComment(tr("Type your comment here"))
    , m_projectRessourcesTree(name)
    , m_hasBeenModified(true)
    , m_tmpSaveName(newTmpSaveName())
    , m_services(services)
    , m_undoRing(std::make_unique<KPUndoRing>(services.snapshotWriter, services.snapshotFolder))
{
    // The tree needs the icon provider from the services. setServices and setRessources repeat
    // this because each replaces one of the two.
    m_projectRessourcesTree.setIconProvider(m_services.iconProvider);
    connectUndoRing();
}

// m_suspended starts at 1, so setter calls made while a file is read only set
// m_pendingModification, and finishReading discards that flag. No temporary name is made here.
// projectHasBeenModified creates one the first time it writes while both names are still empty.
KPProject::KPProject(ForReading, const KPProjectServices &services)
    : m_projectRessourcesTree(QString())
    , m_services(services)
    , m_suspended(1)
    , m_undoRing(std::make_unique<KPUndoRing>(services.snapshotWriter, services.snapshotFolder))
{
    m_projectRessourcesTree.setIconProvider(m_services.iconProvider);
    connectUndoRing();
}

KPProject::~KPProject() = default;

// Runs from both constructors and again after continueUndoRing swaps rings, so each ring carries
// its holder's key and reports failures to its holder.
void KPProject::connectUndoRing()
{
    updateSnapshotKey();
    connect(m_undoRing.get(), &KPUndoRing::failed, this, &KPProject::snapshotFailed);
}

std::unique_ptr<KPProject> KPProject::createForReading(const KPProjectServices &services)
{
    // Plain new is used because the ForReading constructor is private, which make_unique could not
    // reach.
    return std::unique_ptr<KPProject>(new KPProject(ForReading{}, services));
}

void KPProject::finishReading()
{
    // Clears the counter directly instead of calling resumeSnapshots, so no snapshot is written
    // and the read project counts as unmodified. The ring rewinds, which the header says leaves
    // current at -1.
    m_suspended = 0;
    m_pendingModification = false;
    m_hasBeenModified = false;
    m_undoRing->rewind();
}

void KPProject::setServices(const KPProjectServices &services)
{
    // The tree's icons and the ring's writer and folder follow the new services. The ring's key
    // stays as it was.
    m_services = services;
    m_projectRessourcesTree.setIconProvider(m_services.iconProvider);
    m_undoRing->setWriter(m_services.snapshotWriter);
    m_undoRing->setFolder(m_services.snapshotFolder);
}

// Properties --------------------------------------------------------------

void KPProject::setName(const QString &name)
{
    m_projectName = name;
    // The tree's root carries the project name, so both change together.
    m_projectRessourcesTree.setName(name);
    projectHasBeenModified();
}

void KPProject::setComment(const QString &comment)
{
    m_projectComment = comment;
    projectHasBeenModified();
}

void KPProject::setBeginDate(const CalendarDate &date)
{
    // An invalid date leaves the begin date as it was, yet the project is still marked.
    if (date.isValid())
        m_projectBeginDate = date.withTime(0, 0, 0);
    projectHasBeenModified();
}

void KPProject::setEndDate(const CalendarDate &date)
{
    if (date.isValid()) {
        // Only a valid date is stored and drops the critical path. The path is dropped only when
        // the services provide a scheduler.
        m_projectEndDate = date.withTime(23, 59, 0);
        if (const std::shared_ptr<KPScheduler> scheduler = m_services.scheduler)
            scheduler->delCriticalPath(*this);
    }
    projectHasBeenModified();
}

bool KPProject::setBeginDateWithString(const QString &text, const QString &dateFormat)
{
    // A text that fails to parse sets nothing and does not mark the project.
    const std::optional<CalendarDate> date = CalendarDate::parse(text, dateFormat);
    if (!date)
        return false;
    setBeginDate(*date);
    return true;
}

bool KPProject::setEndDateWithString(const QString &text, const QString &dateFormat)
{
    const std::optional<CalendarDate> date = CalendarDate::parse(text, dateFormat);
    if (!date)
        return false;
    setEndDate(*date);
    return true;
}

void KPProject::setPassword(const QString &password)
{
    m_projectPassword = password;
    projectHasBeenModified();
}

void KPProject::setColor(const std::optional<KPColor> &color)
{
    m_projectColor = color;
    projectHasBeenModified();
}

void KPProject::setRessources(const KPRessourcesTree &tree, const KPRessourceRecordPtr &nobody)
{
    m_projectRessourcesTree = tree;
    m_projectRessourcesTree.setIconProvider(m_services.iconProvider);
    m_nobodyExists = nobody;
}

void KPProject::setStyles(const QVariantList &actionStyles, const QVariantList &linkStyles)
{
    m_styles = QVariantList{QVariant(actionStyles), QVariant(linkStyles)};
}

void KPProject::setCurrencySymbol(const QString &symbol)
{
    // A null string means absent and is ignored, while an empty non-null string is stored.
    // Changing the symbol does not mark the project.
    if (symbol.isNull())
        return;
    m_currencySymbol = symbol;
    if (m_theFormatter)
        m_theFormatter->setCurrencySymbol(symbol);
}

void KPProject::setFormatter(const std::shared_ptr<KPCurrencyFormatter> &formatter)
{
    // A null formatter is ignored and the previous one kept. A new formatter takes the current
    // symbol at once, so the two always agree.
    if (!formatter)
        return;
    m_theFormatter = formatter;
    m_theFormatter->setCurrencySymbol(m_currencySymbol);
}

// Lists -------------------------------------------------------------------

void KPProject::adoptTask(const KPTaskPtr &task)
{
    // Only an unowned task is claimed. A task another project already holds keeps pointing at that
    // project.
    if (!task->project())
        task->setProject(this);
}

void KPProject::releaseTask(const KPTaskPtr &task)
{
    // Only a task owned by this project is cleared, so releasing a task that another project owns
    // leaves that owner in place.
    if (task->project() == this)
        task->setProject(nullptr);
}

void KPProject::adoptDependency(const KPDependencyPtr &dependency)
{
    if (!dependency->project())
        dependency->setProject(this);
}

void KPProject::releaseDependency(const KPDependencyPtr &dependency)
{
    if (dependency->project() == this)
        dependency->setProject(nullptr);
}

void KPProject::addTaskToProject(const KPTaskPtr &task)
{
    // A task sits in a list once: twice would draw and count it twice.
    if (!task || m_projectTasks.contains(task))
        return;
    m_projectTasks.append(task);
    adoptTask(task);
    projectHasBeenModified();
}

bool KPProject::addDependencyToProject(const KPDependencyPtr &dependency)
{
    // A task never precedes itself: it would have to begin after its own end.
    if (!dependency ||
        (dependency->dependencyPrecedingTask() &&
         dependency->dependencyPrecedingTask() == dependency->dependencyFollowingTask()))
        return false;
    // Duplicates are judged by pointer identity of both tasks and both resource records, so a
    // look-alike link with other record pointers is accepted. When the preceding task is null, the
    // self-link test above is skipped.
    for (const KPDependencyPtr &d : std::as_const(m_projectDependencies)) {
        if (d->dependencyPrecedingTask() == dependency->dependencyPrecedingTask() &&
            d->dependencyFollowingTask() == dependency->dependencyFollowingTask() &&
            d->precedingTaskRessource() == dependency->precedingTaskRessource() &&
            d->followingTaskRessource() == dependency->followingTaskRessource())
            return false;
    }
    m_projectDependencies.append(dependency);
    adoptDependency(dependency);
    projectHasBeenModified();
    return true;
}

void KPProject::addAlert(const KPAlertPtr &alert)
{
    // A null alert is ignored. Alerts get no duplicate check, and adding or removing one does not
    // mark the project.
    if (alert)
        m_projectAlerts.append(alert);
}

void KPProject::removeAlert(const KPAlertPtr &alert)
{
    // Removes every occurrence of the pointer.
    m_projectAlerts.removeAll(alert);
}

void KPProject::addFileToProject(const QString &path)
{
    m_documentsAttached.append(path);
}

void KPProject::removeFileFromProject(qsizetype index)
{
    // An out-of-range index is ignored. Neither attached-file call marks the project.
    if (index >= 0 && index < m_documentsAttached.size())
        m_documentsAttached.removeAt(index);
}

void KPProject::setProjectTasks(const KPTaskList &tasks)
{
    // The old tasks are released before the list is replaced, so a task left out of the new list
    // stops pointing here. A task in both lists is released, then adopted again. Null entries are
    // dropped.
    for (const KPTaskPtr &task : std::as_const(m_projectTasks))
        releaseTask(task);
    m_projectTasks.clear();
    for (const KPTaskPtr &task : tasks) {
        if (task) {
            m_projectTasks.append(task);
            adoptTask(task);
        }
    }
}

void KPProject::setProjectDependencies(const KPDependencyList &dependencies)
{
    // Same release-then-adopt order as setProjectTasks, for links.
    for (const KPDependencyPtr &dependency : std::as_const(m_projectDependencies))
        releaseDependency(dependency);
    m_projectDependencies.clear();
    for (const KPDependencyPtr &dependency : dependencies) {
        if (dependency) {
            m_projectDependencies.append(dependency);
            adoptDependency(dependency);
        }
    }
}

// Deletion ----------------------------------------------------------------

void KPProject::deleteTask(const KPTaskPtr &task)
{
    // A locked task, or one not in this project, stays untouched and nothing is signalled.
    if (!task || task->isLocked() || !m_projectTasks.contains(task))
        return;
    m_projectTasks.removeAll(task);
    releaseTask(task);
    // Walks backwards so removeAt does not shift entries still to be visited. Every link with the
    // task at either end goes with it.
    for (qsizetype i = m_projectDependencies.size() - 1; i >= 0; --i) {
        const KPDependencyPtr d = m_projectDependencies.at(i);
        if (d->dependencyPrecedingTask() == task || d->dependencyFollowingTask() == task) {
            m_projectDependencies.removeAt(i);
            releaseDependency(d);
        }
    }
    // The deleted task may have been the last one on the nobody row, which is then removed.
    tryToRemoveNobody();
    Q_EMIT chartNeedsRedraw();
    projectHasBeenModified();
}

bool KPProject::removeDependenciesOn(const KPTaskPtr &task, const KPRessourceRecordPtr &record)
{
    bool removed = false;
    // Backwards for the same reason as in deleteTask. Neither marks nor signals, so callers do
    // that.
    for (qsizetype i = m_projectDependencies.size() - 1; i >= 0; --i) {
        const KPDependencyPtr d = m_projectDependencies.at(i);
        if (d->isConformTo(task, record)) {
            m_projectDependencies.removeAt(i);
            releaseDependency(d);
            removed = true;
        }
    }
    return removed;
}

void KPProject::moveTaskOffRessource(const KPTaskPtr &task, const KPRessourceRecordPtr &record)
{
    // With other resources left, the task just drops this one together with its links on it.
    // deleteDependencyForTask marks, which inside a suspended batch only records a pending change.
    if (task->taskRessources().size() > 1) {
        task->removeRessource(record);
        deleteDependencyForTask(task, record);
        return;
    }
    // A task on this row alone moves to the nobody row, created on demand, and its links are moved
    // to that row as well.
    const KPRessourceRecordPtr nobody = createNobody();
    if (nobody == record)
        return; // already on the nobody row: there is nowhere else to go
    task->moveRemoveRessource(record, nobody);
    updateDependencies(task, record, nobody);
}

void KPProject::deleteTaskForRessource(const KPTaskPtr &task,
                                       const KPRessourceRecordPtr &selectedRow)
{
    // Needs a task and a row, an unlocked task, and a row that is one of the task's resources.
    if (!task || !selectedRow || task->isLocked() || !task->isRessourceUsedHere(selectedRow))
        return;
    // Checked here as well as in moveTaskOffRessource, so a task sitting only on the nobody row
    // sends no reload or redraw.
    if (task->taskRessources().size() == 1 && selectedRow == m_nobodyExists)
        return;
    // One change for the user, so one snapshot.
    suspendSnapshots();
    moveTaskOffRessource(task, selectedRow);
    Q_EMIT ressourcesNeedReload();
    Q_EMIT chartNeedsRedraw();
    projectHasBeenModified();
    // projectHasBeenModified above only set the pending flag. This resume writes the single
    // snapshot.
    resumeSnapshots();
}

void KPProject::deleteDependencyForTask(const KPTaskPtr &task, const KPRessourceRecordPtr &record)
{
    // Marks even when no link matched.
    removeDependenciesOn(task, record);
    projectHasBeenModified();
}

void KPProject::deleteDependency(const KPDependencyPtr &dependency)
{
    // removeOne fails for a link not in the list, and then nothing is released, signalled or
    // marked.
    if (!dependency || !m_projectDependencies.removeOne(dependency))
        return;
    releaseDependency(dependency);
    Q_EMIT chartNeedsRedraw();
    projectHasBeenModified();
}

void KPProject::removingRessource(const KPRessourceRecordPtr &record)
{
    KP_CHECK(record, return );
    // Suspends so a resource used by many tasks gives one snapshot. When called from
    // delRessourceByName the count simply goes one level deeper.
    suspendSnapshots();
    // Loops over a copy, so the loop does not depend on m_projectTasks staying unchanged while
    // tasks are moved.
    const KPTaskList tasks = m_projectTasks;
    for (const KPTaskPtr &task : tasks) {
        if (task->isRessourceUsedHere(record))
            moveTaskOffRessource(task, record);
    }
    resumeSnapshots();
}

bool KPProject::delRessourceByName(const QString &name)
{
    // Searches the whole tree, not only the root's children.
    KPRessourceList &top = m_projectRessourcesTree.ressourcesTree();
    const KPRessourceRecordPtr record = firstRessourceNamed(top, name);
    if (!record)
        return false;
    const bool isNobody = record == m_nobodyExists;
    // The check runs before anything changes, so a refusal leaves the project exactly as it was.
    if (isNobody) {
        // Tasks on no other row would be left on a row that is gone.
        for (const KPTaskPtr &task : std::as_const(m_projectTasks)) {
            if (task->isRessourceUsedHere(record) && task->taskRessources().size() == 1)
                return false;
        }
    }
    // Two levels of suspension: removingRessource's own resume leaves the count above 0, so the
    // only snapshot comes from the final resume below.
    suspendSnapshots();
    removingRessource(record);
    // The record is taken off the tasks first, then out of the tree.
    KPRessourcesTree::deleteRecursiveItem(top, record);
    if (isNobody)
        m_nobodyExists = nullptr;
    projectHasBeenModified();
    resumeSnapshots();
    return true;
}

void KPProject::updateDependencies(const KPTaskPtr &task, const KPRessourceRecordPtr &oldRecord,
                                   const KPRessourceRecordPtr &newRecord)
{
    // Changes the links in place. Neither marks nor signals.
    for (const KPDependencyPtr &d : std::as_const(m_projectDependencies)) {
        if (d->isConformTo(task, oldRecord))
            d->replaceRessource(oldRecord, newRecord, task);
    }
}

// Resources ---------------------------------------------------------------

void KPProject::addRessourceToProject(const KPRessourceRecordPtr &record)
{
    // The record itself goes in, not a copy; but only once.
    if (!record || containsRecord(m_projectRessourcesTree.ressourcesTree(), record))
        return;
    // Appended as the root's last child. When insertNewElement refuses, the project is not marked.
    KPRessourceList &childs = m_projectRessourcesTree.rootChilds();
    if (!KPRessourcesTree::insertNewElement(record, childs, childs.size()))
        return;
    projectHasBeenModified();
}

bool KPProject::isUsingRessource(const KPRessourceRecordPtr &record) const
{
    // Matches by name, so a different record with the same name counts as used. A null record
    // never does.
    return record &&
           KPRessourcesTree::isAlreadySet(record->name(), m_projectRessourcesTree.ressourcesTree());
}

KPRessourceRecordPtr KPProject::createNobody()
{
    // There is at most one nobody row: later calls return the same record.
    if (m_nobodyExists)
        return m_nobodyExists;
    KPRessourceRecordPtr nobody = m_projectRessourcesTree.createNewRessource();
    nobody->setName(QStringLiteral("Nobody"));
    // The icon index goes in iconFile. Any earlier Icon value is removed, then replaced with the
    // provider's image only when that image is not null.
    nobody->setValue(QStringLiteral("iconFile"), KPRessourceIcons::nobodyIndex);
    nobody->removeValue(QStringLiteral("Icon"));
    if (m_services.iconProvider) {
        const KPImage image = m_services.iconProvider->iconForIndex(KPRessourceIcons::nobodyIndex);
        if (!image.isNull())
            nobody->setValue(QStringLiteral("Icon"), QVariant::fromValue(image));
    }
    // Inserted at position 0, so it becomes the first root row. Creating it neither marks nor
    // signals.
    KPRessourcesTree::insertNewElement(nobody, m_projectRessourcesTree.rootChilds(), 0);
    m_nobodyExists = nobody;
    return nobody;
}

void KPProject::tryToRemoveNobody()
{
    // The row is removed only when no task uses it any more, and only then are the two signals
    // sent. The project is not marked here.
    if (!m_nobodyExists)
        return;
    for (const KPTaskPtr &task : std::as_const(m_projectTasks)) {
        if (task->isRessourceUsedHere(m_nobodyExists))
            return;
    }
    KPRessourcesTree::deleteRecursiveItem(m_projectRessourcesTree.ressourcesTree(), m_nobodyExists);
    m_nobodyExists = nullptr;
    Q_EMIT ressourcesNeedReload();
    Q_EMIT chartNeedsRedraw();
}

// Selection and dates -----------------------------------------------------

KPSelectedObject KPProject::selectedObject() const
{
    // Tasks are searched before links, so a selected task wins over a selected link.
    // std::monostate means nothing is selected.
    for (const KPTaskPtr &task : m_projectTasks) {
        if (task->isSelected())
            return task;
    }
    for (const KPDependencyPtr &d : m_projectDependencies) {
        if (d->isSelected())
            return d;
    }
    return std::monostate{};
}

void KPProject::deselectAll()
{
    // Changes only selection flags: no mark and no signal.
    for (const KPTaskPtr &task : std::as_const(m_projectTasks))
        task->setSelected(false);
    for (const KPDependencyPtr &d : std::as_const(m_projectDependencies))
        d->setSelected(false);
}

CalendarDate KPProject::firstDate() const
{
    // Starts from the project's begin date and skips invalid task dates. The result is invalid
    // only when the project's date and every task begin are invalid.
    CalendarDate first = m_projectBeginDate;
    for (const KPTaskPtr &task : m_projectTasks) {
        const CalendarDate begin = task->taskBeginDate();
        if (begin.isValid() && (!first.isValid() || begin < first))
            first = begin;
    }
    return first;
}

CalendarDate KPProject::lastDate() const
{
    // The mirror of firstDate, using ends and the later date.
    CalendarDate last = m_projectEndDate;
    for (const KPTaskPtr &task : m_projectTasks) {
        const CalendarDate end = task->taskEndDate();
        if (end.isValid() && (!last.isValid() || end > last))
            last = end;
    }
    return last;
}

bool KPProject::isThereAnAlert(const CalendarDate &date) const
{
    if (!date.isValid())
        return false;
    for (const KPAlertPtr &alert : m_projectAlerts) {
        const CalendarDate d = alert->alertDate();
        // Compares the year, month and day each date reports, not instants. Two dates in different
        // zones therefore match when their local days agree.
        if (d.isValid() && d.year() == date.year() && d.month() == date.month() &&
            d.day() == date.day())
            return true;
    }
    return false;
}

// Modification and the undo ring ------------------------------------------

quint64 KPProject::stableHash(const QString &text)
{
    // FNV-1a over the UTF-8 bytes: the same in every run, on every machine.
    quint64 hash = 14695981039346656037ULL;
    const QByteArray bytes = text.toUtf8();
    for (char c : bytes) {
        // Each byte is XORed in, then the hash is multiplied by the 64-bit FNV prime, so byte
        // order changes the result.
        hash ^= quint8(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

QString KPProject::snapshotKey() const
{
    // A project without a file, or one that KPProjectCopies reports as having its own ring, hashes
    // its temporary name. Otherwise the file path is hashed, so projects on the same path get the
    // same key.
    const bool ownKey = m_saveName.isEmpty() || KPProjectCopies::hasOwnUndoRing(*this);
    // Unsigned decimal, so a 64-bit hash prints as at most 20 digits.
    return QString::number(stableHash(ownKey ? m_tmpSaveName : m_saveName));
}

void KPProject::updateSnapshotKey()
{
    m_undoRing->setKey(snapshotKey());
}

void KPProject::setSaveName(const QString &path)
{
    // A new path gives a new key, so the ring's later files are named after it.
    m_saveName = path;
    updateSnapshotKey();
}

void KPProject::setTmpSaveName(const QString &name)
{
    m_tmpSaveName = name;
    updateSnapshotKey();
}

void KPProject::continueUndoRing(KPProject &replaced)
{
    // Continuing its own ring would swap a ring with itself.
    if (&replaced == this)
        return;
    // Both rings are disconnected from their old holders before the swap, so a failure is never
    // reported to the project that no longer holds the ring. connectUndoRing below reconnects each
    // ring and sets its key.
    m_undoRing->disconnect(this);
    replaced.m_undoRing->disconnect(&replaced);
    std::swap(m_undoRing, replaced.m_undoRing);
    // This project takes the replaced one's temporary name, so its key text stays the same.
    // replaced keeps its own name.
    m_tmpSaveName = replaced.m_tmpSaveName;
    // The own-ring property is swapped along with the rings, since snapshotKey reads it.
    const QVariant ownRing = property(KPProjectCopies::kOwnUndoRingProperty);
    setProperty(KPProjectCopies::kOwnUndoRingProperty,
                replaced.property(KPProjectCopies::kOwnUndoRingProperty));
    replaced.setProperty(KPProjectCopies::kOwnUndoRingProperty, ownRing);
    connectUndoRing();
    replaced.connectUndoRing();
}

QString KPProject::snapshotPath(int slot) const
{
    return m_undoRing->path(slot);
}

int KPProject::current() const
{
    return m_undoRing->current();
}

void KPProject::setCurrent(int slot)
{
    m_undoRing->setCurrent(slot);
}

void KPProject::resetTemp()
{
    // Puts current back to slot 0 without touching the modified flag.
    m_undoRing->setCurrent(0);
}

std::optional<QString> KPProject::allowUndo() const
{
    return m_undoRing->allowUndo();
}

std::optional<QString> KPProject::allowRedo() const
{
    return m_undoRing->allowRedo();
}

void KPProject::waitForSnapshots() const
{
    m_undoRing->waitForSnapshots();
}

void KPProject::projectHasBeenModified()
{
    // While suspended only the pending flag is set. The outermost resumeSnapshots comes back here
    // once.
    if (m_suspended > 0) {
        m_pendingModification = true;
        return;
    }
    // Order: advance the ring, set the flag, signal, make sure a name exists, then write.
    m_undoRing->advance();
    m_hasBeenModified = true;
    Q_EMIT projectModified();
    // A project read from elsewhere has no key of its own yet.
    if (m_undoRing->hasWriter() && m_saveName.isEmpty() && m_tmpSaveName.isEmpty())
        setTmpSaveName(newTmpSaveName());
    // When a name was just created, setTmpSaveName has already refreshed the key, so this write
    // uses it.
    m_undoRing->write(*this);
    Q_EMIT modifiedStateChanged(true);
}

void KPProject::markModifiedWithoutSnapshot()
{
    // Sets the flag and signals, without advancing the ring or writing.
    m_hasBeenModified = true;
    Q_EMIT modifiedStateChanged(true);
}

void KPProject::projectHasBeenSaved()
{
    // Clears only the flag. The ring and its current slot are untouched.
    m_hasBeenModified = false;
    Q_EMIT modifiedStateChanged(false);
}

void KPProject::resumeSnapshots()
{
    // An unmatched resume is ignored, so the count never goes negative.
    if (m_suspended == 0)
        return;
    // Only the outermost resume writes, and only when something changed meanwhile. For example,
    // two nested batches with three changes give one snapshot.
    if (--m_suspended == 0 && m_pendingModification) {
        m_pendingModification = false;
        projectHasBeenModified();
    }
}
