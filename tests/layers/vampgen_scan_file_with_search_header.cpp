// A kernel file that reaches up into the search above it: the build must refuse it.
#include "vampgen/search/search_plan.hpp"
