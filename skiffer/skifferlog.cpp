/*
 * Defines the upload program's logging category, showing info messages and above by default.
 */
#include "skiffer/skifferlog.h"

Q_LOGGING_CATEGORY(lcSkiffer, "keplan.skiffer", QtInfoMsg)
