/*
 * Defines the kpAppLog Qt logging category with its category name string.
 */
#include "platform/kpcheck.h"

Q_LOGGING_CATEGORY(kpAppLog, "keplan.app")
