/*
 * Keeps the report view in step with the current project. setProject, viewSwitched and
 * preferencesReloaded all lead to refreshReport, which rebuilds the column list from the
 * preferences and gives the view's model a freshly built report. m_shown records whether report
 * mode is on, so project changes rebuild only while the report is visible. m_modified holds the
 * one live connection to the current project. Export asks for a path through an overridable panel,
 * recomputes margins, writes text, and reports a failure through an overridable alert.
 */
#include "app/kpreportcontroller.h"

#include "model/kpproject.h"
#include "platform/fileservices.h"
#include "platform/kpcheck.h"
#include "platform/kpcurrencyformatter.h"
#include "platform/preferences.h"
#include "scheduling/kpcalendar.h"
#include "scheduling/kpfastcalendar.h"
#include "scheduling/kpmargins.h"
#include "scheduling/kpreport.h"
#include "views/kpreportmodel.h"
#include "views/kpreportview.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>

KPReportController::KPReportController(KPReportView *view, QAction *exportItem, QWidget *window,
                                       Preferences *prefs, KPCalendar *calendar, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_exportItem(exportItem)
    , m_window(window)
    , m_prefs(prefs)
    , m_calendar(calendar)
{
    if (m_exportItem) {
        // Export stays disabled until a project that is not the global one is set.
        m_exportItem->setEnabled(false);
        connect(m_exportItem, &QAction::triggered, this,
                &KPReportController::exportReportToTextFile);
    }
    // No column until the first report lays them out.
    if (m_view)
        m_view->reportModel()->setColumns({});
}

KPReportView *KPReportController::reportView() const
{
    return m_view;
}

void KPReportController::setProject(KPProject *project, bool global)
{
    // Drops the connection to the previous project, so only the current one triggers rebuilds.
    disconnect(m_modified);
    m_project = global ? nullptr : project;
    if (m_exportItem)
        m_exportItem->setEnabled(m_project != nullptr);
    if (m_project) {
        m_modified = connect(m_project, &KPProject::projectModified, this, [this] {
            if (m_shown)
                refreshReport();
        });
    }
    // With no project the model is cleared even while hidden, so an old report is not left behind.
    // Otherwise a hidden report waits until viewSwitched shows it.
    if (m_shown || !m_project)
        refreshReport();
}

void KPReportController::viewSwitched(View view)
{
    m_shown = view == View::Report;
    if (m_shown)
        refreshReport();
}

void KPReportController::preferencesReloaded()
{
    if (m_shown)
        refreshReport();
}

void KPReportController::updateColumns()
{
    // Keeps the user's column order. Keys switched off are removed, Name is always kept, and newly
    // enabled keys are appended in columnKeys order. Example: with columns [Name, A, B], A
    // switched off and C switched on, the result is [Name, B, C].
    KPReportModel *model = m_view->reportModel();
    QStringList columns = model->columns();
    const QStringList keys = KPReport::columnKeys();
    for (const QString &key : keys) {
        if (!m_prefs->boolForKey(key))
            columns.removeAll(key);
    }
    const QString name = QStringLiteral("Name");
    if (!columns.contains(name))
        columns.append(name);
    // A column switched on comes after those already there.
    for (const QString &key : keys) {
        if (m_prefs->boolForKey(key) && !columns.contains(key))
            columns.append(key);
    }
    model->setColumns(columns);
}

void KPReportController::refreshReport()
{
    // Without a view, preferences or calendar, nothing is rebuilt.
    KP_CHECK(m_view && m_prefs && m_calendar, return );
    KPReportModel *model = m_view->reportModel();
    if (!m_project) {
        model->setReport(nullptr);
        return;
    }
    updateColumns();
    const KPCurrencyFormatter formatter = KPReport::formatterFor(*m_prefs, *m_project);
    KPFastCalendar fast(*m_calendar);
    model->setReport(std::make_unique<KPReportLine>(
        KPReport::build(*m_project, fast, formatter,
                        m_prefs->stringForKey(QStringLiteral("user default date format")))));
    // The project line is expanded again after the model receives the new report.
    m_view->expandProjectLine();
}

QString KPReportController::askForPath() const
{
    // When savePanel is set, it replaces the dialog entirely.
    if (savePanel)
        return savePanel();
    QFileDialog panel(m_window, tr("Export to text file"),
                      FileServices::documentsFolder() + QLatin1Char('/'));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setNameFilter(tr("Text files (*.txt)"));
    panel.setDefaultSuffix(QStringLiteral("txt"));
    panel.setWindowModality(Qt::WindowModal);
    panel.selectFile(QString());
    // Cancelling, or accepting with no file chosen, returns an empty path, which the caller treats
    // as an abort.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return QString();
    return panel.selectedFiles().constFirst();
}

void KPReportController::exportReportToTextFile()
{
    if (!m_project || !m_calendar)
        return;
    QString path = askForPath();
    if (path.isEmpty())
        return;
    // The check ignores case: "plan" becomes "plan.txt", and "plan.TXT" is left as it is.
    if (!path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        path += QStringLiteral(".txt");
    // Export works from the project and calendar, not the displayed report, so it does not need
    // report mode to be shown.
    KPScheduling::calcMargins(*m_project, *m_calendar);
    const KPResult<void> written = KPReport::writeText(*m_project, path);
    if (written)
        return;
    const QString title = tr("Unable to export");
    // The error text from the write follows the fixed sentence after a space.
    const QString message = tr("The file could not be created.") + u' ' + written.error();
    // When failureAlert is set, it gets the title and message instead of the modal box.
    if (failureAlert) {
        failureAlert(title, message);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, m_window);
    box.addButton(tr("OK, too bad"), QMessageBox::AcceptRole);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}
