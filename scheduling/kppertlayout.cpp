/*
 * Computes the PERT chart's geometry once so painting only reads it. KPPertOptions turns the scale
 * and the shown bands into box sizes and a font size. KPPertLayout places a box for each plain
 * task at its pertLevel column and pertPosition row, fills its text bands and writes its rectangle
 * back into the task. It then draws links only between two boxed tasks. Boxes are also indexed per
 * column, sorted by y, so boxesIn can answer area queries without testing every box; linksIn tests
 * each link's bounding rectangle.
 */
#include "scheduling/kppertlayout.h"

#include "model/kpproject.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// The 40-point offset of the first box does not scale.
constexpr float kOrigin = 40.0f;

// Edges are inclusive, so rectangles that only touch count as meeting.
bool meets(const KPRect &a, const KPRect &b)
{
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
           b.y <= a.y + a.height;
}

} // namespace

void KPPertOptions::setScale(int scale)
{
    // Scale 1 (or less) gives k = 2/3, 2 gives 1, and 5 gives 4.
    const float k = scale <= 1 ? 0.6666667f : scale == 2 ? 1.0f : float(scale - 1);
    // One 25-point row for the name, one more with BD and one more with EL; with BD on, EL off and
    // k = 1 this is the default 50.
    m_vert = 25.0f * float((m_BD ? 2 : 1) + (m_EL ? 1 : 0)) * k;
    m_horz = 140.0f * k;
    m_margin = 50.0f * k;
    // Below natural size the font stays at 8; otherwise it is k * 10 truncated, e.g. 40 for k = 4.
    m_policeSize = k < 1.0f ? 8 : int(k * 10.0f);
    // Kept so calcVert can recompute the height when EL or BD change without a new scale.
    m_mCoef = k;
}

void KPPertOptions::calcVert()
{
    m_vert = m_mCoef * 25.0f * float((m_EL ? 1 : 0) + (m_BD ? 2 : 1));
}

QString KPPertLayout::shortYearFormat(const QString &dateFormat)
{
    // Formats of up to 8 characters are replaced throughout; longer ones only in their first 8, so
    // "%m/%d/%Y %H:%M" becomes "%m/%d/%y %H:%M".
    if (dateFormat.size() <= 8) {
        QString format = dateFormat;
        return format.replace(QStringLiteral("%Y"), QStringLiteral("%y"));
    }
    QString head = dateFormat.left(8);
    return head.replace(QStringLiteral("%Y"), QStringLiteral("%y")) + dateFormat.mid(8);
}

