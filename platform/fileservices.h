#pragma once

#include "platform/kpresult.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The file system services the application needs: atomic writes, the
// per-user private work folder and the user's folders. The folders come from
// QStandardPaths, so tests redirect them with HOME / XDG_CONFIG_HOME /
// TMPDIR or QStandardPaths' test mode.
namespace FileServices {

// Writes the whole file or nothing: the data goes to a temporary file beside
// the target, which replaces the target only when everything was written.
// Missing parent folders are created.
KPResult<void> writeFileAtomically(const QString &path, const QByteArray &data);

// The user's folders, without a trailing slash.
QString homeFolder();
QString documentsFolder();
// Where preferences and the resources library live.
QString configFolder();

// "~/Library/Preferences/X" is the config folder's X; any other "~/..." is
// below the home folder; other paths are returned unchanged.
QString expandPath(const QString &path);

// A folder only this user can enter: "<temp>/keplan-<uid>", made with mode
// 0700. An existing entry is accepted only when it is a real folder (not a
// symbolic link) owned by this user; looser permissions are tightened.
// A failure says why when no such folder can be had.
KPResult<QString> privateTemporaryFolder();

// Renames a file that could not be read to "<path>.unreadable-<date>" so that
// nothing overwrites it; falls back to a copy when renaming is refused.
// Returns the new name, or nullopt when the file could be kept neither way.
std::optional<QString> moveAside(const QString &path);

} // namespace FileServices
