// registerBoardComponents: makes the board's component classes (and the sound manager the board
// plays through) known to scene and template files by class name.
#pragma once

// Call once before the first scene that holds a board is loaded; calling again does nothing.
void registerBoardComponents();
