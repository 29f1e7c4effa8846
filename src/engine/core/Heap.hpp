// Heap: how the C library's allocator is set up for a process that runs the game.
#pragma once

namespace engine {

// Called first thing in main by every program that runs the whole game for long (the desktop
// program, the soak tool), so that what a soak measures is what the player's program does.
void setUpHeap();

// Gives the pages the allocator holds free back to the system, holes inside the heap included.
// Called when a screen goes still and when a level is built: a level's pictures are megabytes
// decoded and let go, and the holes they leave would otherwise stay resident for the whole game.
void releaseFreeMemory();

} // namespace engine
