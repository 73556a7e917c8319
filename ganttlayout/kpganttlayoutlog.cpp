/*
 * Defines the logging category that the Gantt layout code logs under.
 */
#include "platform/kpcheck.h"

Q_LOGGING_CATEGORY(kpGanttLayoutLog, "keplan.ganttlayout")
