#pragma once

#include "app/inspector/kpinspectorcontext.h"
#include "app/inspector/kptaskstylemenu.h"
#include "model/kpalert.h"
#include "model/kpressourcerecord.h"

#include <QPointer>
#include <QWidget>

class CalendarDate;
class KPAlertPage;
class KPDateField;
class KPDatePickers;
class KPInspectorPage;
class KPMilestonePage;
class KPProcessPage;
class KPProject;
class KPProjectPage;
class KPRessourcePage;
class KPTaskPage;
class QScrollArea;

// The inspector box: chooses the page for what is selected (the project, a
// task, a process, a milestone, a resource row, an alert, or nothing) and
// fills it. Every source of selection comes through refreshItemController;
// pages refill on a change of selection or project and after their own
// validate or cancel, never under a field being typed in.
class KPInspector : public QWidget
{
    Q_OBJECT

public:
    enum class Page
    {
        Empty,
        Project,
        Task,
        Process,
        Milestone,
        Ressource,
        Alert
    };

    explicit KPInspector(const KPInspectorContext &context, QWidget *parent = nullptr);
    ~KPInspector() override;

    KPInspectorContext &context() { return m_context; }

    // The project shown (none: no project); a read-only one (the global
    // project) has every field disabled. Empties the alert page, deselects
    // the alerts, takes the project's colour and refreshes.
    void setProject(KPProject *project, bool readOnly = false);
    KPProject *project() const { return m_project; }
    // The record of the row selected in the resource rows pane; none when
    // no row (or a task row) is selected.
    void setSelectedRow(const KPRessourceRecordPtr &record);
    // The Gantt view without resources: several selected tasks still show one.
    void setTasksOnly(bool tasksOnly) { m_tasksOnly = tasksOnly; }
    // The task-style menu from "actions Styles".
    void setActionStyles(const QVariantList &actionStyles);
    // The pop-up calendar of the date fields (may be null).
    void setDatePickers(KPDatePickers *pickers);
    QList<KPDateField *> dateFields() const;

    void refreshItemController();
    // The alert page for an alert of the project (loadAlert:).
    void loadAlert(const KPAlertPtr &alert);
    void resetDetail();
    // The password sheet for the project shown (Project > "Password…").
    void askProjectPassword();

    Page currentPage() const { return m_current; }
    QString title() const;
    QColor backgroundColor() const;

    KPProjectPage *projectPage() const { return m_projectPage; }
    KPTaskPage *taskPage() const { return m_taskPage; }
    KPProcessPage *processPage() const { return m_processPage; }
    KPMilestonePage *milestonePage() const { return m_milestonePage; }
    KPRessourcePage *ressourcePage() const { return m_ressourcePage; }
    KPAlertPage *alertPage() const { return m_alertPage; }

Q_SIGNALS:
    // The header above the box.
    void titleChanged(const QString &title);
    // The project page wrote the project: ruler, rows and global project.
    void projectValidated(KPProject *project);
    // Show that day in the chart (an alert was chosen or written).
    void alertDayRequested(const CalendarDate &day);

private:
    void showPage(Page page);
    KPInspectorPage *pageWidget(Page page) const;
    void applyBackground();
    // A field of the shown page holds text the user is typing.
    bool typingInCurrentPage() const;

    KPInspectorContext m_context;
    QPointer<KPProject> m_project;
    bool m_readOnly = false;
    bool m_tasksOnly = false;
    KPRessourceRecordPtr m_selectedRow;
    Page m_current = Page::Empty;
    // What the shown page was filled from (a task, a record): refilling the
    // same thing again is skipped while its fields are being typed in.
    const void *m_shownItem = nullptr;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_emptyPage = nullptr;
    KPProjectPage *m_projectPage = nullptr;
    KPTaskPage *m_taskPage = nullptr;
    KPProcessPage *m_processPage = nullptr;
    KPMilestonePage *m_milestonePage = nullptr;
    KPRessourcePage *m_ressourcePage = nullptr;
    KPAlertPage *m_alertPage = nullptr;
};
