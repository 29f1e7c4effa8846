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

// Asks for releaseFreeMemory() once `frames` more frames have been drawn: for megabytes let go
// now that the frames on screen still hold (a draw list keeps its pictures until the one after
// it is drawn, and a destroyed node goes at the end of its frame). Any thread; asks made before
// one is carried out are one.
void releaseFreeMemoryAfterFrames(int frames = 2);

// What runs just before a release asked for with releaseFreeMemoryAfterFrames(): the resources
// let go of the large pictures that nothing uses any more now that those frames are gone. One
// function; null for none.
void setBeforeDeferredRelease(void (*before)());

// Called by the engine once a frame, after drawing: carries out a release asked for above when
// its frames have passed.
void heapFrameEnded();

} // namespace engine
