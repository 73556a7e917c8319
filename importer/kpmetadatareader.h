#pragma once

#include "platform/calendardate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

// The importer's reduced reading of a project file: the few fields of the
// project record that the desktop-search index receives. Of a keyed file
// only the keys listed below are decoded; tasks, links, alerts, documents
// and attributes are never touched, so damage there does not matter.
struct KPProjectMetadata
{
    QString saveName;
    QString projectName;
    QString projectComment;
    CalendarDate projectBeginDate;
    CalendarDate projectEndDate;
    QString projectPassword;
    QString currencySymbol;   // empty when the file has none
    double projectCost = 0.0; // 0 when the file has none
    // The names of the resources of the tree, groups left out, depth-first.
    QStringList resourceNames;
};

namespace KPMetadataReader {

// The keys of the project record the importer decodes.
QStringList decodedKeys();

// The project's fields, from a keyed file or, failing that, an old unkeyed
// one; nullopt when the data holds no project.
std::optional<KPProjectMetadata> read(const QByteArray &data);
std::optional<KPProjectMetadata> readFile(const QString &path);

// The attribute names of the index's schema.
inline constexpr char kProjectName[] = "com_corvane_keplanproject_kpp_projectname";
inline constexpr char kStartDate[] = "com_corvane_keplanproject_kpp_startdate";
inline constexpr char kEndDate[] = "com_corvane_keplanproject_kpp_enddate";
inline constexpr char kProjectCost[] = "com_corvane_keplanproject_kpp_projectcost";
inline constexpr char kProjectComments[] = "com_corvane_keplanproject_kpp_projectcomments";
inline constexpr char kProjectResources[] = "com_corvane_keplanproject_kpp_projectresources";
inline constexpr char kProtected[] = "com_corvane_keplanproject_kpp_protected";

// "%@ %d": the symbol, a blank, the cost truncated to a whole number (64-bit).
QString costText(const QString &currencySymbol, double cost);

// The attributes of a project in the order they are handed over: only the
// protection flag for a project with a password; dates only when the
// project has them.
using Value = std::variant<QString, CalendarDate, bool, QStringList>;
QList<std::pair<const char *, Value>> attributes(const KPProjectMetadata &project);

} // namespace KPMetadataReader