// The sizes are copied into members because boxesIn needs them after construction.
KPPertLayout::KPPertLayout(KPProject &project, const KPPertOptions &options,
                           const QString &dateFormat)
    : m_horz(options.horz())
    , m_vert(options.vert())
    , m_margin(options.margin())
{
    const float horz = options.horz();
    const float vert = options.vert();
    const float margin = options.margin();
    const int n = (options.EL() ? 2 : 1) + (options.BD() ? 1 : 0);
    // Text rows share the box height below a 15-point top; the default 50 with name and BD rows
    // gives h = 17.5.
    const float h = (vert - 15.0f) / float(n);
    const QString shortFormat = shortYearFormat(dateFormat);

    int highestLevel = 0;
    int highestPosition = 0;
    QHash<const KPTask *, int> boxOf;
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (!task || task->type() != KPTask::TaskType)
            continue;
        highestLevel = std::max(highestLevel, task->pertLevel());
        highestPosition = std::max(highestPosition, task->pertPosition());
        KPPertBox box;
        box.task = task;
        box.critical = options.CP() && task->isPartOfCriticalPath();
        // Column pitch is horz + margin; level 2 with horz 140 and margin 50 gives x = 420.
        const float x = float(task->pertLevel()) * (horz + margin) + kOrigin;
        const float y = float(task->pertPosition()) * (vert + margin) + kOrigin;
        box.rect = {x, y, horz, vert};
        // The name band starts 5 points down and is 15 points taller than the other bands.
        box.bands.append({{x, y + 5.0f, horz, h + 15.0f}, task->taskName()});
        if (options.BD()) {
            box.bands.append({{x, y + h + 15.0f, 2.0f * horz / 3.0f, h},
                              task->taskBeginDate().format(dateFormat)});
            // The duration is shown as duration() + 1, as the report counts days.
            box.bands.append({{x + 2.0f * horz / 3.0f, y + h + 15.0f, horz / 3.0f, h},
                              QString::number(task->duration() + 1)});
        }
        if (options.EL()) {
            // With BD on, n is 3 and this row sits under the BD row; with BD off it takes the BD
            // row's place.
            const float bandY = y + h * float(n - 1) + 15.0f;
            box.bands.append(
                {{x, bandY, horz / 2.0f, h}, task->earliestDate().format(shortFormat)});
            box.bands.append(
                {{x + horz / 2.0f, bandY, horz / 2.0f, h}, task->latestDate().format(shortFormat)});
        }
        task->setPertRect(box.rect);
        // Index of the task's box, used below to keep only links whose two tasks both have boxes.
        boxOf.insert(task.get(), int(m_boxes.size()));
        m_boxes.push_back(std::move(box));
    }
    // highestLevel starts at 0, so even an empty layout is one column wide.
    m_width = margin + float(highestLevel + 1) * (horz + margin);
    m_height = float(highestPosition + 1) * (vert + margin) + margin;

    // Columns for the exposed-area lookups, each ordered from the top.
    m_columns.assign(size_t(std::max(highestLevel, 0)) + 1, {});
    for (int i = 0; i < int(m_boxes.size()); ++i) {
        // Negative levels are put in column 0.
        const int level = std::max(m_boxes[size_t(i)].task->pertLevel(), 0);
        m_columns[size_t(level)].push_back(i);
    }
    for (std::vector<int> &column : m_columns) {
        // Sorting by y is what lets boxesIn use lower_bound; stable_sort keeps task-list order for
        // equal y.
        std::stable_sort(column.begin(), column.end(), [this](int a, int b) {
            return m_boxes[size_t(a)].rect.y < m_boxes[size_t(b)].rect.y;
        });
    }

    // Links between two boxes only: a process or milestone has none.
    for (const KPDependencyPtr &link : project.projectDependencies()) {
        if (!link)
            continue;
        const auto from = boxOf.constFind(link->dependencyPrecedingTask().get());
        const auto to = boxOf.constFind(link->dependencyFollowingTask().get());
        if (from == boxOf.cend() || to == boxOf.cend())
            continue;
        const KPRect &a = m_boxes[size_t(*from)].rect;
        const KPRect &b = m_boxes[size_t(*to)].rect;
        // From the middle of the preceding box's right edge to the middle of the following box's
        // left edge.
        m_links.push_back({{a.x + a.width, a.y + a.height / 2.0f},
                           {b.x, b.y + b.height / 2.0f},
                           options.CP() && link->isPartOfCriticalPath()});
    }
}

std::vector<int> KPPertLayout::boxesIn(const KPRect &area) const
{
    std::vector<int> found;
    const float step = m_horz + m_margin;
    // A default-constructed layout has no columns and a zero pitch, so it finds nothing.
    if (m_columns.empty() || step <= 0.0f)
        return found;
    // Starting one box width earlier includes a column whose box reaches into the area from the
    // left. With step 190, horz 140, area.x 300 and width 100, columns 0 to 1 are checked.
    const qsizetype first =
        std::max<qsizetype>(0, qsizetype(std::floor((area.x - kOrigin - m_horz) / step)));
    const qsizetype last =
        std::min<qsizetype>(qsizetype(m_columns.size()) - 1,
                            qsizetype(std::floor((area.x + area.width - kOrigin) / step)));
    for (qsizetype c = first; c <= last; ++c) {
        const std::vector<int> &column = m_columns[size_t(c)];
        // A box starting more than one box height above the area cannot reach it, so the search
        // starts there; the loop stops once boxes begin below the area.
        auto it =
            std::lower_bound(column.begin(), column.end(), area.y - m_vert,
                             [this](int box, float y) { return m_boxes[size_t(box)].rect.y < y; });
        for (; it != column.end() && m_boxes[size_t(*it)].rect.y <= area.y + area.height; ++it) {
            if (meets(m_boxes[size_t(*it)].rect, area))
                found.push_back(*it);
        }
    }
    return found;
}

std::vector<int> KPPertLayout::linksIn(const KPRect &area) const
{
    std::vector<int> found;
    // Every link is tested; a diagonal's bounding rectangle may meet an area the line itself
    // misses.
    for (int i = 0; i < int(m_links.size()); ++i) {
        const KPPertLink &l = m_links[size_t(i)];
        const KPRect bounds{std::min(l.from.x, l.to.x), std::min(l.from.y, l.to.y),
                            std::abs(l.to.x - l.from.x), std::abs(l.to.y - l.from.y)};
        if (meets(bounds, area))
            found.push_back(i);
    }
    return found;
}
