// vampgen's checkpoint reader. The first byte chooses whether the rest is taken as it is or as the
// body of a checkpoint with its check sum made right, so that the rules of the body are reached.
// Whatever it holds, a checkpoint the reader accepts is one the writer writes: the writer gives
// back exactly the text read (a checkpoint of the older format, the same fields in the present
// one), so no two texts mean one checkpoint and none means something the writer cannot say.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/fuzz/fuzz_check.hpp"
#include "vampgen/run/checkpoint.hpp"

namespace vampires::vampgen {
namespace {

// The check line as the format defines it: 64-bit FNV-1a over everything before it.
std::string CheckLine(const std::string& body) {
  std::uint64_t sum = 14695981039346656037ull;
  for (const unsigned char c : body) sum = (sum ^ c) * 1099511628211ull;
  char line[32];
  std::snprintf(line, sizeof line, "check %016llx\n", static_cast<unsigned long long>(sum));
  return line;
}

}  // namespace
}  // namespace vampires::vampgen

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vampires::vampgen;
  const bool withCheck = vampires::fuzz::TakeByte(data, size) & 1;
  std::string text(vampires::fuzz::AsText(data, size));
  if (withCheck) text += CheckLine(text);
  const std::optional<Checkpoint> parsed = ParseCheckpoint(text);
  if (!parsed) return 0;
  const std::string written = FormatCheckpoint(*parsed);
  if (!parsed->outputUnknown) {
    FUZZ_CHECK(written == text, "read:\n" + text + "written back:\n" + written);
  } else {
    FUZZ_CHECK(!parsed->output, "an older checkpoint with an output file");
    Checkpoint present = *parsed;
    present.outputUnknown = false;
    FUZZ_CHECK(ParseCheckpoint(written) == present, "written back:\n" + written);
  }
  return 0;
}
