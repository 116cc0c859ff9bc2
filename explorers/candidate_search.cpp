#include "explorers/candidate_search.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "common/key.hpp"
#include "common/mark_digits.hpp"
#include "common/pc_colours.hpp"
#include "common/text_file.hpp"
#include "explorers/esc_prompt.hpp"

namespace vampires {

const SearchSettings kSearch6 = {
    .fangDigits = 3,
    .firstFang = 100,
    .lastFang = 999,
    .threshold = 99999,
    .header = " The Search for Vampire Number Candidates",
    .firstPartColumn = 50,
    .secondPartColumn = 56,
    .listColumnStep = 25,  // entries of 25 cells at columns 1, 26 and 51: 66 a page
    .listColumnLimit = 75,
    .ending = SearchEnding::ClosingMessage,
};

const SearchSettings kSearch8 = {
    .fangDigits = 4,
    .firstFang = 1000,
    .lastFang = 9999,
    .threshold = 9999999,
    .header = " The Search for 8 Digit Vampires",
    .firstPartColumn = 49,
    .secondPartColumn = 56,
    .listColumnStep = 40,  // entries of 29 cells at columns 1 and 41, each whole: 44 a page
    .listColumnLimit = 75,
    .ending = SearchEnding::MarkerFile,
};

namespace {

constexpr int kNoKey = -1;
constexpr int kFirstListRow = 3;
constexpr int kLastListRow = 24;

void WriteHeader(Console& con, const SearchSettings& settings) {
  con.WriteText(settings.header);
  con.WriteLineEnd();
}

constexpr uint32_t PowerOfTen(int exponent) {
  uint32_t power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

static_assert(std::endian::native == std::endian::little,
              "the progress texts are packed with the first character in the low byte");

// Every number below 10^N as its N characters with leading zeros, packed with the first character
// in the low byte (the byte order of a text in memory on this machine): a text is one look-up.
template <int N>
constexpr std::array<uint32_t, PowerOfTen(N)> kDigitTexts = [] {
  std::array<uint32_t, PowerOfTen(N)> texts{};
  for (uint32_t value = 0; value < texts.size(); ++value) {
    uint32_t rest = value;
    for (int i = N - 1; i >= 0; --i) {
      texts[value] |= ('0' + rest % 10) << (8 * i);
      rest /= 10;
    }
  }
  return texts;
}();

// How often each digit occurs in the `count` characters of a packed text, six bits per digit value.
inline uint64_t PackedDigitCounts(uint64_t text, int count) {
  uint64_t counts = 0;
  for (int i = 0; i < count; ++i) counts += uint64_t{1} << (6 * (((text >> (8 * i)) & 0xFF) - '0'));
  return counts;
}

// The second part of the progress line for fangs of N digits: "b = p", p right-aligned in 2N
// cells, kept as text. p is held as its last N digits and the rest, so stepping b by one and p by
// a is an addition with a carry; the text is three table look-ups put together in registers and
// stored at once, and reads exactly as writing b, " = " and p in turn would.
template <int N>
class ProgressText {
 public:
  static constexpr int kLength = N + 3 + 2 * N;
  static_assert(kLength <= 16);

  // The first pair of first fang a: b = a, p = a x a.
  void Start(int32_t a) {
    a_ = a;
    b_ = a;
    const int32_t p = a * a;
    low_ = p % kModulus;
    high_ = p / kModulus;
    aCounts_ = PackedDigitCounts(kDigitTexts<N>[a], N);
    aResidue_ = a % 9;
    bResidue_ = aResidue_;
    pResidue_ = p % 9;
    Format();
  }

  // The next pair: b + 1 and p + a. The caller keeps b within the fang range.
  void Next() {
    ++b_;
    low_ += a_;
    const uint32_t carry = low_ >= kModulus ? 1 : 0;  // branch-free: the carry is data
    low_ -= carry * kModulus;
    high_ += carry;
    bResidue_ = bResidue_ == 8 ? 0 : bResidue_ + 1;
    pResidue_ += aResidue_;
    if (pResidue_ >= 9) pResidue_ -= 9;
    Format();
  }

  std::string_view text() const { return {text_.data(), kLength}; }

  // The digit-marking test of a pair whose product has 2N digits. A rearrangement keeps the digit
  // sum, so p = a + b (mod 9) is necessary; only pairs that pass it are counted digit by digit.
  bool IsCandidate() const {
    if ((aResidue_ + bResidue_) % 9 != pResidue_) return false;
    return aCounts_ + PackedDigitCounts(bText_, N) == PackedDigitCounts(pText_, 2 * N);
  }

 private:
  static constexpr uint64_t kEquals = ' ' | '=' << 8 | ' ' << 16;

  void Format() {
    bText_ = kDigitTexts<N>[b_];
    pText_ = kDigitTexts<N>[high_] | uint64_t{kDigitTexts<N>[low_]} << (8 * N);
    // a x b >= 10^(2N-2): at most the first character of the field is a leading zero
    const uint64_t leadingZero = (pText_ & 0xFF) == '0' ? 1 : 0;
    const uint64_t shown = pText_ ^ (leadingZero * ('0' ^ ' '));
    constexpr int kShownShift = 8 * (N + 3);
    const uint64_t line[2] = {bText_ | kEquals << (8 * N) | shown << kShownShift,
                              shown >> (64 - kShownShift)};
    std::memcpy(text_.data(), line, sizeof line);
  }

  static constexpr uint32_t kModulus = PowerOfTen(N);

  uint32_t a_ = 0;
  uint32_t b_ = 0;
  uint32_t low_ = 0;   // p mod 10^N
  uint32_t high_ = 0;  // p / 10^N
  uint64_t bText_ = 0;
  uint64_t pText_ = 0;  // with its leading zero, for the digit counts
  uint64_t aCounts_ = 0;
  int aResidue_ = 0;
  int bResidue_ = 0;
  int pResidue_ = 0;
  std::array<char, 16> text_{};
};

// The list of candidates with its page walk, from row 3 of column 1 of the first page.
class CandidateList {
 public:
  CandidateList(Console& con, const SearchSettings& settings) : con_(con), settings_(settings) {}

  void Add(int32_t a, int32_t b, int32_t p) {
    ++count_;
    con_.MoveCursor(column_, row_);
    con_.WriteInt(count_, 5);
    con_.WriteText(". ");
    con_.WriteInt(a);
    con_.WriteText(" x ");
    con_.WriteInt(b);
    con_.WriteText(" = ");
    con_.WriteInt(p);
    if (++row_ <= kLastListRow) return;
    row_ = kFirstListRow;
    column_ += settings_.listColumnStep;
    if (column_ <= settings_.listColumnLimit) return;
    // A new page; its progress line comes back with the next pair and the next first fang.
    column_ = 1;
    con_.ClearScreen();
    con_.MoveCursor(1, 1);
    WriteHeader(con_, settings_);
    WriteEscPrompt(con_);
  }

 private:
  Console& con_;
  const SearchSettings& settings_;
  int16_t count_ = 0;
  int row_ = kFirstListRow;
  int column_ = 1;
};

void WriteMarkerFile(Console& con) {
  TextFile marker(con, "end.txt");
  marker.CreateForWriting();
  marker.WriteLine("program ended");
  marker.Close();
}

template <int N>
void RunSearch(Console& con, const SearchSettings& settings) {
  con.SetTextColor(kLightGrey);
  con.SetBackground(kBlue);
  con.ClearScreen();
  WriteHeader(con, settings);
  CandidateList list(con, settings);
  int lastKey = kNoKey;
  WriteEscPrompt(con);

  ProgressText<N> progress;
  for (int32_t a = settings.firstFang; a <= settings.lastFang; ++a) {
    con.MoveCursor(settings.firstPartColumn, 1);
    con.WriteInt(a);
    con.WriteText(" x");
    progress.Start(a);
    for (int32_t b = a; b <= settings.lastFang; ++b) {
      // One key at most per pair, before its product: Esc stops within one pair.
      if (con.KeyWaiting()) lastKey = static_cast<unsigned char>(con.ReadKey());
      if (lastKey == kEsc) return;
      const int32_t p = a * b;
      if (b != a) progress.Next();
      // b, " = " and p in one write from the start of the second part: the same cells and cursor
      // as writing the three in turn, and a Ctrl-Break noticed here shows where it would there.
      con.MoveCursor(settings.secondPartColumn, 1);
      con.WriteText(progress.text());
      if (p > settings.threshold && progress.IsCandidate()) list.Add(a, b, p);
    }
  }

  if (settings.ending == SearchEnding::ClosingMessage) ShowClosingMessage(con);
  else WriteMarkerFile(con);
}

}  // namespace

void ShowClosingMessage(Console& con) {
  static constexpr std::string_view kLines[] = {
      "Of the 156 candidates found,",
      "8 are disqualified.  See the web site",
      "oeis.org/A014575",
      "for details.",
  };
  for (int i = 0; i < 4; ++i) {
    con.MoveCursor(40, 8 + i);
    con.WriteText(kLines[i]);
    con.WriteLineEnd();
  }
  con.MoveCursor(70, 24);
  con.WriteText("<Enter>");
  con.DiscardLine();
}

void SearchCandidates(Console& con, const SearchSettings& settings) {
  if (settings.fangDigits == 3) RunSearch<3>(con, settings);
  else RunSearch<4>(con, settings);
}

}  // namespace vampires
