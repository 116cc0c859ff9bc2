/*
 * Turns a search's finished work into a short text and back, and opens, locks, reads and writes
 * the file that holds it. FormatCheckpoint and ParseCheckpoint are a strict pair: the parser takes
 * only text in the exact form the writer gives, ending in a check sum over all lines before it. A
 * resuming run can take the file with HoldCheckpoint and read it through that same descriptor with
 * ReadOpenCheckpoint, so what it reads is the file it has locked. WriteCheckpoint puts a new file
 * in place of the old one and returns it locked in turn. A file that is absent is a fresh start,
 * while one that is damaged, too large or not regular is an error.
 */
#include "vampgen/run/checkpoint.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

#include "vampgen/run/atomic_file.hpp"
#include "vampgen/run/file_kind.hpp"

namespace vampires::vampgen {
namespace {

// ParseCheckpoint ties this line to the number of lines that follow, so a change to the lines
// written needs a new header and a new case there.
constexpr const char* kHeader = "vampgen checkpoint 2";
// Format 1 had no output-file line; such a checkpoint is still good for a run without --output.
constexpr const char* kOlderHeader = "vampgen checkpoint 1";
// What every checkpoint, of any format, begins with.
constexpr std::string_view kHeaderOfAny = "vampgen checkpoint ";

// 64-bit FNV-1a: enough to tell a damaged or edited file from a written one.
std::uint64_t CheckSum(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  // Read as unsigned, so that a byte above 0x7f changes only the low eight bits and gives the same
  // sum whether or not plain char is signed.
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Always 16 lower-case digits with leading zeros; ParseCheckpoint relies on this fixed width to
// place the check sum and to test the hash.
std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// A path as one word of a line: bytes other than printable ASCII, blanks and '%' as %XX.
std::string EncodePath(const std::string& path) {
  // "/a b%" becomes "/a%20b%25". With blanks and line ends escaped, a path can neither split its
  // line into more words nor add a line.
  std::string word;
  for (const unsigned char c : path) {
    if (c > ' ' && c < 0x7f && c != '%') {
      word += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      word += escape;
    }
  }
  return word;
}

// A whole number as written: digits only, no sign, no leading zero, no blank.
std::optional<std::uint64_t> Decimal(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  // Reports an error for a value above 64 bits and for a sign; the test of end refuses text left
  // after the digits, as in "12x".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Undoes EncodePath: "%20" gives a blank. A '%' without two upper-case hex digits after it gives
// nullopt. It still takes needless escapes such as "%41" for "A", which the caller catches by
// encoding the result again.
std::optional<std::string> DecodePath(const std::string& word) {
  std::string path;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      path += word[i];
      continue;
    }
    const auto digit = [&](std::size_t at) -> int {
      // Past the end of the word a blank stands in, which is no digit, so a '%' cut off at the end
      // is refused without reading beyond it.
      const char c = at < word.size() ? word[at] : ' ';
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = digit(i + 1), low = digit(i + 2);
    if (high < 0 || low < 0) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step passes the '%'.
    i += 2;
  }
  return path;
}

std::string Failure(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

Error NotARegularFile(const std::filesystem::path& path, mode_t mode) {
  return Error{"the checkpoint " + path.string() + " is " + KindOfFile(mode) +
               ", not a regular file; give the name of a file for vampgen to keep its work in"};
}

}  // namespace

// The run text must hold no line break, since it would add a line and ParseCheckpoint would then
// refuse the checkpoint.
std::string FormatCheckpoint(const Checkpoint& c) {
  std::ostringstream body;
  body << kHeader << '\n'
       << "run " << c.run << '\n'
       << "next " << c.next << '\n'
       << "numbers " << c.numbers << '\n'
       << "pairs " << c.pairs << '\n'
       << "tested " << c.tested << '\n'
       << "output-bytes " << c.outputBytes << '\n';
  if (c.output) {
    body << "output-file " << c.output->device << ' ' << c.output->inode << ' '
         << Hex(c.output->hash) << ' ' << EncodePath(c.output->path) << '\n';
  } else {
    body << "output-file none\n";
  }
  const std::string text = body.str();
  // The sum covers everything up to and including the line break before "check ".
  return text + "check " + Hex(CheckSum(text)) + '\n';
}

std::optional<Checkpoint> ParseCheckpoint(const std::string& text) {
  // The last "check " must start exactly 23 bytes before the end: 6 for the word, 16 hex digits
  // and the line break. Text added after it, or a cut anywhere, fails here.
  const auto checkAt = text.rfind("check ");
  if (checkAt == std::string::npos || text.size() != checkAt + 6 + 16 + 1 || text.back() != '\n')
    return std::nullopt;
  if (text.substr(checkAt + 6, 16) != Hex(CheckSum(text.substr(0, checkAt)))) return std::nullopt;
  // Read exactly as written: one way to write each checkpoint, so no other text is taken for it.
  std::vector<std::string_view> lines;
  for (std::string_view body(text.data(), checkAt); !body.empty();) {
    // Each line must end in a line break, also the last one before the check sum.
    const auto end = body.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    lines.push_back(body.substr(0, end));
    body.remove_prefix(end + 1);
  }
  if (lines.size() < 2 || (lines[0] != kHeader && lines[0] != kOlderHeader)) return std::nullopt;
  Checkpoint c;
  c.outputUnknown = lines[0] == kOlderHeader;
  // The older format has 7 lines, the header to output-bytes; the newer one adds the output-file
  // line and has 8.
  if (lines.size() != (c.outputUnknown ? 7u : 8u) || !lines[1].starts_with("run "))
    return std::nullopt;
  c.run = lines[1].substr(4);
  std::size_t at = 2;
  // The fields must come in just the order FormatCheckpoint writes them, each on its own line; a
  // missing or swapped one is refused.
  for (auto [name, field] : {std::pair{"next ", &c.next}, std::pair{"numbers ", &c.numbers},
                             std::pair{"pairs ", &c.pairs}, std::pair{"tested ", &c.tested},
                             std::pair{"output-bytes ", &c.outputBytes}}) {
    const std::string_view line = lines[at++];
    if (!line.starts_with(name)) return std::nullopt;
    const std::optional<std::uint64_t> value = Decimal(line.substr(std::strlen(name)));
    if (!value) return std::nullopt;
    *field = *value;
  }
  // The older format ends here. Its output stays empty, and outputUnknown tells this from a run
  // that had no output file.
  if (c.outputUnknown) return c;
  std::string_view line = lines[at];
  if (line == "output-file none") return c;
  if (!line.starts_with("output-file ")) return std::nullopt;
  line.remove_prefix(12);
  std::string_view words[4];
  for (std::size_t i = 0; i < 4; ++i) {
    // The first three words end at a blank; the fourth, the path, takes all that is left.
    const auto blank = i < 3 ? line.find(' ') : line.size();
    if (blank == std::string_view::npos) return std::nullopt;
    words[i] = line.substr(0, blank);
    // For the last word blank + 1 lies one past the end, hence the limit.
    line.remove_prefix(std::min(line.size(), blank + 1));
  }
  const std::optional<std::uint64_t> device = Decimal(words[0]), inode = Decimal(words[1]);
  const std::optional<std::string> path = DecodePath(std::string(words[3]));
  // Encoding the path again must give the same word, which refuses a needless escape or a stray
  // blank and keeps one spelling for each path.
  if (!device || !inode || words[2].size() != 16 ||
      words[2].find_first_not_of("0123456789abcdef") != std::string_view::npos || !path ||
      path->empty() || EncodePath(*path) != words[3])
    return std::nullopt;
  // Cannot throw: the word was just found to be 16 hex digits, which fit in 64 bits.
  c.output = OutputMark{*device, *inode, std::stoull(std::string(words[2]), nullptr, 16), *path};
  return c;
}

Result<HeldFile> WriteCheckpoint(const std::filesystem::path& path, const Checkpoint& checkpoint) {
  // A checkpoint of any format, whole or begun (its writer killed in the midst): the header is
  // its first line, written with the rest in one write.
  RemoveStaleTemporaries(path,
                         [](std::string_view head) { return head.starts_with(kHeaderOfAny); });
  Result<HeldFile> written = ReplaceFileAtomically(path, FormatCheckpoint(checkpoint));
  if (!written) return Error{"the checkpoint: " + written.error()};
  return written;
}

Status CheckCheckpointPath(const std::filesystem::path& path) {
  struct stat info {};
  // Follows links, so a link to a regular file passes, and one that leads nowhere counts as no
  // file yet.
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return Ok();
    return Error{Failure("cannot read the checkpoint", path, errno)};
  }
  if (!S_ISREG(info.st_mode)) return NotARegularFile(path, info.st_mode);
  return Ok();
}

Result<HeldFile> HoldCheckpoint(const std::filesystem::path& path, const std::string& name) {
  // Without blocking, so that a FIFO put in its place cannot hold the run; the type is checked on
  // the open file itself.
  HeldFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.open()) {
    // A HeldFile that is not open tells the caller there is no checkpoint, which is not an error.
    if (errno == ENOENT) return HeldFile();
    return Error{Failure("cannot read the checkpoint", name, errno)};
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0)
    return Error{Failure("cannot read the checkpoint", name, errno)};
  if (!S_ISREG(info.st_mode)) return NotARegularFile(name, info.st_mode);
  // Does not wait: a lock held elsewhere is reported at once as a file in use, apart from other
  // failures of flock.
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Error{InUseByAnotherRun("the checkpoint " + name)};
    return Error{Failure("cannot lock the checkpoint", name, errno)};
  }
  return file;
}

