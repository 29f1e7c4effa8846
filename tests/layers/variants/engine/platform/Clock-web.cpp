// The old naming, beside its desktop source: out of place.
#include "engine/platform/Clock.hpp"
