// registerScreensComponents: makes every class the game's scenes name known to scene files by
// class name: the screens, the rewards, and the board they drive.
#pragma once

// Call once before the first scene is loaded; calling again does nothing.
void registerScreensComponents();
