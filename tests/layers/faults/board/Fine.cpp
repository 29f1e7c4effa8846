// A board file that keeps to its layers.
#include "board/TileCtrl.hpp"
#include "engine/core/Node.hpp"
#include "progress/Common.hpp"
