// Heap: how the C library's allocator is set up for a process that runs the game.
#pragma once

namespace engine {

// Called first thing in main by every program that runs the whole game for long (the desktop
// program, the soak tool), so that what a soak measures is what the player's program does.
void setUpHeap();

// Gives the pages the allocator holds free back to the system, holes inside the heap included.
// Called where megabytes have just been let go: when a screen goes still, when a large picture
// has been decoded (its decoder's surfaces freed), when the resources let large pictures go and
// when a level has been built. The holes they leave would otherwise stay resident, and over a
// long game the heap's resident size would follow its fragmentation instead of what is in use.
// Never called on every frame: a buffer a frame takes and gives back keeps its pages.
void releaseFreeMemory();

} // namespace engine
