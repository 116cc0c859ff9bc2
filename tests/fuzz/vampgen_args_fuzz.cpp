// vampgen's command line: the input is split at line ends into arguments. Whatever it holds, the
// parser either refuses it with a message or gives a command whose parts are all in their ranges,
// and parsing is the same whether values are joined with '=' or follow as the next argument.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.hpp"
#include "vampgen/cli/cli_options.hpp"
#include "vampgen/scan/fang_math.hpp"

namespace vampires::vampgen {
namespace {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  for (const char c : text) {
    if (c == '\n') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) args.push_back(current);
  return args;
}

// "--name=value" written as "--name", "value" (only where a value can follow). An argument that
// is the value of the option before it stays as it is, whatever it looks like.
bool TakesValue(const std::string& option) {
  for (const char* name : {"--digits", "--range", "--shard", "--fangs", "--data", "--threads",
                           "--checkpoint", "--output"}) {
    if (option == name) return true;
  }
  return false;
}

std::vector<std::string> SplitInlineValues(const std::vector<std::string>& args) {
  std::vector<std::string> split;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto eq = arg.find('=');
    if (TakesValue(arg) && i + 1 < args.size()) {
      split.push_back(arg);
      split.push_back(args[++i]);
    } else if (arg.starts_with("--") && eq != std::string::npos && eq + 1 < arg.size() &&
               arg[eq + 1] != '-') {
      split.push_back(arg.substr(0, eq));
      split.push_back(arg.substr(eq + 1));
    } else {
      split.push_back(arg);
    }
  }
  return split;
}

void CheckAccepted(const Command& c) {
  if (c.help || c.version) return;
  const int tasks = (c.digits || c.range) + c.fangsOf.has_value() + c.dataDir.has_value();
  FUZZ_CHECK(tasks == 1);
  if (c.digits)
    FUZZ_CHECK(*c.digits % 2 == 0 && *c.digits >= kMinDigits && *c.digits <= kMaxDigits);
  if (c.range) {
    FUZZ_CHECK(c.range->low < c.range->high);
    FUZZ_CHECK(DigitsOfRange(*c.range).has_value());
    if (c.digits) FUZZ_CHECK(DigitsOfRange(*c.range) == c.digits);
  }
  if (c.shard) FUZZ_CHECK(c.shard->index >= 1 && c.shard->index <= c.shard->count);
  if (c.fangsOf) FUZZ_CHECK(*c.fangsOf > 0 && *c.fangsOf < Pow10(18));
  FUZZ_CHECK(c.threads >= 0 && c.threads <= 1024);
  if (c.digits || c.range) {
    const int digits = c.digits ? *c.digits : *DigitsOfRange(*c.range);
    const ProductRange whole = c.range.value_or(WholeDigitRange(digits));
    const ProductRange searched = SearchRangeOf(c);
    FUZZ_CHECK(
        searched.low >= whole.low && searched.high <= whole.high && searched.low <= searched.high,
        std::to_string(searched.low) + ":" + std::to_string(searched.high));
  }
}

}  // namespace
}  // namespace vampires::vampgen

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vampires::vampgen;
  if (size > 512) return 0;
  const std::vector<std::string> args = SplitLines(vampires::fuzz::AsText(data, size));
  const vampires::Result<Command> parsed = ParseCommandLine(args);
  if (!parsed) {
    FUZZ_CHECK(!parsed.error().empty());
    FUZZ_CHECK(parsed.error().find('\n') == std::string::npos, parsed.error());
  } else {
    CheckAccepted(*parsed);
  }
  const vampires::Result<Command> split = ParseCommandLine(SplitInlineValues(args));
  FUZZ_CHECK(parsed.ok() == split.ok(), parsed ? (split ? "" : split.error()) : parsed.error());
  return 0;
}
