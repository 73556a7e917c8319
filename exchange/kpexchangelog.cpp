/*
 * Defines the kpExchangeLog logging category that the exchange code logs through.
 */
#include "platform/kpcheck.h"

Q_LOGGING_CATEGORY(kpExchangeLog, "keplan.exchange")
