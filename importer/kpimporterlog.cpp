/*
 * Defines the importer's logging category kpImporterLog under the name "keplan.importer".
 */
#include "platform/kpcheck.h"

Q_LOGGING_CATEGORY(kpImporterLog, "keplan.importer")
