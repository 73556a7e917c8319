#pragma once

#include <QLoggingCategory>

// Diagnostics of the upload program (standard error, the system log).
Q_DECLARE_LOGGING_CATEGORY(lcSkiffer)
