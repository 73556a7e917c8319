/*
 * Defines the Qt logging category used by the Gantt chart code.
 */
#include "platform/kpcheck.h"

Q_LOGGING_CATEGORY(kpGanttLog, "keplan.gantt")
