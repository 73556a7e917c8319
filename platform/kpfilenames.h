#pragma once

#include <QString>

namespace KPFileNames {

// path with ".<extension>" appended, unless it already ends with it in any
// case ("plan.KPP" stays, "plan" becomes "plan.kpp").
QString withExtension(const QString &path, const QString &extension);

} // namespace KPFileNames
