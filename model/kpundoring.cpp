/*
 * Keeps a ring of 51 snapshot slots on disk under a key, each with a sidecar sequence file written
 * after the snapshot to mark it complete. write stamps every snapshot with a sequence number above
 * any handed out before, then writes it on the calling thread or hands the prepared work to a
 * single-thread pool, so the files land in the order of the changes. allowUndo and allowRedo
 * compare the sequence of the current slot with a neighbour's, after waiting for the worker. A
 * failed write sets m_off, deletes every slot's files and emits failed once; after that nothing is
 * written or offered.
 */
#include "model/kpundoring.h"

#include "model/kpsnapshotwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThreadPool>

#include <algorithm>
#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lcUndo, "keplan.undo")

qint64 nowNanoseconds()
{
    // Wall-clock nanoseconds, so a fresh ring's numbers start above those an earlier run left,
    // unless the clock was set back since.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// File birth times are not kept by every file system, and modification
// times may not tell apart two quick changes: the order is kept in a file.
QString sequencePath(const QString &snapshotPath)
{
    return snapshotPath + QStringLiteral(".seq");
}

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Writes one snapshot and then its sequence number, which marks it complete;
// on failure neither is left. The reason is empty on success.
QString completeSnapshot(const QString &path, qint64 sequence,
                         const std::function<bool(const QString &)> &write)
{
    const QString seqPath = sequencePath(path);
    // Removed first so that a stale sequence file cannot vouch for a partly written new snapshot.
    QFile::remove(path);
    QFile::remove(seqPath);
    if (!write(path)) {
        QFile::remove(path);
        qCWarning(lcUndo) << "could not write the undo snapshot" << path;
        return KPUndoRing::tr("The undo snapshot %1 could not be written.").arg(path);
    }
    QFile::setPermissions(path, kOwnerOnly);
    // A temporary work file needs no flush to disk.
    QFile seq(seqPath);
    const QByteArray text = QByteArray::number(sequence);
    // NewOnly refuses an existing file; the removal above is what lets a reused slot take a new
    // one.
    if (!seq.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) ||
        seq.write(text) != text.size() || !seq.flush()) {
        const QString reason = seq.errorString();
        seq.close();
        QFile::remove(seqPath);
        QFile::remove(path);
        qCWarning(lcUndo) << "could not write" << seqPath << reason;
        // QFile may give no error text, for example on a short write; then the generic message is
        // used.
        return reason.isEmpty()
                   ? KPUndoRing::tr("The undo snapshot %1 could not be written.").arg(path)
                   : reason;
    }
    return {};
}

} // namespace

KPUndoRing::KPUndoRing(std::shared_ptr<KPSnapshotWriter> writer, QString folder)
    : m_writer(std::move(writer))
    , m_folder(std::move(folder))
{
}

KPUndoRing::~KPUndoRing()
{
    deleteFiles();
    // Only a folder the ring created itself is removed, and QDir::rmdir leaves a folder that is
    // not empty.
    if (m_ownFolder && m_ownFolder->madeFresh)
        QDir().rmdir(m_ownFolder->path);
}

void KPUndoRing::setKey(const QString &key)
{
    if (key == m_key)
        return;
    // path() builds names from m_key, so the old key's files must go before the key changes.
    deleteFiles();
    m_key = key;
}

void KPUndoRing::deleteFiles()
{
    // Waiting first stops a queued job from writing a file after it was deleted.
    waitForSnapshots();
    // Skips the 102 removals when nothing was written under this key.
    if (!m_hasFiles)
        return;
    m_hasFiles = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        const QString at = path(slot);
        QFile::remove(at);
        QFile::remove(sequencePath(at));
    }
}

void KPUndoRing::turnOff(const QString &reason)
{
    m_off = true;
    deleteFiles();
    // Later failures turn the ring off again but are not reported.
    if (m_reported)
        return;
    m_reported = true;
    qCWarning(lcUndo) << "undo is off for the ring" << m_key << reason;
    Q_EMIT failed(reason);
}

void KPUndoRing::setCurrent(int slot)
{
    // Wraps only to the ends: 51 or 60 become 0, and -1 or -5 become 50.
    m_current = slot;
    if (slot > kLastSlot)
        m_current = 0;
    if (m_current < 0)
        m_current = kLastSlot;
}

void KPUndoRing::advance()
{
    // From 50, or from -1 before the first snapshot, the next slot is 0.
    m_current = m_current + 1;
    if (m_current > kLastSlot || m_current < 0)
        m_current = 0;
}

