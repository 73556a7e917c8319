#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class KPCalendar;
class KPFileCommands;
class KPProject;
class KPRessourcesTree;
class Preferences;

// File > Import and File > Export: the other programs' files read into new
// projects, and the project shown written for them. Panels and alerts go
// through the file commands' hooks.
class KPExchangeCommands : public QObject
{
    Q_OBJECT

public:
    enum class Import
    {
        Mspdi,
        Mpx,
        LegacyKpm,
        LegacyHpf
    };
    enum class Export
    {
        IcalAllTasks,
        IcalRessource,
        Text,
        OwnXml,
        Mspdi,
        Ressources
    };

    // All must outlive it.
    KPExchangeCommands(KPFileCommands *files, Preferences *prefs, KPRessourcesTree *library,
                       QObject *parent = nullptr);

    void setCalendar(const KPCalendar *calendar) { m_calendar = calendar; }
    void setProject(KPProject *project) { m_project = project; }
    // The resource row selected in the outline; none, or a group: empty.
    std::function<QString()> selectedRessourceName;

    // The desktop's Desktop and Documents folders (the home folder when
    // there is none).
    static QString desktopFolder();
    static QString documentsFolder();

public Q_SLOTS:
    void importFile(Import kind);
    void exportFile(Export kind);
    // The selected task to the desktop calendar.
    void exportTaskToCalendar();

Q_SIGNALS:
    // A project imported from another program; the Gantt chart without
    // resources is asked for after a Microsoft Project XML import.
    void projectImported(KPProject *project, bool showTasksView);

private:
    void importLegacy(const QString &path);
    void reportImportFailure(const QString &path, const QString &reason);
    void reportExportFailure(const QString &reason);

    KPFileCommands *m_files = nullptr;
    Preferences *m_prefs = nullptr;
    KPRessourcesTree *m_library = nullptr;
    const KPCalendar *m_calendar = nullptr;
    QPointer<KPProject> m_project;
};
