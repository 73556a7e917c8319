#pragma once

#include "app/inspector/kpinspectorpage.h"
#include "model/kpalert.h"
#include "model/kpressourcerecord.h"

class KPAttachedFilesList;
class KPColorWell;
class KPDateField;
class QCheckBox;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The project inspector: name, dates, colour, cost, password, sharing,
// comment, attached files, alerts and the library resources with ticks.
class KPProjectPage : public KPInspectorPage
{
    Q_OBJECT

public:
    explicit KPProjectPage(const KPInspectorContext &context, QWidget *parent = nullptr);

    QString title() const override { return tr("Project Inspector"); }

    void showProject(KPProject *project);
    KPDateField *beginDateField() const { return m_begin; }
    KPDateField *endDateField() const { return m_end; }

    bool validateProject();
    void cancelProject() { refill(); }
    // The use-password box changed.
    void mayEnablePassword();
    // Project > "Password…": ticks the box and asks.
    void askPassword();
    // Stores the comment field (its editing ended); the field keeps it.
    void editProjectComment();
    // Ticks or unticks a library record (a group: all its members).
    void setLibraryTick(const KPRessourceRecordPtr &record, bool on);
    // The alerts list again, nothing selected.
    void reloadAlerts();
    void deselectAlerts();
    // The alert selected in the alerts list; none when none.
    KPAlertPtr selectedAlert() const;
    // The library ticks from the project, and the outline with them.
    void reloadLibrary();

Q_SIGNALS:
    // The project's fields were written: ruler, rows, global project.
    void projectValidated(KPProject *project);
    void alertChosen(const KPAlertPtr &alert);
    // The alerts list's add and remove buttons, and a double-click in it.
    void addAlertRequested();
    void removeAlertRequested(const KPAlertPtr &alert);
    void alertDetailRequested(const KPAlertPtr &alert);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill();
    void fillLibraryItems(QTreeWidgetItem *parent, const KPRessourceList &records);
    void updateLibraryCheckStates();
    void libraryItemChanged(QTreeWidgetItem *item);

    QLineEdit *m_name = nullptr;
    KPDateField *m_begin = nullptr;
    KPDateField *m_end = nullptr;
    KPColorWell *m_color = nullptr;
    QLineEdit *m_cost = nullptr;
    QCheckBox *m_usePassword = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_shared = nullptr;
    QCheckBox *m_web = nullptr;
    QCheckBox *m_dotMac = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    KPAttachedFilesList *m_files = nullptr;
    QTreeWidget *m_alerts = nullptr;
    QTreeWidget *m_library = nullptr;
    // The records behind the outline's items (their data is the index).
    KPRessourceList m_libraryRecords;
    bool m_fillingLibrary = false;
};
