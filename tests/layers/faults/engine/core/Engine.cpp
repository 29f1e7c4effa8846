// An engine file that includes game code.
#include "engine/core/Node.hpp"
#include "progress/Common.hpp"
