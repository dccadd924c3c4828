#pragma once
// Memory freed by the program but still held by the C library's allocator (freed blocks inside
// its heaps) counts toward the process's resident size. After a step that freed large working
// buffers, handing it back keeps it out of the next step's peak.

namespace tess {

// Returns the allocator's free memory to the system where the C library allows it (glibc);
// elsewhere does nothing.
void ReturnFreeMemory();

} // namespace tess
