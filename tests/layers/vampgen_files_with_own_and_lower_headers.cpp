// A file of each vampgen room that includes only its own room and the rooms below it: this must
// build, so that the refusal of the wrong-way probes is about the room and nothing else.
#include "vampgen/run/checkpoint.hpp"
#include "vampgen/scan/scan_kernel.hpp"
#include "vampgen/search/search_plan.hpp"
