#pragma once

#include "model/kpsnapshotwriter.h"

#include <memory>
#include <vector>

struct NamedSnapshotWriter
{
    const char *name;
    std::shared_ptr<KPSnapshotWriter> writer;
};

// The writers the benchmark runs, one after the other. The project file
// writer joins this list when it exists; until then a flat dump of every
// field stands in for it, so the cost of walking the whole graph and writing
// the file atomically is measured.
std::vector<NamedSnapshotWriter> snapshotWriters();
