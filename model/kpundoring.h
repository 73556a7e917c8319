#pragma once

#include "model/kpsnapshotfolder.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class KPProject;
class KPSnapshotWriter;
class QThreadPool;

// The ring of undo snapshots of one project: slots 0 .. 50 in a folder, one
// file per slot named "<key>_<slot>", each with its sequence number beside it
// ("<key>_<slot>.seq", larger is newer) which marks it complete. The writer
// builds the snapshot; the ring decides where it goes, keeps the order of
// the slots and answers which slot undo and redo may read.
//
// Snapshots may be finished on one worker thread, in the order of the
// changes; every question about the files waits for it first.
//
// The files live as long as something can offer them: the ring deletes them
// when it ends (its project closed, or the application quit) and when its key
// moves (save as). A snapshot that cannot be written turns the ring off: it
// deletes its files, reports failed() once, and writes and offers nothing
// from then on.
class KPUndoRing : public QObject
{
    Q_OBJECT

public:
    // Number of slots: 0 .. 50.
    static constexpr int kSlots = 51;
    static constexpr int kLastSlot = kSlots - 1;

    // No writer: nothing is written and nothing is offered. An empty folder:
    // a private one of its own (KPSnapshotFolder), chosen at first need.
    explicit KPUndoRing(std::shared_ptr<KPSnapshotWriter> writer = {}, QString folder = {});
    ~KPUndoRing() override;

    void setWriter(std::shared_ptr<KPSnapshotWriter> writer) { m_writer = std::move(writer); }
    bool hasWriter() const { return m_writer != nullptr; }
    void setFolder(const QString &folder) { m_folder = folder; }

    // The file name's key (the project's, see KPProject::snapshotKey). A new
    // key deletes the files written under the old one.
    QString key() const { return m_key; }
    void setKey(const QString &key);

    // The slot of the newest snapshot, -1 before the first.
    int current() const { return m_current; }
    // Past the last slot wraps to 0, below 0 to the last slot.
    void setCurrent(int slot);
    // The next slot, wrapping after the last (a change is coming).
    void advance();
    // Back to -1, before the first snapshot (a project just read).
    void rewind() { m_current = -1; }

    // Where snapshot `slot` lives; empty when there is no folder (a ring
    // without a writer needs none).
    QString path(int slot) const;
    // Writes the project into the current slot; a failure is reported with
    // failed(), at once or, from the worker, through the event loop.
    void write(const KPProject &project);
    // The snapshot a step back (forward) would read, when the order allows it.
    std::optional<QString> allowUndo() const;
    std::optional<QString> allowRedo() const;
    // The sequence number of a complete snapshot in that slot.
    std::optional<qint64> snapshotSequence(int slot) const;
    // Until every snapshot handed to the worker is on disk.
    void waitForSnapshots() const;

Q_SIGNALS:
    // A snapshot could not be written and the ring is off; the reason is
    // worded for the user and the log.
    void failed(const QString &reason);

private:
    QString folder() const;
    void turnOff(const QString &reason);
    // Deletes every slot written under the current key.
    void deleteFiles();

    std::shared_ptr<KPSnapshotWriter> m_writer;
    QString m_folder;
    mutable std::optional<KPSnapshotFolder> m_ownFolder;
    QString m_key;
    // Something was written under m_key since it was set.
    bool m_hasFiles = false;
    // Set by the worker too, the moment a write fails there.
    std::atomic<bool> m_off = false;
    bool m_reported = false;
    qint32 m_current = -1;
    // Newest sequence handed out; the files may still be being written.
    qint64 m_lastSequence = 0;
    // One worker, so snapshots reach the disk in the order of the changes.
    mutable std::unique_ptr<QThreadPool> m_worker;
};
