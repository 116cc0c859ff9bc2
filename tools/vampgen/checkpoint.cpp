/*
 * Turns a Checkpoint into a short checksummed text and back, and keeps it in a file that is
 * replaced as a whole. Writing goes through a temporary file that is synced and then renamed over
 * the old one, so the final name holds either the previous state or the complete new one. Reading
 * takes in the entire file and verifies the checksum before any field is parsed. Failures come
 * back as message text, with an empty string for success.
 */
#include "tools/vampgen/checkpoint.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vampires::vampgen {
namespace {

constexpr const char* kHeader = "vampgen checkpoint 1";

// 64-bit FNV-1a: enough to tell a damaged or edited file from a written one.
std::uint64_t CheckSum(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  // Bytes are taken as unsigned: a negative char would be sign-extended and disturb the upper bits
  // of the hash. The multiplication wraps modulo 2^64, as the algorithm intends.
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string Hex(std::uint64_t value) {
  // Sixteen digits and the terminating zero. Padding keeps the width fixed (255 gives
  // 00000000000000ff), which ParseCheckpoint relies on.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Reads errno when called, so it has to run before any cleanup call that could change it.
std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

// Writes all of `text` to fd; false on an error (errno set).
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal that arrives before anything is written is no failure; the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string FormatCheckpoint(const Checkpoint& c) {
  std::ostringstream body;
  body << kHeader << '\n'
       << "run " << c.run << '\n'
       << "next " << c.next << '\n'
       << "numbers " << c.numbers << '\n'
       << "pairs " << c.pairs << '\n'
       << "tested " << c.tested << '\n'
       << "output-bytes " << c.outputBytes << '\n';
  const std::string text = body.str();
  // The sum covers everything before "check ", the last newline included; the parser must hash
  // exactly the same bytes.
  return text + "check " + Hex(CheckSum(text)) + '\n';
}

std::optional<Checkpoint> ParseCheckpoint(const std::string& text) {
  // Searches from the end because the run line is free text and might contain "check " itself.
  const auto checkAt = text.rfind("check ");
  // The tail must be exactly 6 characters of label, 16 digits and a newline, so a cut-off file or
  // one with bytes appended is refused.
  if (checkAt == std::string::npos || text.size() != checkAt + 6 + 16 + 1 || text.back() != '\n') return std::nullopt;
  if (text.substr(checkAt + 6, 16) != Hex(CheckSum(text.substr(0, checkAt)))) return std::nullopt;
  std::istringstream lines(text.substr(0, checkAt));
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return std::nullopt;
  Checkpoint c;
  if (!std::getline(lines, line) || !line.starts_with("run ")) return std::nullopt;
  c.run = line.substr(4);
  // The order must match FormatCheckpoint. A wrong key is noticed only after its number is stored,
  // which does no harm since c is then discarded.
  for (auto [name, field] : {std::pair{"next", &c.next}, std::pair{"numbers", &c.numbers},
                             std::pair{"pairs", &c.pairs}, std::pair{"tested", &c.tested},
                             std::pair{"output-bytes", &c.outputBytes}}) {
    std::string key;
    if (!(lines >> key >> *field) || key != name) return std::nullopt;
  }
  return c;
}

std::string WriteCheckpoint(const std::filesystem::path& path, const Checkpoint& checkpoint) {
  // One temporary name per checkpoint, so a run killed before its rename leaves nothing that
  // accumulates: the next write reuses it.
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return ErrnoText("cannot write the checkpoint", temporary);
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  const bool written = WriteAll(fd, FormatCheckpoint(checkpoint)) && ::fsync(fd) == 0;
  // Saved because close may overwrite errno, and the earlier failure is the one to report.
  const int writeErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    errno = written ? errno : writeErrno;
    std::string error = ErrnoText("cannot write the checkpoint", temporary);
    ::unlink(temporary.c_str());
    return error;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    std::string error = ErrnoText("cannot replace the checkpoint", path);
    ::unlink(temporary.c_str());
    return error;
  }
  // The rename itself is durable once the folder is synced.
  std::filesystem::path folder = path.parent_path();
  // A bare file name has no parent path; its folder is the current one.
  if (folder.empty()) folder = ".";
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return "";
}

// A file that does not exist gives neither a checkpoint nor an error, so the caller can tell a
// first run from an unreadable or damaged file, which gives a message.
LoadedCheckpoint ReadCheckpoint(const std::filesystem::path& path) {
  std::error_code missing;
  if (!std::filesystem::exists(path, missing) && !missing) return {};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {std::nullopt, ErrnoText("cannot read the checkpoint", path)};
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return {std::nullopt, ErrnoText("cannot read the checkpoint", path)};
  std::optional<Checkpoint> checkpoint = ParseCheckpoint(text.str());
  if (!checkpoint) {
    return {std::nullopt, "the checkpoint " + path.string() +
                              " is damaged or not a vampgen checkpoint; it is not trusted (remove it to start afresh)"};
  }
  return {checkpoint, ""};
}

}  // namespace vampires::vampgen
