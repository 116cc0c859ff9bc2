// A run file that reaches up into the command line above it: the build must refuse it.
#include "vampgen/cli/cli_options.hpp"
