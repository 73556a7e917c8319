#pragma once

#include <QString>

class KPController;

// The inspector's pages on the sample project: inspector-*.png in `out`.
// Returns the number of pictures that could not be written.
int takeInspectorShots(KPController &controller, const QString &out);
