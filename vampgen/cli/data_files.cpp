#include "vampgen/cli/data_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/data_file_names.hpp"
#include "vampgen/run/atomic_file.hpp"
#include "vampgen/search/fang_search.hpp"

namespace vampires::vampgen {
namespace {

// The figures the explorers' screens announce; a search that finds other figures is at fault.
constexpr std::size_t kSixDigitNumbers = 148;
constexpr std::size_t kEightDigitPairs = 3243;
constexpr std::size_t kTenDigitPairs = 108625;
constexpr std::size_t kListingLines = 1771;

// Pairs of `digits`-digit products with a < b (the one ten-digit square is left out).
std::vector<FangPair> DistinctFangPairs(int digits, int threads, ScanKernel kernel) {
  SearchOptions options;
  options.digits = digits;
  options.threads = threads;
  std::vector<FangPair> pairs = FindFangPairs(options, kernel);
  std::erase_if(pairs, [](const FangPair& p) { return p.first == p.second; });
  return pairs;
}

std::string PairLines(const std::vector<FangPair>& pairs) {
  std::string text;
  text.reserve(pairs.size() * 12);
  for (const FangPair& p : pairs) {
    text += std::to_string(p.first);
    text += ' ';
    text += std::to_string(p.second);
    text += '\n';
  }
  return text;
}

Error CountError(const char* what, std::size_t found, std::size_t expected) {
  return Error{"internal error: found " + std::to_string(found) + " " + what + ", expected " +
               std::to_string(expected)};
}

}  // namespace

Status WriteDataFiles(const std::filesystem::path& dir, int threads, ScanKernel kernel) {
  std::error_code dirError;
  if (!std::filesystem::is_directory(dir, dirError))
    return Error{"not a directory: " + dir.string()};

  // Six digits: one pair per number, the first by the order (125460 has two).
  std::vector<FangPair> six;
  for (const FangPair& p : DistinctFangPairs(6, threads, kernel)) {
    if (six.empty() || six.back().product != p.product) six.push_back(p);
  }
  const std::vector<FangPair> eight = DistinctFangPairs(8, threads, kernel);
  const std::vector<FangPair> ten = DistinctFangPairs(10, threads, kernel);
  if (six.size() != kSixDigitNumbers)
    return CountError("six-digit numbers", six.size(), kSixDigitNumbers);
  if (eight.size() != kEightDigitPairs)
    return CountError("eight-digit pairs", eight.size(), kEightDigitPairs);
  if (ten.size() != kTenDigitPairs)
    return CountError("ten-digit pairs", ten.size(), kTenDigitPairs);

  // The listing: "NNNNNNNNNN = AAAAA x BBBBB", 26 characters, CR LF line ends.
  std::string listing;
  for (std::size_t i = 0; i < kListingLines; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "%010llu = %05llu x %05llu\r\n",
                  static_cast<unsigned long long>(ten[i].product),
                  static_cast<unsigned long long>(ten[i].first),
                  static_cast<unsigned long long>(ten[i].second));
    listing += line;
  }

  const std::pair<const char*, std::string> files[] = {
      {kSixDigitPairsFile, PairLines(six)},
      {kEightDigitPairsFile, PairLines(eight)},
      {kTenDigitPairsFile, PairLines(ten)},
      {kTenDigitListingFile, listing},
  };
  for (const auto& [name, content] : files) {
    // Each file's content is fixed, so a temporary that a killed run left holds its first bytes;
    // a file of that name holding anything else (nothing included) is someone else's.
    const std::string_view text = content;
    RemoveStaleTemporaries(dir / name, [text](std::string_view head) {
      return !head.empty() && text.starts_with(head);
    });
    if (const auto written = ReplaceFileAtomically(dir / name, content); !written)
      return Error{written.error()};
  }
  return Ok();
}

}  // namespace vampires::vampgen
