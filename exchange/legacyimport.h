#pragma once

#include "exchange/importcontext.h"
#include "exchange/legacyarchive.h"
#include "model/kpproject.h"
#include "platform/kpresult.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// Converts the previous generation's files ("kpm", "hpf") into projects:
// one project per old project, each written as a project file beside the
// old file.
class importclass
{
    Q_DECLARE_TR_FUNCTIONS(importclass)

public:
    explicit importclass(const KPImportContext &context = {});

    struct Converted
    {
        std::unique_ptr<KPProject> project;
        QString path;         // where it was written; empty until written
        QStringList warnings; // for the user (a protection that was lost...)
    };
    struct Result
    {
        std::vector<Converted> projects;
        QString error; // why nothing was converted, or what could not be written

        bool ok() const { return error.isEmpty(); }
    };

    // import: every project of the file at `path`, each written beside it
    // ("<folder>/<project name>.kpp", never over an existing file). Stops at
    // the first project that cannot be written; those written are listed.
    Result import(const QString &path);
    // The conversion alone, nothing written; `legacyPath` becomes each
    // project's save name, as the old importer gave it.
    Result convert(const QByteArray &data, const QString &legacyPath);

    // convertTask: a new task from an old one, in `project` (whose root list
    // holds the converted resources) with the file's resources R.
    KPTaskPtr convertTask(const QVTask &legacy, KPProject &project,
                          const QHash<qint64, QVResource> &resources) const;
    // convertRessource: a new resource record, or none for a resource that
    // has no name or is the old nobody row.
    KPRessourceRecordPtr convertRessource(const QVResource &legacy, KPProject &project) const;
    // save:andProjectName: writes the project beside the old file and
    // returns the new path, or why it could not be written.
    KPResult<QString> save(const QString &legacyPath, const KPProject &project) const;

    // A project name as a file name: no "/" or control characters, no
    // leading dots, dashes or blanks, never empty, short enough for any file system.
    static QString safeFileName(const QString &projectName);
    // "<folder>/<name>.kpp", or "<name> 2.kpp", "<name> 3.kpp"... when taken.
    static QString freePath(const QString &folder, const QString &name);

    // Warnings and links skipped while converting, for tests and the log.
    int skippedLinks() const { return m_skippedLinks; }

private:
    std::unique_ptr<KPProject> convertProject(const QVProject &legacy,
                                              const KPLegacyArchive &archive,
                                              const QString &legacyPath, QStringList &warnings);

    KPImportContext m_context;
    KPWorkingDays m_days;
    int m_skippedLinks = 0;
};
