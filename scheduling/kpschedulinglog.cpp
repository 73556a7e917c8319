/*
 * Defines the scheduling code's logging category, named keplan.scheduling.
 */
#include "platform/kpcheck.h"

Q_LOGGING_CATEGORY(kpSchedulingLog, "keplan.scheduling")
