// The text-file line reader against the rule: a line ends at LF or CR LF (a lone CR is text), the
// data at the end of the file or a code 26, which stays unread; a line longer than asked for is cut
// and the rest of it skipped; the line number counts the line ends read. And lines written with
// WriteLine read back as they were. The input may be moved across the edge of the read-ahead
// buffer, so a CR LF can be cut by a refill.
#include <cstdint>
#include <string>
#include <vector>

#include "common/text_file.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/fuzz/fuzz_console.hpp"

namespace vampires {
namespace {

std::vector<std::string> ReferenceLines(std::string_view text, std::size_t maxChars) {
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    if (end > 0 && end < text.size() && text[end - 1] == '\r') --end;  // CR LF
    lines.emplace_back(text.substr(0, std::min(end, maxChars)));
    text.remove_prefix(next);
  }
  return lines;
}

std::string Describe(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "[" + line + "]";
  return text;
}

std::vector<std::string> ReadLines(Console& con, std::size_t maxChars) {
  TextFile file(con, "lines.txt");
  file.OpenForReading();
  std::vector<std::string> lines;
  while (!file.AtEndOfData()) {
    lines.push_back(file.ReadLine(maxChars));
    FUZZ_CHECK(lines.back().size() <= maxChars);
  }
  const long lineEnds = file.line() - 1;
  file.Close();
  // Every line but perhaps the last ended with a line end the reader counted.
  FUZZ_CHECK(
      lineEnds == static_cast<long>(lines.size()) ||
          lineEnds + 1 == static_cast<long>(lines.size()),
      std::to_string(lineEnds) + " line ends for " + std::to_string(lines.size()) + " lines");
  return lines;
}

void CheckWrittenLinesReadBack(Console& con, std::string_view text) {
  // The input's lines, made writable: no LF or code 26 inside, no CR at the end.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    std::erase(line, '\x1a');
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  {
    TextFile file(con, "lines.txt");
    file.CreateForWriting();
    for (const std::string& line : lines) file.WriteLine(line);
    file.Close();
  }
  const std::vector<std::string> read = ReadLines(con, Console::kLineCapacity * 1000);
  FUZZ_CHECK(read == lines, "wrote " + Describe(lines) + " read " + Describe(read));
}

}  // namespace
}  // namespace vampires

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vampires;
  // First byte: the longest line asked for (0-127); second: 1 in 8 values moves the text to end
  // (byte / 8) bytes beyond the buffer's edge, after lines of its own.
  const std::size_t maxChars = fuzz::TakeByte(data, size) % 128;
  const uint8_t placement = fuzz::TakeByte(data, size);
  const std::string_view input = fuzz::AsText(data, size);
  std::string text;
  if (placement % 8 == 1 && size < fuzz::kTextFileBuffer) {
    const std::size_t padding = fuzz::kTextFileBuffer - size + placement / 8;
    for (std::size_t i = 0; i < padding; ++i)
      text += i % 50 == 49 ? '\n' : static_cast<char>('a' + i % 26);
  }
  text.append(input);

  fuzz::EnterScratchDir();
  fuzz::WriteScratchFile("lines.txt", text);
  fuzz::FuzzConsole console;
  const std::vector<std::string> lines = ReadLines(console.con, maxChars);
  const std::vector<std::string> expected = ReferenceLines(text, maxChars);
  FUZZ_CHECK(lines == expected,
             "read " + Describe(lines) + "; the rule gives " + Describe(expected));
  CheckWrittenLinesReadBack(console.con, input);
  return 0;
}
