/*
 * A side panel that holds one page per kind of selected item inside a scroll area, with only one
 * page visible at a time. refreshItemController reads the project's selection and the selected
 * resource row, picks a page and the item it shows, fills that page, and then calls showPage,
 * which swaps visibility and emits titleChanged. m_current and m_shownItem record what is shown,
 * so a refresh for the same item is skipped while the user is typing there. setProject clears the
 * selection state, and the background takes the project's colour.
 */
#include "app/inspector/kpinspector.h"

#include "app/calendars/kpdatefield.h"
#include "app/calendars/kpdatepickers.h"
#include "app/inspector/kpalertpage.h"
#include "app/inspector/kpmilestonepage.h"
#include "app/inspector/kpprocesspage.h"
#include "app/inspector/kpprojectpage.h"
#include "app/inspector/kpressourceinfosview.h"
#include "app/inspector/kpressourcepage.h"
#include "app/inspector/kptaskpage.h"
#include "app/sheets/kpcolorwell.h"
#include "model/kpproject.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

KPInspector::KPInspector(const KPInspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("inspector"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("inspectorScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll);

    // Only the shown page is visible, so the content is as high as it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("inspectorContent"));
    auto *pages = new QVBoxLayout(content);
    pages->setContentsMargins(0, 0, 0, 0);
    m_emptyPage = new QWidget;
    m_emptyPage->setObjectName(QStringLiteral("nullView"));
    m_projectPage = new KPProjectPage(m_context);
    m_projectPage->setObjectName(QStringLiteral("projectsView"));
    m_taskPage = new KPTaskPage(m_context);
    m_taskPage->setObjectName(QStringLiteral("taskView"));
    m_processPage = new KPProcessPage(m_context);
    m_processPage->setObjectName(QStringLiteral("processView"));
    m_milestonePage = new KPMilestonePage(m_context);
    m_milestonePage->setObjectName(QStringLiteral("milestoneInspectorView"));
    m_ressourcePage = new KPRessourcePage(m_context);
    m_ressourcePage->setObjectName(QStringLiteral("ressourceView"));
    m_alertPage = new KPAlertPage(m_context);
    m_alertPage->setObjectName(QStringLiteral("alertView"));
    // All pages sit hidden in one layout; the final stretch keeps the visible page at the top.
    for (QWidget *page :
         {m_emptyPage, static_cast<QWidget *>(m_projectPage), static_cast<QWidget *>(m_taskPage),
          static_cast<QWidget *>(m_processPage), static_cast<QWidget *>(m_milestonePage),
          static_cast<QWidget *>(m_ressourcePage), static_cast<QWidget *>(m_alertPage)}) {
        page->hide();
        pages->addWidget(page);
    }
    pages->addStretch(1);
    m_scroll->setWidget(content);
    // Neither the viewport nor the content fills its background, so the window colour set by
    // applyBackground shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    m_emptyPage->show();

    // Validating the project may change its colour, so the background is reapplied before the
    // signal is forwarded.
    connect(m_projectPage, &KPProjectPage::projectValidated, this, [this](KPProject *project) {
        applyBackground();
        Q_EMIT projectValidated(project);
    });
    connect(m_projectPage, &KPProjectPage::alertChosen, this, &KPInspector::loadAlert);
    // After an alert is written, the project page reloads its alerts list so that the list shows
    // the new values.
    connect(m_alertPage, &KPAlertPage::alertDayRequested, this, [this](const CalendarDate &day) {
        m_projectPage->reloadAlerts();
        Q_EMIT alertDayRequested(day);
    });

    setAutoFillBackground(true);
    applyBackground();
}

KPInspector::~KPInspector() = default;

// resetDetail runs first, while m_current still names the old page. m_shownItem is cleared so that
// the refresh cannot skip as if the item were the same.
void KPInspector::setProject(KPProject *project, bool readOnly)
{
    resetDetail();
    m_project = project;
    m_readOnly = readOnly;
    m_selectedRow.reset();
    m_shownItem = nullptr;
    applyBackground();
    refreshItemController();
}

void KPInspector::setSelectedRow(const KPRessourceRecordPtr &record)
{
    m_selectedRow = record;
}

void KPInspector::setActionStyles(const QVariantList &actionStyles)
{
    m_taskPage->setStyleItems(taskStyleItems(actionStyles));
}

// A null picker set is ignored; otherwise each of the six date fields is attached.
void KPInspector::setDatePickers(KPDatePickers *pickers)
{
    if (!pickers)
        return;
    for (KPDateField *field : dateFields())
        pickers->attach(field);
}

QList<KPDateField *> KPInspector::dateFields() const
{
    return {m_projectPage->beginDateField(), m_projectPage->endDateField(),
            m_taskPage->beginDateField(),    m_processPage->beginDateField(),
            m_milestonePage->dateField(),    m_alertPage->dateField()};
}

// Empty and any unlisted value give nullptr; the callers fall back to m_emptyPage.
KPInspectorPage *KPInspector::pageWidget(Page page) const
{
    switch (page) {
    case Page::Project:
        return m_projectPage;
    case Page::Task:
        return m_taskPage;
    case Page::Process:
        return m_processPage;
    case Page::Milestone:
        return m_milestonePage;
    case Page::Ressource:
        return m_ressourcePage;
    case Page::Alert:
        return m_alertPage;
    case Page::Empty:
        break;
    }
    return nullptr;
}

QString KPInspector::title() const
{
    if (const KPInspectorPage *page = pageWidget(m_current))
        return page->title();
    return tr("Description");
}

// The enabled state is set on every call, so a read-only change applies even to the same page;
// visibility changes only for a different widget, and the title signal only for a different page
// value.
void KPInspector::showPage(Page page)
{
    QWidget *shown = pageWidget(m_current);
    if (!shown)
        shown = m_emptyPage;
    QWidget *next = pageWidget(page);
    if (!next)
        next = m_emptyPage;
    next->setEnabled(!m_readOnly);
    if (shown != next) {
        shown->hide();
        next->show();
    }
    const bool changed = m_current != page;
    m_current = page;
    if (changed)
        Q_EMIT titleChanged(title());
}

// True only when the focus is inside the current page and is a line edit or plain text edit with
// unsaved edits; any other focused widget counts as not typing.
bool KPInspector::typingInCurrentPage() const
{
    const QWidget *page = pageWidget(m_current);
    QWidget *focus = QApplication::focusWidget();
    if (!page || !focus || !page->isAncestorOf(focus))
        return false;
    if (const auto *edit = qobject_cast<QLineEdit *>(focus))
        return edit->isModified();
    if (const auto *text = qobject_cast<QPlainTextEdit *>(focus))
        return text->document()->isModified();
    return false;
}

// Precedence: a selected task, then a selected dependency, then the selected resource row, then an
// alert already shown. For example, two selected tasks outside tasks-only mode give the empty
// page.
void KPInspector::refreshItemController()
{
    KPProject *project = m_project;
    if (!project) {
        m_ressourcePage->infosView()->setRessourceInfos(std::nullopt);
        m_shownItem = nullptr;
        showPage(Page::Empty);
        return;
    }
    // The item the selection asks for, and its page.
    Page page = Page::Project;
    const void *item = project;
    KPTaskPtr task;
    const KPSelectedObject selected = project->selectedObject();
    if (const KPTaskPtr *t = std::get_if<KPTaskPtr>(&selected)) {
        task = *t;
        int selectedCount = 0;
        for (const KPTaskPtr &each : project->projectTasks())
            selectedCount += each->isSelected() ? 1 : 0;
        if (selectedCount > 1 && !m_tasksOnly)
            page = Page::Empty;
        else if (task->type() == KPTask::ProcessType)
            page = Page::Process;
        else if (task->type() == KPTask::MilestoneType)
            page = Page::Milestone;
        else
            page = Page::Task;
        item = task.get();
    } else if (std::holds_alternative<KPDependencyPtr>(selected)) {
        page = Page::Empty;
    } else if (m_selectedRow) {
        // Group rows and the nobody row show the empty page.
        const bool nobody = m_selectedRow == project->nobody();
        page = m_selectedRow->isGroup() || nobody ? Page::Empty : Page::Ressource;
        item = m_selectedRow.get();
    } else if (m_current == Page::Alert && m_alertPage->alert()) {
        // An alert chosen in the list stays until the selection moves.
        page = Page::Alert;
        item = m_alertPage->alert().get();
    }
    // The empty page never records an item, so Empty followed by Empty counts as the same item.
    if (page == Page::Empty)
        item = nullptr;

    // Skipped so that refilling does not overwrite unsaved typing on the same item.
    if (page == m_current && item == m_shownItem && typingInCurrentPage())
        return;
    // The load figures are the shown resource's only.
    m_ressourcePage->infosView()->setRessourceInfos(std::nullopt);
    m_shownItem = item;
    switch (page) {
    case Page::Project:
        m_projectPage->showProject(project);
        break;
    case Page::Task:
        m_taskPage->showTask(project, task);
        break;
    case Page::Process:
        m_processPage->showProcess(project, task);
        break;
    case Page::Milestone:
        m_milestonePage->showMilestone(project, task);
        break;
    case Page::Ressource:
        m_ressourcePage->showRessource(project, m_selectedRow);
        break;
    case Page::Alert:
        m_alertPage->loadAlert(project, m_alertPage->alert());
        break;
    case Page::Empty:
        break;
    }
    showPage(page);
}

// Called from the project page's alert list; ignored without a project or an alert. Recording the
// alert as shown keeps it there on the next refresh.
void KPInspector::loadAlert(const KPAlertPtr &alert)
{
    if (!m_project || !alert)
        return;
    m_alertPage->loadAlert(m_project, alert);
    m_shownItem = alert.get();
    showPage(Page::Alert);
    Q_EMIT alertDayRequested(alert->alertStartHour());
}

// Forgets the alert and the list selection; the alert page is left because it has nothing left to
// show.
void KPInspector::resetDetail()
{
    m_alertPage->resetDetail();
    m_projectPage->deselectAlerts();
    if (m_current == Page::Alert)
        showPage(Page::Empty);
}

// Does nothing when read-only; otherwise fills the project page from the project before asking for
// the password.
void KPInspector::askProjectPassword()
{
    if (!m_project || m_readOnly)
        return;
    m_projectPage->showProject(m_project);
    m_projectPage->askPassword();
}

// Mid grey when there is no project or the project has no colour.
QColor KPInspector::backgroundColor() const
{
    if (m_project && m_project->projectColor())
        return KPColorWell::toQColor(*m_project->projectColor());
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}

// The Window role is what the widget paints, because autoFillBackground is set in the constructor.
void KPInspector::applyBackground()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backgroundColor());
    setPalette(palette);
}
