#pragma once

#include "model/kpprojectservices.h"
#include "platform/archivevalue.h"
#include "platform/kpworkingdays.h"

#include <QStringList>

#include <memory>
#include <optional>

class KPProject;
class Preferences;

// A project graph to and from the archivers' object model. The keyed form is
// what project files and undo snapshots hold; the sequential form is the one
// of older files, read only.
namespace KPProjectArchiving {

// Class names and keys of the stored graph.
inline constexpr char16_t kProjectClass[] = u"KPProject";
inline constexpr char16_t kTaskClass[] = u"KPTask";
inline constexpr char16_t kDependencyClass[] = u"KPDependency";
inline constexpr char16_t kAlertClass[] = u"KPAlert";
inline constexpr char16_t kRectClass[] = u"NSRectObject";

// The keyed form of a project: a KPProject object whose fields follow the
// stored order. Links whose tasks are not in the task list are left out, so
// that everything written can be read back.
ArchiveValue encode(const KPProject &project);

struct DecodeOptions
{
    // Given to the project read.
    KPProjectServices services = KPProjectServices::defaults();
    // "default links Style" for links stored without a style; none: 0.
    const Preferences *preferences = nullptr;
    // Working days for task dates that must be derived; none: Monday to
    // Friday without closed days.
    std::optional<KPWorkingDays> workingDays;
};

struct DecodeResult
{
    std::unique_ptr<KPProject> project; // null when the graph is not a sound project
    QString error;                      // why, when there is no project
    // The benign gaps that were repaired, one sentence each (for the log).
    QStringList repairs;
};

// A KPProject object of either form. A graph whose structure is broken
// (another root class, objects of the wrong kind, links to tasks that are not
// in the task list) gives no project; benign gaps are repaired and listed.
// The project read is unmodified, with `current` at -1.
DecodeResult decodeKeyed(const ArchiveValue &root, const DecodeOptions &options = {});
DecodeResult decodeUnkeyed(const ArchiveValue &root, const DecodeOptions &options = {});

// Limits of the repairs: resource images larger than this are dropped (and
// rebuilt from "iconFile" when the services have icons).
inline constexpr qsizetype kMaxIconBytes = 512 * 1024;
inline constexpr int kMaxIconSide = 1024;

} // namespace KPProjectArchiving
