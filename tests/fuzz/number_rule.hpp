#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vampires::fuzz {

// What the number rule of the fang-pair files makes of a text, written from the rule alone:
// separators are the codes 0 to 32 but 26; code 26 or the end of the text ends the data; anything
// else up to the next separator must be a decimal 32-bit integer with an optional sign, or it is
// run-time error 106 at the line it stands in.
struct NumberRuleOutcome {
  std::vector<int32_t> numbers;   // those before the end of the data, or before a malformed one
  std::optional<long> errorLine;  // the line of a malformed or oversized number
  friend bool operator==(const NumberRuleOutcome&, const NumberRuleOutcome&) = default;
};

inline NumberRuleOutcome ApplyNumberRule(std::string_view text) {
  const auto isSeparator = [](char c) { return static_cast<unsigned char>(c) <= 32 && c != 26; };
  NumberRuleOutcome outcome;
  long line = 1;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && isSeparator(text[i])) {
      line += text[i] == '\n';
      ++i;
    }
    if (i == text.size() || text[i] == 26) return outcome;
    const std::size_t start = i;
    while (i < text.size() && !isSeparator(text[i]) && text[i] != 26) ++i;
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

}  // namespace vampires::fuzz
