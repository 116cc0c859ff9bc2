#include "longmul/run_loop.hpp"
#include "frontends/program_runner.hpp"

int main(int argc, char** argv) {
  return vampires::RunProgram(argc, argv, vampires::kLongmul18Info, vampires::RunLoop);
}
