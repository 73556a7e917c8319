#pragma once

#include <QtGlobal>

// The bytes this process holds from the C library's allocator, counted by
// wrappers around malloc and free (glibc only; elsewhere every figure is 0).
namespace HeapUsage {

bool available();
qint64 inUse();
// The most held at once since the last resetPeak().
qint64 peak();
void resetPeak();

} // namespace HeapUsage
