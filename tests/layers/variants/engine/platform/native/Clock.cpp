// The desktop variant, beside the shared header: in place.
#include "engine/platform/Clock.hpp"
