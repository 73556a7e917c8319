/*
 * Logs a read of a failed result's value as a warning in KP_LOG_CATEGORY, with the message and the
 * caller's file and line.
 */
#include "platform/kpresult.h"

#include "platform/kpcheck.h"

void KPResultCheck::valueOfFailure(const QString &message, const std::source_location &where)
{
    qCWarning(KP_LOG_CATEGORY).nospace().noquote()
        << "value of a failed result read: " << message << " (" << where.file_name() << ":"
        << where.line() << ")";
}
