#pragma once

#include "model/kpgeometry.h"
#include "model/kpressourcerecord.h"
#include "model/kptask.h"

#include <QPointer>

#include <memory>

class KPProject;
class Preferences;

class KPDependency;
// Links are owned by their project's list and shared with the views; a link
// holds its two tasks and two records by shared ownership too, so a link
// never points at a task or record that is gone.
using KPDependencyPtr = std::shared_ptr<KPDependency>;
using KPDependencyList = QList<KPDependencyPtr>;

// A finish-to-start link from a task on one resource row to another task on
// another resource row.
class KPDependency
{
public:
    // initWithPrecedingTask:followingTask:precedingRessource:followingRessource:
    // The style comes from "default links Style" (0 without preferences).
    KPDependency(const KPTaskPtr &precedingTask, const KPTaskPtr &followingTask,
                 const KPRessourceRecordPtr &precedingRessource,
                 const KPRessourceRecordPtr &followingRessource,
                 const Preferences *prefs = nullptr);
    static KPDependencyPtr create(const KPTaskPtr &precedingTask, const KPTaskPtr &followingTask,
                                  const KPRessourceRecordPtr &precedingRessource,
                                  const KPRessourceRecordPtr &followingRessource,
                                  const Preferences *prefs = nullptr)
    {
        return std::make_shared<KPDependency>(precedingTask, followingTask, precedingRessource,
                                              followingRessource, prefs);
    }
    KPDependency(const KPDependency &) = delete;
    KPDependency &operator=(const KPDependency &) = delete;

    // The project whose list holds the link; null while it is in none.
    KPProject *project() const;

    // Moves on with every change of what the project file stores of the
    // link, so that an archived copy can tell whether it is still current.
    quint64 revision() const { return m_revision; }

    const KPTaskPtr &dependencyPrecedingTask() const { return m_dependencyPrecedingTask; }
    const KPTaskPtr &dependencyFollowingTask() const { return m_dependencyFollowingTask; }
    const KPRessourceRecordPtr &precedingTaskRessource() const { return m_precedingTaskRessource; }
    const KPRessourceRecordPtr &followingTaskRessource() const { return m_followingTaskRessource; }
    void setDependencyPrecedingTask(const KPTaskPtr &task)
    {
        change(m_dependencyPrecedingTask, task);
    }
    void setDependencyFollowingTask(const KPTaskPtr &task)
    {
        change(m_dependencyFollowingTask, task);
    }
    void setDependencyPrecedingTaskRessource(const KPRessourceRecordPtr &record)
    {
        change(m_precedingTaskRessource, record);
    }
    void setDependencyFollowingTaskRessource(const KPRessourceRecordPtr &record)
    {
        change(m_followingTaskRessource, record);
    }

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected) { change(m_isSelected, selected); }
    bool isPartOfCriticalPath() const { return m_isPartOfCriticalPath; }
    void setPartOfCriticalPath(bool on) { change(m_isPartOfCriticalPath, on); }
    KPPoint startPoint() const { return m_startPoint; }
    void setStartPoint(const KPPoint &point) { m_startPoint = point; }
    KPPoint endPoint() const { return m_endPoint; }
    void setEndPoint(const KPPoint &point) { m_endPoint = point; }
    int style() const { return m_style; }
    // Marks the project modified.
    void setStyle(int style);
    // Without marking (drawing, importing).
    void setStyleFast(int style) { change(m_style, style); }

    // The link starts at (task, record) or ends there.
    bool isConformTo(const KPTaskPtr &task, const KPRessourceRecordPtr &record) const;
    // Moves the ends that lie on (task, oldRecord) to newRecord.
    void replaceRessource(const KPRessourceRecordPtr &oldRecord,
                          const KPRessourceRecordPtr &newRecord, const KPTaskPtr &task);
    // Whether a click at p hits the straight line from startPoint to endPoint
    // (clicks within 5 points of either end belong to the tasks).
    bool validatePoint(const KPPoint &p) const;

private:
    friend class KPProject;
    void setProject(KPProject *project);
    template<typename T> void change(T &field, const T &value)
    {
        if (field != value) {
            field = value;
            ++m_revision;
        }
    }

    bool m_isPartOfCriticalPath = false;
    bool m_isSelected = false;
    KPTaskPtr m_dependencyPrecedingTask;
    KPTaskPtr m_dependencyFollowingTask;
    KPRessourceRecordPtr m_precedingTaskRessource;
    KPRessourceRecordPtr m_followingTaskRessource;
    KPPoint m_startPoint;
    KPPoint m_endPoint;
    qint32 m_style = 0;
    quint64 m_revision = 0;

    // Non-owning: a QPointer becomes null when the project goes away.
    QPointer<KPProject> m_project;
};
