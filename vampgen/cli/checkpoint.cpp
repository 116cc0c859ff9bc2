/*
 * Turns a search's progress into a short text of lines and back, and keeps that text in one file.
 * Formatting closes the text with a check sum over everything before it; parsing verifies that sum
 * before it looks at a field, then expects the fields in the order they were written. Writing
 * replaces the file whole, while reading checks the type of the opened file and bounds its size
 * before parsing. A missing file means no checkpoint yet; a file that is there but does not parse
 * is an error.
 */
#include "vampgen/cli/checkpoint.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "vampgen/cli/atomic_file.hpp"
#include "vampgen/cli/file_kind.hpp"

namespace vampires::vampgen {
namespace {

constexpr const char* kHeader = "vampgen checkpoint 2";
// Format 1 had no output-file line; such a checkpoint is still good for a run without --output.
constexpr const char* kOlderHeader = "vampgen checkpoint 1";

// 64-bit FNV-1a: enough to tell a damaged or edited file from a written one.
std::uint64_t CheckSum(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  // Taken as unsigned char, a byte above 0x7f is not sign-extended, so the sum is the same whether
  // plain char is signed or not.
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Zero-padded to 16 digits, so 255 gives "00000000000000ff"; ParseCheckpoint relies on this fixed
// width. The array holds the digits and the closing NUL.
std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// A path as one word of a line: bytes other than printable ASCII, blanks and '%' as %XX.
std::string EncodePath(const std::string& path) {
  // "/a b%" becomes "/a%20b%25". With no blank left in it the path can be read back with >>, and
  // escaping '%' itself keeps decoding unambiguous.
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

// The reverse of EncodePath. Only upper-case hex digits are accepted, as that is all EncodePath
// writes; a '%' without two of them gives nullopt.
std::optional<std::string> DecodePath(const std::string& word) {
  std::string path;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      path += word[i];
      continue;
    }
    const auto digit = [&](std::size_t at) -> int {
      // A position past the end reads as a blank, which is no digit, so a word cut off after "%4"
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

// Closes the descriptor on every way out.
struct Descriptor {
  // Negative when the open failed, and then there is nothing to close. Keep one owner for each
  // descriptor: a copy would close the same number again.
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string FormatCheckpoint(const Checkpoint& c) {
  std::ostringstream body;
  // ParseCheckpoint reads these lines in exactly this order, so change both together. The run text
  // goes in unescaped and must stay on one line.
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
  // The sum covers each byte before "check ", the last line break included.
  return text + "check " + Hex(CheckSum(text)) + '\n';
}

std::optional<Checkpoint> ParseCheckpoint(const std::string& text) {
  // The last "check " is the one that counts, since the run text might hold the same word. After
  // it must come exactly 16 digits and a line break, so a cut-off or extended text fails on its
  // length.
  const auto checkAt = text.rfind("check ");
  if (checkAt == std::string::npos || text.size() != checkAt + 6 + 16 + 1 || text.back() != '\n')
    return std::nullopt;
  if (text.substr(checkAt + 6, 16) != Hex(CheckSum(text.substr(0, checkAt)))) return std::nullopt;
  std::istringstream lines(text.substr(0, checkAt));
  std::string line;
  if (!std::getline(lines, line) || (line != kHeader && line != kOlderHeader)) return std::nullopt;
  Checkpoint c;
  c.outputUnknown = line == kOlderHeader;
  if (!std::getline(lines, line) || !line.starts_with("run ")) return std::nullopt;
  // Taken as a whole line, because the run text contains blanks.
  c.run = line.substr(4);
  for (auto [name, field] :
       {std::pair{"next", &c.next}, std::pair{"numbers", &c.numbers}, std::pair{"pairs", &c.pairs},
        std::pair{"tested", &c.tested}, std::pair{"output-bytes", &c.outputBytes}}) {
    std::string key;
    // A number too large for 64 bits fails the stream and is refused, as is a key out of its
    // place.
    if (!(lines >> key >> *field) || key != name) return std::nullopt;
  }
  if (!c.outputUnknown) {
    std::string key, first;
    if (!(lines >> key >> first) || key != "output-file") return std::nullopt;
    // Read as a word first, because either "none" or a device number can stand here.
    if (first != "none") {
      OutputMark mark;
      std::string hash, path;
      std::istringstream device(first);
      if (!(device >> mark.device) || !(lines >> mark.inode >> hash >> path) || hash.size() != 16 ||
          hash.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
      // The checks above leave exactly 16 hex digits, which fit 64 bits, so stoull cannot throw
      // here.
      mark.hash = std::stoull(hash, nullptr, 16);
      const std::optional<std::string> decoded = DecodePath(path);
      if (!decoded) return std::nullopt;
      mark.path = *decoded;
      c.output = mark;
    }
  }
  std::string rest;
  // Nothing may follow the last expected field, not even when the check sum matches.
  if (lines >> rest) return std::nullopt;
  return c;
}

Status WriteCheckpoint(const std::filesystem::path& path, const Checkpoint& checkpoint) {
  RemoveStaleTemporaries(path);
  if (Status written = ReplaceFileAtomically(path, FormatCheckpoint(checkpoint)); !written)
    return Error{"the checkpoint: " + written.error()};
  return Ok();
}

Status CheckCheckpointPath(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // No file yet is fine: the first write creates it.
    if (errno == ENOENT) return Ok();
    return Error{Failure("cannot read the checkpoint", path, errno)};
  }
  if (!S_ISREG(info.st_mode)) return NotARegularFile(path, info.st_mode);
  return Ok();
}

Result<std::optional<Checkpoint>> ReadCheckpoint(const std::filesystem::path& path) {
  // Without blocking, so that a FIFO put in its place cannot hold the run; the type is checked on
  // the open file itself.
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) {
    if (errno == ENOENT) return std::optional<Checkpoint>();
    return Error{Failure("cannot read the checkpoint", path, errno)};
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0)
    return Error{Failure("cannot read the checkpoint", path, errno)};
  if (!S_ISREG(info.st_mode)) return NotARegularFile(path, info.st_mode);
  // One byte more than the limit: if that byte gets filled the file is too large, and the rest
  // need not be read.
  std::string text(kMaxCheckpointBytes + 1, '\0');
  std::size_t size = 0;
  while (size < text.size()) {
    const ssize_t n = ::read(file.fd, text.data() + size, text.size() - size);
    // A signal interrupted the read before any byte came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{Failure("cannot read the checkpoint", path, errno)};
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  if (size > kMaxCheckpointBytes) {
    return Error{"the checkpoint " + path.string() + " is larger than any vampgen checkpoint (" +
                 std::to_string(kMaxCheckpointBytes / 1024) +
                 " KiB at most); it is not one, and is left alone"};
  }
  // Drops the unused zero bytes, which would otherwise make the parser's length check fail.
  text.resize(size);
  std::optional<Checkpoint> checkpoint = ParseCheckpoint(text);
  if (!checkpoint) {
    return Error{"the checkpoint " + path.string() +
                 " is damaged or not a vampgen checkpoint; it is not trusted (remove it to start "
                 "afresh)"};
  }
  return checkpoint;
}

}  // namespace vampires::vampgen
