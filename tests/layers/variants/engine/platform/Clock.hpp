// The shared header.
#pragma once
