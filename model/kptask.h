#pragma once

#include "model/kpgeometry.h"
#include "model/kpressourcerecord.h"
#include "model/nsrectobject.h"
#include "platform/calendardate.h"
#include "platform/valuetypes.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class KPProject;
class Preferences;

class KPTask;
// Tasks are owned by their project's list and shared by identity with the
// links that point at them, the global project and the views; shared
// ownership keeps every holder valid. A task never owns what points at it,
// so no cycle arises.
using KPTaskPtr = std::shared_ptr<KPTask>;
using KPTaskList = QList<KPTaskPtr>;

// One task, process or milestone of a project.
class KPTask
{
    Q_DECLARE_TR_FUNCTIONS(KPTask)

public:
    // Kinds of task (`type`).
    static constexpr int TaskType = 0;
    static constexpr int ProcessType = 1;
    static constexpr int MilestoneType = 4;

    // Durations from outside (files, importers, dialogs) are kept within
    // 0 .. this many working days minus one.
    static constexpr int kMaxDuration = 36500;

    // The font family of the name meaning "the system font".
    static QString systemFontFamily() { return QString(); }

    // initWithName: colour from "task color", style from "default actions
    // Style" (no preferences: no colour, style 0), the name drawn in the
    // system font at 10 points, centred. Dates are absent until set.
    explicit KPTask(const QString &name = {}, const Preferences *prefs = nullptr);
    static KPTaskPtr create(const QString &name, const Preferences *prefs = nullptr)
    {
        return std::make_shared<KPTask>(name, prefs);
    }
    // A task is an identity: lists share it, nothing copies it.
    KPTask(const KPTask &) = delete;
    KPTask &operator=(const KPTask &) = delete;

    // The project whose list holds the task (the first to take it); null
    // while it is in none. Changes that mark a project mark this one.
    KPProject *project() const;

    // Moves on with every change of what the project file stores of the
    // task, so that an archived copy can tell whether it is still current.
    quint64 revision() const { return m_revision; }

    // Dates: begin at 00:00:00 of its first day, end at 23:59:00 of its last.
    CalendarDate taskBeginDate() const { return m_taskBeginDate; }
    CalendarDate taskEndDate() const { return m_taskEndDate; }
    // With verification, a begin date the project's scheduler refuses leaves
    // the task unchanged. Neither setter marks the project modified.
    void setBeginDate(const CalendarDate &date, bool needToVerify);
    void setEndDate(const CalendarDate &date);
    // The dates exactly as given, for file readers and the scheduling passes:
    // no normalisation, no verification, no propagation.
    void storeBeginDate(const CalendarDate &date)
    {
        m_taskBeginDate = date;
        touch();
    }
    void storeEndDate(const CalendarDate &date)
    {
        m_taskEndDate = date;
        touch();
    }

    // Working days minus one.
    int duration() const { return m_taskDuration; }
    void setDuration(qint64 duration);

    QString taskName() const { return m_taskName; }
    // Marks the project modified.
    void setName(const QString &name);
    // Ends in-place editing of the name: the text becomes the name.
    void changeNameOnTask(const QString &text) { setName(text); }
    QString taskNotes() const { return m_taskNotes; }
    void setNotes(const QString &notes)
    {
        m_taskNotes = notes;
        touch();
    }
    std::optional<KPColor> taskColor() const { return m_taskColor; }
    void setColor(const std::optional<KPColor> &color)
    {
        m_taskColor = color;
        touch();
    }
    KPTextAttributes taskNameAttributes() const { return m_taskNameAttributes; }
    void setTaskNameAttributes(const KPTextAttributes &attributes)
    {
        m_taskNameAttributes = attributes;
        touch();
    }

    int type() const { return m_type; }
    void setType(int type) { change(m_type, type); }
    bool isSelected() const { return m_taskSelected; }
    void setSelected(bool selected) { m_taskSelected = selected; }
    bool isLocked() const { return m_taskLocked; }
    void setLocked(bool locked) { change(m_taskLocked, locked); }
    bool isDisplayed() const { return m_taskDisplayed; }
    void setDisplayed(bool displayed) { m_taskDisplayed = displayed; }
    int taskCompletion() const { return m_taskCompletion; }
    void setCompletion(int completion) { change(m_taskCompletion, completion); }
    bool isPartOfCriticalPath() const { return m_isPartOfCriticalPath; }
    void setPartOfCriticalPath(bool on) { change(m_isPartOfCriticalPath, on); }
    int margin() const { return m_margin; }
    void setMargin(int margin) { m_margin = margin; }
    int taskStyle() const { return m_taskStyle; }
    void setTaskStyle(int style) { change(m_taskStyle, style); }
    int pertPosition() const { return m_pertPosition; }
    void setPertPosition(int position) { m_pertPosition = position; }
    int pertLevel() const { return m_pertLevel; }
    void setPertLevel(int level) { m_pertLevel = level; }
    KPRect pertRect() const { return m_pertRect; }
    void setPertRect(const KPRect &rect) { m_pertRect = rect; }
    CalendarDate earliestDate() const { return m_taskEarliestBeginDate; }
    void setEarliestDate(const CalendarDate &date) { m_taskEarliestBeginDate = date; }
    CalendarDate latestDate() const { return m_taskLatestBeginDate; }
    void setLatestDate(const CalendarDate &date) { m_taskLatestBeginDate = date; }
    KPPoint startPoint() const { return m_startPoint; }
    void setStartPoint(const KPPoint &point) { m_startPoint = point; }
    KPPoint endPoint() const { return m_endPoint; }
    void setEndPoint(const KPPoint &point) { m_endPoint = point; }
    bool isMakingDependency() const { return m_taskMakingDependencie; }
    void setMakingDependency(bool on) { m_taskMakingDependencie = on; }
    int tasksCount() const { return m_tasksCount; }
    void setTasksCount(int count) { m_tasksCount = count; }
    int displayPriority() const { return m_displayPriority; }
    void setDisplayPriority(int priority) { change(m_displayPriority, priority); }
    int taskTooltipTag() const { return m_taskTooltipTag; }
    void setTaskTooltipTag(int tag) { m_taskTooltipTag = tag; }