QString KPUndoRing::folder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    // A ring that never writes needs no folder.
    if (!m_writer)
        return {};
    // The choice is made once and cached, a failed one too, so the warning appears only once.
    if (!m_ownFolder) {
        m_ownFolder = KPSnapshotFolder::choose();
        if (m_ownFolder->path.isEmpty())
            qCWarning(lcUndo) << "no private folder for undo snapshots:" << m_ownFolder->error;
    }
    return m_ownFolder->path;
}

QString KPUndoRing::path(int slot) const
{
    const QString where = folder();
    if (where.isEmpty())
        return {};
    return where + u'/' + m_key + u'_' + QString::number(slot);
}

void KPUndoRing::write(const KPProject &project)
{
    if (!m_writer || m_off)
        return;
    const QString target = path(m_current);
    if (target.isEmpty()) {
        QString reason = tr("No private folder for the undo snapshots.");
        if (m_ownFolder && !m_ownFolder->error.isEmpty())
            reason += u' ' + m_ownFolder->error;
        turnOff(reason);
        return;
    }
    m_hasFiles = true;

    // Newer than anything this ring wrote before, even within one clock
    // tick, and than what an earlier run left in the slot before.
    const int previous = m_current == 0 ? kLastSlot : m_current - 1;
    qint64 sequence = std::max(nowNanoseconds(), m_lastSequence + 1);
    // snapshotSequence waits for the worker, so the previous slot's file is read only when no job
    // is running; a busy job's number is already in m_lastSequence. With the clock at 900,
    // m_lastSequence 0 and slot file 1000, the number is 1001.
    if (!m_worker || m_worker->activeThreadCount() == 0) {
        if (const std::optional<qint64> before = snapshotSequence(previous))
            sequence = std::max(sequence, *before + 1);
    }
    m_lastSequence = sequence;

    std::function<bool()> work = m_writer->prepareSnapshot(project, target);
    // An empty job means the snapshot is written here on the calling thread.
    if (!work) {
        // Queued snapshots reach the disk before this one, which keeps the order.
        waitForSnapshots();
        const std::shared_ptr<KPSnapshotWriter> writer = m_writer;
        const QString problem = completeSnapshot(target, sequence, [&](const QString &to) {
            return writer->writeSnapshot(project, to);
        });
        if (!problem.isEmpty())
            turnOff(problem);
        return;
    }
    if (!m_worker) {
        m_worker = std::make_unique<QThreadPool>();
        // One thread, so jobs finish in the order they were started.
        m_worker->setMaxThreadCount(1);
    }
    m_worker->start([this, target, sequence, work = std::move(work)] {
        const QString problem =
            completeSnapshot(target, sequence, [&](const QString &) { return work(); });
        if (problem.isEmpty())
            return;
        // Off at once, so nothing is offered around the gap; the files and
        // the report wait for the ring's thread. The ring outlives its
        // worker's jobs (its destructor waits), and a queued call to a ring
        // deleted meanwhile is dropped.
        m_off = true;
        QMetaObject::invokeMethod(
            this, [this, problem] { turnOff(problem); }, Qt::QueuedConnection);
    });
}

void KPUndoRing::waitForSnapshots() const
{
    if (m_worker)
        m_worker->waitForDone();
}

std::optional<qint64> KPUndoRing::snapshotSequence(int slot) const
{
    waitForSnapshots();
    const QString at = path(slot);
    // A sequence file without its snapshot does not count as complete.
    if (at.isEmpty() || !QFileInfo::exists(at))
        return std::nullopt;
    QFile file(sequencePath(at));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // At most 64 bytes are read; text that is not a number counts as an incomplete snapshot.
    const qint64 sequence = file.read(64).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return sequence;
}

std::optional<QString> KPUndoRing::allowUndo() const
{
    // Asked before m_off is tested because it waits for the worker, so a failure in a pending job
    // is seen here.
    const std::optional<qint64> now = snapshotSequence(m_current);
    if (m_off)
        return std::nullopt;
    if (!now)
        return std::nullopt;
    const int previous = m_current - 1 < 0 ? kLastSlot : m_current - 1;
    const std::optional<qint64> before = snapshotSequence(previous);
    // With the current slot at 300 and the previous at 200, the previous is offered; at 400 it is
    // not.
    if (!before || *before > *now)
        return std::nullopt;
    return path(previous);
}

std::optional<QString> KPUndoRing::allowRedo() const
{
    const std::optional<qint64> now = snapshotSequence(m_current);
    if (m_off)
        return std::nullopt;
    if (!now)
        return std::nullopt;
    const int next = m_current + 1 > kLastSlot ? 0 : m_current + 1;
    const std::optional<qint64> after = snapshotSequence(next);
    // Redo needs the next slot to be at least as new: current 300 and next 400 offers the next
    // slot, next 200 does not.
    if (!after || *after < *now)
        return std::nullopt;
    return path(next);
}
