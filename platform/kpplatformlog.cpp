/*
 * Defines the logging category kpPlatformLog under the name keplan.platform.
 */
#include "platform/kpcheck.h"

Q_LOGGING_CATEGORY(kpPlatformLog, "keplan.platform")
