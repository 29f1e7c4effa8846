// A platform's own part with its header beside it: in place.
#include "engine/backend/web/Canvas.hpp"
