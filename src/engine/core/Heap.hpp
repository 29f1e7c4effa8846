// Heap: how the C library's allocator is set up for a process that runs the game.
#pragma once

namespace engine {

// Called first thing in main by every program that runs the whole game for long (the desktop
// program, the soak tool), so that what a soak measures is what the player's program does.
void setUpHeap();

} // namespace engine
