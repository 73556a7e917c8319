#pragma once

#include <QString>

// A local path as the user wrote it: a leading "~" or "~name" becomes that home
// folder, then ".", ".." and doubled separators are removed. Empty stays empty.
QString standardizedLocalPath(const QString &path);
