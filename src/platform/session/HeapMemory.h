#pragma once

// How this process's heap hands memory back to the system. Pictures and decoded frames are
// large blocks allocated and freed at a high rate; left to itself, the allocator serves them
// from its heap once the first one was freed and then keeps the freed pages, so a session's
// resident memory only ever grows.
namespace HeapMemory {

// Blocks of at least this many bytes get pages of their own, given back when freed.
inline constexpr int largeBlockBytes = 1 << 20;
// Free memory the top of each heap keeps for later use before it is handed back. Every
// thread that allocated has a heap of its own, and trim() cannot reach the top of those: a
// closed 4K Studio left 10-14 MB resident on each of several of its threads' heaps
// at 16 MB.
inline constexpr int trimThresholdBytes = 4 << 20;

// Fixes the allocator's threshold for such blocks at `largeBlockBytes` (it would otherwise
// rise to the size of each large block freed). Called once, early in main().
void giveBackLargeBlocks();

// Hands the heap's free pages back to the system: after a large window (the Studio, an
// editor, the library) closed and its caches died with it.
void trim();
// trim() on a worker thread a little later, once the work a closed window started has ended
// and its objects are gone. GUI thread.
void trimSoon();

} // namespace HeapMemory
