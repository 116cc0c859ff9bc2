// The number reader of the fang-pair files against a reference written from the rule alone
// (number_rule.hpp), code 26 left unread. The input may be moved across the edge of the read-ahead
// buffer, where the quick in-place scan hands over to the byte by byte one.
#include <cstdint>
#include <string>
#include <vector>

#include "common/read_integer.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/fuzz/fuzz_console.hpp"
#include "tests/fuzz/number_rule.hpp"

namespace vampires {
namespace {

using Outcome = fuzz::NumberRuleOutcome;

std::string Describe(const Outcome& outcome) {
  std::string text;
  for (const int32_t n : outcome.numbers) text += std::to_string(n) + ' ';
  if (outcome.errorLine) text += "error 106 in line " + std::to_string(*outcome.errorLine);
  return text;
}

Outcome ReadWithTheReader(const char* name, int& afterEnd, int& nextByte) {
  fuzz::FuzzConsole console;
  TextFile file(console.con, name);
  file.OpenForReading();
  Outcome outcome;
  try {
    while (!NoNumberLeft(file)) outcome.numbers.push_back(ReadInteger(file));
    afterEnd = ReadInteger(file);  // past the end of the data
    nextByte = file.PeekByte();
  } catch (const ProgramEnd& end) {
    FUZZ_CHECK(end.status == kErrorMalformedNumber, end.message);
    const std::string::size_type at = end.message.find(" line ");
    FUZZ_CHECK(at != std::string::npos, end.message);
    outcome.errorLine = std::stol(end.message.substr(at + 6));
  }
  return outcome;
}

}  // namespace
}  // namespace vampires

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vampires;
  // First byte: 1 in 8 values moves the text to end (byte / 8) bytes beyond the buffer's edge,
  // after blanks and line ends that the reader skips.
  const uint8_t placement = fuzz::TakeByte(data, size);
  std::string text;
  if (placement % 8 == 1 && size < fuzz::kTextFileBuffer) {
    text.assign(fuzz::kTextFileBuffer - size + placement / 8, ' ');
    for (std::size_t i = 0; i < text.size(); i += 97) text[i] = '\n';
  }
  text.append(fuzz::AsText(data, size));

  fuzz::EnterScratchDir();
  fuzz::WriteScratchFile("numbers.txt", text);
  int afterEnd = -1;
  int nextByte = -2;
  const Outcome read = ReadWithTheReader("numbers.txt", afterEnd, nextByte);
  const Outcome expected = fuzz::ApplyNumberRule(text);
  FUZZ_CHECK(read == expected, "read " + Describe(read) + "; the rule gives " + Describe(expected));
  if (!read.errorLine) {
    FUZZ_CHECK(afterEnd == 0);
    const std::size_t end = text.find('\x1a');
    FUZZ_CHECK(nextByte == (end == std::string::npos ? -1 : 26), "code 26 stays unread");
  }
  return 0;
}
