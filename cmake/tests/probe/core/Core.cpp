// Returns the constant 0 and needs no header to do it.
int core() { return 0; }
