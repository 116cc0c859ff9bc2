#include "common/program_end.hpp"

namespace vampires {

std::string RuntimeErrorText(int code, const std::string& place) {
  return "Runtime error " + std::to_string(code) + " at " + place + ".";
}

}  // namespace vampires
