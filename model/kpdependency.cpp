/*
 * Keeps a link's two task-and-record ends, its drawn points, style, selection and critical-path
 * flag, bumping a revision whenever a stored field changes through change(). setStyle also tells
 * the owning project it was modified, through a QPointer that only KPProject sets. validatePoint
 * decides whether a click hits the straight segment between the drawn points.
 */
#include "model/kpdependency.h"

#include "model/kpproject.h"
#include "platform/preferences.h"

#include <algorithm>
#include <cmath>

KPDependency::KPDependency(const KPTaskPtr &precedingTask, const KPTaskPtr &followingTask,
                           const KPRessourceRecordPtr &precedingRessource,
                           const KPRessourceRecordPtr &followingRessource, const Preferences *prefs)
    : m_dependencyPrecedingTask(precedingTask)
    , m_dependencyFollowingTask(followingTask)
    , m_precedingTaskRessource(precedingRessource)
    , m_followingTaskRessource(followingRessource)
{
    // Without preferences the style stays 0.
    if (prefs)
        m_style = qint32(prefs->integerForKey(QStringLiteral("default links Style")));
}

KPProject *KPDependency::project() const
{
    return m_project.data();
}

void KPDependency::setProject(KPProject *project)
{
    m_project = project;
}

void KPDependency::setStyle(int style)
{
    m_style = style;
    ++m_revision;
    // With no project, or one already destroyed, the notification is skipped.
    if (KPProject *project = m_project.data())
        project->projectHasBeenModified();
}

bool KPDependency::isConformTo(const KPTaskPtr &task, const KPRessourceRecordPtr &record) const
{
    return (m_dependencyPrecedingTask == task && m_precedingTaskRessource == record) ||
           (m_dependencyFollowingTask == task && m_followingTaskRessource == record);
}

void KPDependency::replaceRessource(const KPRessourceRecordPtr &oldRecord,
                                    const KPRessourceRecordPtr &newRecord, const KPTaskPtr &task)
{
    // Both ends are checked, so a link whose two ends sit on the same task and record has both
    // moved.
    if (m_precedingTaskRessource == oldRecord && m_dependencyPrecedingTask == task)
        change(m_precedingTaskRessource, newRecord);
    if (m_followingTaskRessource == oldRecord && m_dependencyFollowingTask == task)
        change(m_followingTaskRessource, newRecord);
}

bool KPDependency::validatePoint(const KPPoint &p) const
{
    const KPPoint &s = m_startPoint;
    const KPPoint &e = m_endPoint;
    float height = std::fabs(s.y - e.y);
    // A horizontal line gets a 4-point tall box so it still has area to hit.
    if (height == 0.0f)
        height = 4.0f;
    const KPRect box{std::min(s.x, e.x), std::min(s.y, e.y), std::fabs(s.x - e.x), height};
    if (!box.contains(p))
        return false;
    const float length = std::hypot(s.x - e.x, s.y - e.y);
    const float d1 = std::hypot(s.x - p.x, s.y - p.y);
    const float d2 = std::hypot(p.x - e.x, p.y - e.y);
    if (d1 <= 5.0f || d2 <= 5.0f)
        return false;
    // The detour d1 + d2 - length, relative to length, must stay under 0.5%; e.g. from (0,0) to
    // (100,0), a click at (50,2) gives d1 = d2 ≈ 50.04, so 0.08 / 100 = 0.0008, a hit.
    return (d1 + d2 - length) / length < 0.005f;
}
