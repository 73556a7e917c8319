/*
 * Defines the logging category that model code logs under, keplan.model.
 */
#include "platform/kpcheck.h"

Q_LOGGING_CATEGORY(kpModelLog, "keplan.model")
