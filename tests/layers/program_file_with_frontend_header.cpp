// A program-layer file that reaches into a front-end: the build must refuse it.
#include "frontends/terminal/terminal_signals.hpp"
