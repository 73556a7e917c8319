/*
 * Defines the publishing logging category, "keplan.publishing".
 */
#include "platform/kpcheck.h"

Q_LOGGING_CATEGORY(kpPublishingLog, "keplan.publishing")
