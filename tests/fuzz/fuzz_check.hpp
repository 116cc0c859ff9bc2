#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz target shares. A target defines LLVMFuzzerTestOneInput and checks a property of
// what the code under test made of the input; a broken property aborts, which libFuzzer reports as
// a crash (and keeps the input) and which fails the corpus replay in the ordinary test run.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace vampires::fuzz {

[[noreturn]] void CheckFailed(const char* file, int line, const char* condition,
                              const std::string& detail);

// The input as bytes of text.
inline std::string_view AsText(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Takes the first byte of the input for a choice of the target's own (0 when there is none).
inline uint8_t TakeByte(const uint8_t*& data, std::size_t& size) {
  if (size == 0) return 0;
  --size;
  return *data++;
}

// A scratch folder of this process, made and entered on first use and removed at exit: targets
// whose code under test reads files by fixed names in the working directory write them there.
void EnterScratchDir();
// Writes `content` to `name` in the working directory, replacing it.
void WriteScratchFile(const char* name, std::string_view content);

}  // namespace vampires::fuzz

// CHECK(condition) or CHECK(condition, detail): the property holds, or the run aborts saying which.
#define FUZZ_CHECK_2(condition, detail)                                                        \
  do {                                                                                         \
    if (!(condition)) ::vampires::fuzz::CheckFailed(__FILE__, __LINE__, #condition, (detail)); \
  } while (false)
#define FUZZ_CHECK_1(condition) FUZZ_CHECK_2(condition, std::string())
#define FUZZ_CHECK_PICK(_1, _2, name, ...) name
#define FUZZ_CHECK(...) \
  FUZZ_CHECK_PICK(__VA_ARGS__, FUZZ_CHECK_2, FUZZ_CHECK_1, unused)(__VA_ARGS__)
