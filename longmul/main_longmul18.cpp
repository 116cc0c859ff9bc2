#include "frontends/program_runner.hpp"
#include "longmul/run_loop.hpp"

int main(int argc, char** argv) {
  return vampires::RunProgram(argc, argv, vampires::kLongmul18Info, vampires::RunLoop);
}
