/*
 * Keeps one process-wide set of default services in a function-local static: `defaults` returns a
 * copy and `setDefaults` overwrites it.
 */
#include "model/kpprojectservices.h"

#include "model/kpscheduler.h"
#include "model/kpsnapshotwriter.h"

namespace {

KPProjectServices &storedDefaults()
{
    static KPProjectServices services;
    return services;
}

} // namespace

KPProjectServices KPProjectServices::defaults()
{
    return storedDefaults();
}

void KPProjectServices::setDefaults(const KPProjectServices &services)
{
    storedDefaults() = services;
}
