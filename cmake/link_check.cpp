// Nothing of its own: the library that links a room alone needs one source.