Result<std::optional<Checkpoint>> ReadOpenCheckpoint(int fd, const std::string& name) {
  // One byte more than the cap, so that a file over the limit shows by filling it, without its
  // size being asked for.
  std::string text(kMaxCheckpointBytes + 1, '\0');
  std::size_t size = 0;
  while (size < text.size()) {
    // Reads at a given offset and leaves the descriptor's own position alone, so the same open
    // file can be read again. A short read just goes round the loop once more.
    const ssize_t n = ::pread(fd, text.data() + size, text.size() - size, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{Failure("cannot read the checkpoint", name, errno)};
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  if (size > kMaxCheckpointBytes) {
    return Error{"the checkpoint " + name + " is larger than any vampgen checkpoint (" +
                 std::to_string(kMaxCheckpointBytes / 1024) +
                 " KiB at most); it is not one, and is left alone"};
  }
  // Cuts off the unused zero bytes, which would otherwise fail the length test in ParseCheckpoint.
  text.resize(size);
  std::optional<Checkpoint> checkpoint = ParseCheckpoint(text);
  if (!checkpoint) {
    return Error{"the checkpoint " + name +
                 " is damaged or not a vampgen checkpoint; it is not trusted (remove it to start "
                 "afresh)"};
  }
  return checkpoint;
}

// Takes no lock, unlike HoldCheckpoint, so it can read a checkpoint while another run holds it.
Result<std::optional<Checkpoint>> ReadCheckpoint(const std::filesystem::path& path) {
  const HeldFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.open()) {
    if (errno == ENOENT) return std::optional<Checkpoint>();
    return Error{Failure("cannot read the checkpoint", path, errno)};
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0)
    return Error{Failure("cannot read the checkpoint", path, errno)};
  if (!S_ISREG(info.st_mode)) return NotARegularFile(path, info.st_mode);
  return ReadOpenCheckpoint(file.get(), path.string());
}

std::string InUseByAnotherRun(const std::string& what) {
  return what + " is in use by another vampgen run; wait for it to end, or give another file";
}

}  // namespace vampires::vampgen
