// A program-layer file that includes only its own layer and the console layer: this must build,
// so that the refusal of its twin is about the layer and nothing else.
#include "common/console.hpp"
#include "explorers/shell.hpp"
#include "longmul/run_loop.hpp"
