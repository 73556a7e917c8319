#pragma once

// Keeps memory the process frees for its own reuse instead of handing it
// back to the system at once. Saving and every undo snapshot build and drop
// tens of megabytes; on machines where fresh pages are dear (virtual
// machines that reclaim free memory) faulting them in again costs more than
// the work itself. Call once, early in main().
void keepFreedMemoryForReuse();
