#include "run_loop.hpp"

namespace vampires {

const ProgramInfo kLongmul18Info = {
    "longmul18",
    "Multiplies two eighteen-digit numbers digit by digit, again and again, adding one to the\n"
    "second each time, and announces each product that rearranges the factors' digits.",
    "  q or Q     as an entry: quit through the credits screen\n"
    "  Esc        during the cycles: back to the entry screen\n"
    "  Ctrl-C     stop at once (exit status 255)\n",
};

void RunLoop(Console&) {}

}  // namespace vampires