    // Resource rows, with the sub-row on each at the same index.
    const KPRessourceList &taskRessources() const { return m_taskRessources; }
    const QList<int> &taskPositions() const { return m_taskPositions; }
    void addRessource(const KPRessourceRecordPtr &record, int position);
    void removeRessource(const KPRessourceRecordPtr &record);
    // The old record (with its sub-row) leaves, the new one comes last at sub-row 1.
    void moveRemoveRessource(const KPRessourceRecordPtr &oldRecord,
                             const KPRessourceRecordPtr &newRecord);
    bool isRessourceUsedHere(const KPRessourceRecordPtr &record) const;
    // 0 when the task does not lie on that record.
    int subRow(const KPRessourceRecordPtr &record) const;
    void setSubRow(int subRow, const KPRessourceRecordPtr &record);
    void reInitPositionsForRessource(const KPRessourceRecordPtr &record);
    // Both lists at once, for file readers; a shorter sub-row list is padded
    // with 0 so the two stay parallel.
    void setRessources(const KPRessourceList &records, const QList<int> &positions);

    // The bar on each resource row, rebuilt at every layout.
    const QList<NSRectObject> &taskRects() const { return m_taskRects; }
    void addRect(const KPRect &rect)
    {
        m_taskRects.append(NSRectObject(rect));
        touch();
    }
    void setRects(const QList<NSRectObject> &rects)
    {
        m_taskRects = rects;
        touch();
    }
    void resetRects()
    {
        m_taskRects.clear();
        touch();
    }
    std::optional<NSRectObject> rectForRessource(const KPRessourceRecordPtr &record) const;

    // Attached files, full paths.
    const QStringList &taskAttachedFiles() const { return m_documentsAttached; }
    void setAttachedFiles(const QStringList &paths)
    {
        m_documentsAttached = paths;
        touch();
    }
    void addFileToTask(const QString &path)
    {
        m_documentsAttached.append(path);
        touch();
    }
    // Out-of-range indexes change nothing.
    void removeFileFromTask(qsizetype index);

    // Sum of the resources' "Cost" times the working days (duration + 1).
    float taskCost() const;

    // The task's name; outside the view by resources (view mode 0) also the
    // names of its resources, each on a line after "- ".
    QString stringForToolTip(int viewModeSelected) const;
    // "Task begin date: %1 end date: %2 duration: %3".
    QString description() const;

    // The order of the chart without resources: earliest begin first (no
    // date before any date); on the same begin a process comes before a
    // task or milestone, which otherwise keep their order.
    static KPTaskList sortedByBeginDate(const KPTaskList &tasks);

private:
    friend class KPProject;
    void setProject(KPProject *project);
    qsizetype indexOfRessource(const KPRessourceRecordPtr &record) const;
    void touch() { ++m_revision; }
    template<typename T> void change(T &field, T value)
    {
        if (field != value) {
            field = value;
            touch();
        }
    }

    CalendarDate m_taskBeginDate;
    CalendarDate m_taskEndDate;
    qint32 m_taskDuration = 0;
    KPRessourceList m_taskRessources;
    QList<int> m_taskPositions;
    QList<NSRectObject> m_taskRects;
    QString m_taskName;
    QString m_taskNotes;
    qint32 m_taskCompletion = 0;
    bool m_taskMakingDependencie = false;
    bool m_taskSelected = false;
    bool m_taskLocked = false;
    qint32 m_taskTooltipTag = 0;
    std::optional<KPColor> m_taskColor;
    KPTextAttributes m_taskNameAttributes;
    bool m_taskDisplayed = false;
    bool m_isPartOfCriticalPath = false;
    KPPoint m_startPoint;
    KPPoint m_endPoint;
    qint32 m_margin = 0;
    qint32 m_tasksCount = 0;
    qint32 m_taskStyle = 0;
    qint32 m_pertPosition = 0;
    qint32 m_pertLevel = 0;
    KPRect m_pertRect;
    CalendarDate m_taskEarliestBeginDate;
    CalendarDate m_taskLatestBeginDate;
    QStringList m_documentsAttached;
    qint32 m_displayPriority = 0;
    qint32 m_type = TaskType;
    quint64 m_revision = 0;

    // Non-owning: a QPointer becomes null when the project goes away.
    QPointer<KPProject> m_project;
};
