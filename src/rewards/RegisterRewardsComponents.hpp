// registerRewardsComponents: makes the top bar, the flying coins, the win dial and the artwork
// switch known to scene and template files by class name.
#pragma once

// Call once before the main scene is loaded; calling again does nothing.
void registerRewardsComponents();
