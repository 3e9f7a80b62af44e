#pragma once

namespace brindlex {

// Keeps freed memory in the process instead of handing it back to the system
// at once. A board load draws into many pictures of 50 to 100 KB and the
// board buffers of 2 MB; memory handed back and mapped again costs a page
// fault per 4 KB (several microseconds each on a virtual machine), more than
// the drawing itself. Called once at program start, before any thread starts.
void keepFreedMemory();

} // namespace brindlex
