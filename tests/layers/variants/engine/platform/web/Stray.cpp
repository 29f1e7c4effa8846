// A variant of nothing: no shared header above it.
