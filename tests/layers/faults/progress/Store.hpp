// A store that includes the board above it.
#include "board/GameCtrl.hpp"
