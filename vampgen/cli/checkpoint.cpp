#include "vampgen/cli/checkpoint.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "vampgen/cli/atomic_file.hpp"

namespace vampires::vampgen {
namespace {

constexpr const char* kHeader = "vampgen checkpoint 1";

// 64-bit FNV-1a: enough to tell a damaged or edited file from a written one.
std::uint64_t CheckSum(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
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
  return text + "check " + Hex(CheckSum(text)) + '\n';
}

std::optional<Checkpoint> ParseCheckpoint(const std::string& text) {
  const auto checkAt = text.rfind("check ");
  if (checkAt == std::string::npos || text.size() != checkAt + 6 + 16 + 1 || text.back() != '\n')
    return std::nullopt;
  if (text.substr(checkAt + 6, 16) != Hex(CheckSum(text.substr(0, checkAt)))) return std::nullopt;
  std::istringstream lines(text.substr(0, checkAt));
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return std::nullopt;
  Checkpoint c;
  if (!std::getline(lines, line) || !line.starts_with("run ")) return std::nullopt;
  c.run = line.substr(4);
  for (auto [name, field] :
       {std::pair{"next", &c.next}, std::pair{"numbers", &c.numbers}, std::pair{"pairs", &c.pairs},
        std::pair{"tested", &c.tested}, std::pair{"output-bytes", &c.outputBytes}}) {
    std::string key;
    if (!(lines >> key >> *field) || key != name) return std::nullopt;
  }
  return c;
}

std::string WriteCheckpoint(const std::filesystem::path& path, const Checkpoint& checkpoint) {
  RemoveStaleTemporaries(path);
  std::string error = ReplaceFileAtomically(path, FormatCheckpoint(checkpoint));
  return error.empty() ? "" : "the checkpoint: " + error;
}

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
                              " is damaged or not a vampgen checkpoint; it is not trusted (remove "
                              "it to start afresh)"};
  }
  return {checkpoint, ""};
}

}  // namespace vampires::vampgen
