// A search file that reaches up into the run above it: the build must refuse it.
#include "vampgen/run/checkpoint.hpp"
