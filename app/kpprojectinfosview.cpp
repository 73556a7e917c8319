/*
 * Paints a summary panel for the opened project. It shows the project's name, in italics while the
 * project must be saved, and the counts of resources, free resources, tasks, processes, daily
 * events, dependencies and milestones, plus a document image when files are attached. In
 * resource-load mode it shows instead the numbers of open projects and busy resources given to
 * setLoadInfos. Every setter and the project's two change signals trigger a repaint, and each
 * paint recomputes the counts from the project.
 */
#include "app/kpprojectinfosview.h"

#include "app/kpartwork.h"
#include "model/kpproject.h"
#include "model/kpressourcewalk.h"

#include <QPainter>
#include <QSet>

#include <algorithm>

namespace {

// The resources (not groups) of a tree, each counted once; `seen` gets
// every record met.
int countRessources(const KPRessourceList &list, QSet<const KPRessourceRecord *> &seen)
{
    // A record met again is skipped together with its members, so a resource reached under two
    // groups counts once. Only records without childs are counted; groups are not.
    int count = 0;
    KPRessourceWalk::walk(list, [&](const auto &visit) {
        if (seen.contains(visit.record.get()))
            return KPRessourceWalk::Step::SkipMembers;
        seen.insert(visit.record.get());
        if (!visit.record->childs())
            ++count;
        return KPRessourceWalk::Step::Continue;
    });
    return count;
}

// Places a text by the lower-left corner of its line box, y measured from
// the bottom of the view (y grows upwards).
void drawAt(QPainter &p, const QString &text, qreal x, qreal yUp, qreal height)
{
    // The baseline sits one descent above the box's bottom, in Qt's top-down coordinates. Example:
    // height 100, yUp 20 and descent 3 give a baseline at y 77.
    const QFontMetricsF fm(p.font());
    p.drawText(QPointF(x, height - yUp - fm.descent()), text);
}

QFont systemFont(int pixelSize, bool bold)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

KPProjectInfosView::KPProjectInfosView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("projectInfosView"));
}

void KPProjectInfosView::setProject(KPProject *project)
{
    // The previous project's connections are cut, so its changes no longer repaint this view.
    if (m_openedProject)
        disconnect(m_openedProject, nullptr, this, nullptr);
    m_openedProject = project;
    if (project) {
        connect(project, &KPProject::projectModified, this, qOverload<>(&QWidget::update));
        connect(project, &KPProject::modifiedStateChanged, this, qOverload<>(&QWidget::update));
    }
    update();
}

void KPProjectInfosView::setViewModeSelected(DrawingMode mode)
{
    m_viewModeSelected = mode;
    update();
}

void KPProjectInfosView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void KPProjectInfosView::setLoadInfos(int openProjects, int busyRessources)
{
    m_openProjects = openProjects;
    m_busyRessources = busyRessources;
    update();
}

KPProjectInfosView::Counts KPProjectInfosView::countsFor(const KPProject &project)
{
    // Nobody is subtracted when the walk met it, and it never enters the used set. Free resources
    // are therefore the counted resources minus the distinct records assigned to any task.
    // Example: 5 resources besides nobody, with tasks using 2 of them and nobody, give 5 resources
    // and 3 free.
    Counts c;
    QSet<const KPRessourceRecord *> seen;
    c.ressources = countRessources(project.ressources().ressourcesTree(), seen);
    const KPRessourceRecordPtr nobody = project.nobody();
    if (nobody && seen.contains(nobody.get()))
        --c.ressources;
    QSet<const KPRessourceRecord *> used;
    for (const KPTaskPtr &task : project.projectTasks()) {
        if (!task)
            continue;
        switch (task->type()) {
        case KPTask::TaskType:
            ++c.tasks;
            break;
        case KPTask::ProcessType:
            ++c.processes;
            break;
        case KPTask::MilestoneType:
            ++c.milestones;
            break;
        default:
            break;
        }
        for (const KPRessourceRecordPtr &record : task->taskRessources()) {
            // The nobody row is not a resource: it is neither counted
            // above nor used here.
            if (record && record != nobody)
                used.insert(record.get());
        }
    }
    c.freeRessources = c.ressources - int(used.size());
    c.dailyEvents = int(project.projectAlerts().size());
    c.dependencies = int(project.projectDependencies().size());
    return c;
}

void KPProjectInfosView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), m_background);
    p.setPen(QColor(0, 0, 0, 40));
    // The bottom separator line is drawn even when no project is set.
    p.drawLine(0, height() - 1, width(), height() - 1);
    if (!m_openedProject)
        return;
    // Always laid out on the whole view, whatever part is being redrawn.
    const qreal W = width();
    const qreal H = height();
    p.setPen(Qt::black);

    // Passing H minus an offset as yUp puts the text box's bottom that many pixels below the top
    // edge. The title therefore sits 20 pixels down, whatever the view's height.
    if (m_viewModeSelected == DrawingMode::RessourceLoad) {
        p.setFont(systemFont(12, true));
        const QString title = tr("Resources conflicts");
        drawAt(p, title, (W - QFontMetricsF(p.font()).horizontalAdvance(title)) / 2, H - 20, H);
        p.setFont(systemFont(10, false));
        drawAt(p,
               QStringLiteral("%1 %2")
                   .arg(m_openProjects)
                   .arg(m_openProjects < 2 ? tr("project opened") : tr("projects opened")),
               10, H - 57, H);
        drawAt(p,
               QStringLiteral("%1 %2")
                   .arg(m_busyRessources)
                   .arg(m_busyRessources < 2 ? tr("resource used") : tr("resources used")),
               10, H - 72, H);
        return;
    }

    QFont nameFont = systemFont(12, true);
    nameFont.setItalic(m_openedProject->mustBeSaved());
    p.setFont(nameFont);
    const QString name = m_openedProject->projectName();
    // The name is elided to leave 12 pixels on each side, then centred on its elided width.
    const QString shown = QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, W - 24);
    drawAt(p, shown, (W - QFontMetricsF(nameFont).horizontalAdvance(shown)) / 2, H - 20, H);

    const Counts c = countsFor(*m_openedProject);
    const std::pair<QString, int> lines[] = {
        {tr("Resources :"), c.ressources},
        {tr("Free Resources :"), c.freeRessources},
        {tr("Tasks :"), c.tasks},
        {tr("Processes :"), c.processes},
        {tr("Daily events :"), c.dailyEvents},
        {tr("Dependencies :"), c.dependencies},
        {tr("Milestones :"), c.milestones},
    };
    const QFont labelFont = systemFont(10, false);
    const QFont valueFont = systemFont(10, true);
    // The rows step down by 15 pixels from 42. Each label ends 10 pixels before the value column,
    // which starts 45 pixels from the right edge.
    qreal y = H - 42;
    for (const auto &[label, value] : lines) {
        p.setFont(labelFont);
        p.setPen(QColor(40, 40, 40));
        drawAt(p, label, W - 45 - 10 - QFontMetricsF(labelFont).horizontalAdvance(label), y, H);
        p.setFont(valueFont);
        p.setPen(Qt::black);
        // A negative count is shown as 0.
        drawAt(p, QString::number(std::max(0, value)), W - 45, y, H);
        y -= 15;
    }

    const qsizetype files = m_openedProject->projectAttachedFiles().size();
    if (files > 0) {
        // One image stands for a single file and another for several; either is drawn near the
        // top-right corner.
        const QImage doc = KPArtwork::documentImage(files > 1);
        p.drawImage(QRectF(W - 20, 2, 14, 18), doc);
    }
}
