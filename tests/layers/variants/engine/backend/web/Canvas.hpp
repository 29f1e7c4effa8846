// A platform's own part.
#pragma once
