#include "read_integer.hpp"

namespace vampires {
namespace {

bool EndsNumber(int c) { return c < 0 || c == TextFile::kEndOfData || IsSeparator(c); }

}  // namespace

bool NoNumberLeft(TextFile& file) {
  while (IsSeparator(file.PeekByte())) file.NextByte();
  return file.AtEndOfData();
}

int32_t ReadInteger(TextFile& file) {
  if (NoNumberLeft(file)) return 0;
  bool negative = false;
  int c = file.PeekByte();
  if (c == '+' || c == '-') {
    negative = c == '-';
    file.NextByte();
    c = file.PeekByte();
  }
  // The magnitude is capped once it leaves the 32-bit range, so no text is too long to judge.
  constexpr int64_t kLimit = int64_t{1} << 31;
  int64_t magnitude = 0;
  bool digits = false;
  bool malformed = false;
  while (!EndsNumber(c)) {
    if (c >= '0' && c <= '9') {
      digits = true;
      if (magnitude <= kLimit) magnitude = magnitude * 10 + (c - '0');
    } else {
      malformed = true;
    }
    file.NextByte();
    c = file.PeekByte();
  }
  if (malformed || !digits || magnitude > (negative ? kLimit : kLimit - 1))
    file.Fail(kErrorMalformedNumber, "reading a number");
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace vampires
