/*
 * Builds the project pane: a titled list of open projects above a titled list of shared projects
 * in a vertical splitter, with an optional calendar added below it. reloadData makes one row per
 * project and subscribes to each project's change signals, so updateRow redraws that row's text,
 * swatch, tooltip and italics. m_reloading is set while rows are rebuilt or selected from code,
 * which keeps projectSelected for selections the user makes.
 */
#include "app/kpprojectlist.h"

#include "app/kpbrushheaderview.h"
#include "model/kpproject.h"

#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Draws a 14-point rounded square filled with the project colour, or white when the project has
// none. The colour's alpha is ignored and the fill is always opaque.
QIcon swatch(const std::optional<KPColor> &colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = colour ? QColor::fromRgbF(float(colour->red), float(colour->green),
                                                  float(colour->blue), 1.0f)
                               : QColor(Qt::white);
    p.setPen(QColor(0x2d, 0x3e, 0x50));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 1.5, 11, 11), 3, 3);
    return QIcon(pixmap);
}

// Stacks a header over a body with no margins or gaps. The body gets stretch 1, so all extra
// height goes to it.
QWidget *titled(KPBrushHeaderView *header, QWidget *body)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(body, 1);
    return box;
}

} // namespace

KPProjectList::KPProjectList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("projectListPane"));
    m_recentProjects = new QListWidget;
    m_recentProjects->setObjectName(QStringLiteral("recentProjects"));
    m_recentProjects->setSelectionMode(QAbstractItemView::SingleSelection);
    m_recentProjects->setFrameShape(QFrame::NoFrame);
    m_recentProjects->setIconSize(QSize(14, 14));
    m_remoteProjects = new QListWidget;
    m_remoteProjects->setObjectName(QStringLiteral("remoteProjects"));
    m_remoteProjects->setFrameShape(QFrame::NoFrame);

    m_projectsHeader = new KPBrushHeaderView(tr("Projects List"));
    m_sharedHeader = new KPBrushHeaderView(tr("Shared Projects"));

    m_splitter = new QSplitter(Qt::Vertical, this);
    // Dragging the divider can never shrink either part to nothing.
    m_splitter->setChildrenCollapsible(false);
    QWidget *top = titled(m_projectsHeader, m_recentProjects);
    top->setMinimumHeight(kMinListHeight);
    top->setMaximumHeight(kMaxListHeight);
    m_splitter->addWidget(top);
    m_splitter->addWidget(titled(m_sharedHeader, m_remoteProjects));
    // The top part is held between kMinListHeight and kMaxListHeight and gets no stretch, so the
    // shared list takes up any resize. It starts at 300 - 80 = 220 points, over 200 for the shared
    // list.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kMaxListHeight - 80, 200});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    setFixedWidth(kWidth);

    // currentRowChanged also fires on clear() with row -1 and when code selects a row. The guard
    // stops both from being reported as the user's choice.
    connect(m_recentProjects, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_reloading && row >= 0)
            Q_EMIT projectSelected(row);
    });
}

void KPProjectList::setNavigationCalendar(QWidget *calendar)
{
    // The calendar joins the pane's own layout, below the splitter. The cast relies on the
    // constructor having installed a QVBoxLayout.
    if (calendar)
        static_cast<QVBoxLayout *>(layout())->addWidget(calendar, 0, Qt::AlignHCenter);
}

void KPProjectList::reloadData(const QList<KPProject *> &projects)
{
    // The row is read before clear() resets it. It is restored by number, not by project, so after
    // a reorder the same row may show another project.
    const int selected = selectedRow();
    m_reloading = true;
    // Old projects are disconnected first so they stop redrawing rows. QPointer entries for
    // projects already deleted read null and are skipped.
    for (const QPointer<KPProject> &project : std::as_const(m_projects)) {
        if (project)
            disconnect(project, nullptr, this, nullptr);
    }
    m_projects.clear();
    m_recentProjects->clear();
    for (KPProject *project : projects) {
        m_projects.append(project);
        // updateRow needs both the m_projects entry and the list item, so both are added before it
        // is called.
        const int row = int(m_projects.size()) - 1;
        m_recentProjects->addItem(QString());
        updateRow(row);
        if (project) {
            connect(project, &KPProject::modifiedStateChanged, this,
                    [this, project] { updateRow(int(m_projects.indexOf(project))); });
            connect(project, &KPProject::projectModified, this,
                    [this, project] { updateRow(int(m_projects.indexOf(project))); });
        }
    }
    if (selected >= 0 && selected < m_recentProjects->count())
        m_recentProjects->setCurrentRow(selected);
    m_reloading = false;
}

void KPProjectList::updateRow(int row)
{
    QListWidgetItem *item = m_recentProjects->item(row);
    if (!item || row >= m_projects.size())
        return;
    KPProject *project = m_projects.at(row);
    // Also covers a project deleted since the last reload, whose QPointer now reads null.
    if (!project)
        return;
    // A modified project is marked, as it will ask to be saved.
    const QString name = project->projectName();
    // For example, "Plan" becomes "Plan •" while the project must be saved.
    item->setText(project->mustBeSaved() ? name + QStringLiteral(" \u2022") : name);
    item->setIcon(swatch(project->projectColor()));
    // The tooltip shows the save name when there is one, otherwise the project name.
    item->setToolTip(project->saveName().isEmpty() ? name : project->saveName());
    QFont font = item->font();
    font.setItalic(project->isLocked());
    item->setFont(font);
}

int KPProjectList::selectedRow() const
{
    return m_recentProjects->currentRow();
}

void KPProjectList::selectRow(int row)
{
    // Muted so a selection made by the controller is not sent back to it as projectSelected.
    m_reloading = true;
    m_recentProjects->setCurrentRow(row);
    m_reloading = false;
}

int KPProjectList::rowCount() const
{
    return m_recentProjects->count();
}
