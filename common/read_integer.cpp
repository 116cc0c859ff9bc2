#include "common/read_integer.hpp"

namespace vampires {
namespace {

bool EndsNumber(int c) { return c < 0 || c == TextFile::kEndOfData || IsSeparator(c); }
bool IsDigit(int c) { return static_cast<unsigned>(c - '0') <= 9; }

// The next character after skipping separators, not consumed.
int SkipSeparators(TextFile& file) {
  int c = file.PeekByte();
  while (IsSeparator(c)) {
    file.NextByte();
    c = file.PeekByte();
  }
  return c;
}

}  // namespace

namespace read_integer_detail {

bool NoNumberLeftByBytes(TextFile& file) {
  const int c = SkipSeparators(file);
  return c < 0 || c == TextFile::kEndOfData;
}

int32_t ReadIntegerByBytes(TextFile& file) {
  int c = SkipSeparators(file);
  if (c < 0 || c == TextFile::kEndOfData) return 0;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    file.NextByte();
    c = file.PeekByte();
  }
  // The magnitude is capped once it leaves the 32-bit range, so no text is too long to judge.
  constexpr int64_t kLimit = int64_t{1} << 31;
  int64_t magnitude = 0;
  bool digits = false;
  while (IsDigit(c)) {
    digits = true;
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (c - '0');
    file.NextByte();
    c = file.PeekByte();
  }
  bool malformed = !digits;
  while (!EndsNumber(c)) {  // the rest of a text that is not a number
    malformed = true;
    file.NextByte();
    c = file.PeekByte();
  }
  if (malformed || magnitude > (negative ? kLimit : kLimit - 1))
    file.Fail(kErrorMalformedNumber, "reading a number");
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace read_integer_detail
}  // namespace vampires
