// The number reader of the fang-pair files against a reference written from the rule alone:
// separators are the codes 0 to 32 but 26; code 26 or the end of the file ends the data; anything
// else up to the next separator must be a decimal 32-bit integer with an optional sign, or it is
// run-time error 106 at the line it stands in. The input may be moved across the edge of the
// read-ahead buffer, where the quick in-place scan hands over to the byte by byte one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/read_integer.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/fuzz/fuzz_console.hpp"

namespace vampires {
namespace {

struct Outcome {
  std::vector<int32_t> numbers;
  std::optional<long> errorLine;  // run-time error 106 in this line
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::string Describe(const Outcome& outcome) {
  std::string text;
  for (const int32_t n : outcome.numbers) text += std::to_string(n) + ' ';
  if (outcome.errorLine) text += "error 106 in line " + std::to_string(*outcome.errorLine);
  return text;
}

bool IsRuleSeparator(unsigned char c) { return c <= 32 && c != 26; }

Outcome Reference(std::string_view text) {
  Outcome outcome;
  long line = 1;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && IsRuleSeparator(static_cast<unsigned char>(text[i]))) {
      line += text[i] == '\n';
      ++i;
    }
    if (i == text.size() || text[i] == 26) return outcome;
    const std::size_t start = i;
    while (i < text.size() && !IsRuleSeparator(static_cast<unsigned char>(text[i])) && text[i] != 26)
      ++i;
    std::string_view word = text.substr(start, i - start);
    const bool negative = word[0] == '-';
    if (word[0] == '-' || word[0] == '+') word.remove_prefix(1);
    bool valid = !word.empty();
    int64_t magnitude = 0;
    for (const char c : word) {
      if (c < '0' || c > '9') valid = false;
      if (valid && magnitude <= (int64_t{1} << 32)) magnitude = magnitude * 10 + (c - '0');
    }
    if (valid) valid = negative ? magnitude <= (int64_t{1} << 31) : magnitude < (int64_t{1} << 31);
    if (!valid) {
      outcome.errorLine = line;
      return outcome;
    }
    outcome.numbers.push_back(static_cast<int32_t>(negative ? -magnitude : magnitude));
  }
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
  const Outcome expected = Reference(text);
  FUZZ_CHECK(read == expected, "read " + Describe(read) + "; the rule gives " + Describe(expected));
  if (!read.errorLine) {
    FUZZ_CHECK(afterEnd == 0);
    const std::size_t end = text.find('\x1a');
    FUZZ_CHECK(nextByte == (end == std::string::npos ? -1 : 26), "code 26 stays unread");
  }
  return 0;
}
