#include "vampgen/search/search_session.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>

namespace vampires::vampgen {
namespace {

void AppendNumber(std::string& buffer, std::uint64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  buffer.append(digits, end);
}

bool IsListing(const Command& command) {
  return command.output == Output::kPairs || command.output == Output::kNumbers;
}

}  // namespace

std::string RunIdentity(const Command& command, const SearchPlan& plan) {
  const char* output = command.output == Output::kPairs     ? "pairs"
                       : command.output == Output::kNumbers ? "numbers"
                                                            : "counts";
  return "digits=" + std::to_string(plan.Digits()) + " range=" + std::to_string(plan.Range().low) +
         ":" + std::to_string(plan.Range().high) +
         " candidates=" + (command.candidates ? "yes" : "no") + " output=" + output;
}

SearchSession::SearchSession(const Command& command, std::ostream& out, std::ostream& err)
    : command_(command),
      out_(out),
      err_(err),
      plan_(command.digits ? *command.digits : *DigitsOfRange(*command.range),
            SearchRangeOf(command)),
      run_(RunIdentity(command, plan_)) {
  state_.run = run_;
  state_.next = plan_.Range().low;
}

SearchSession::~SearchSession() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

// Two runs on one checkpoint would overwrite each other's work (a job submitted again while the
// first still runs): the second is refused. The lock goes with the process, so a killed run
// leaves none behind, only the empty lock file.
bool SearchSession::LockCheckpoint() {
  std::string path = *command_.checkpoint;
  path += ".lock";
  lockFd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) {
    err_ << "vampgen: cannot write " << path << ": " << std::strerror(errno) << '\n';
    return false;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    err_ << "vampgen: the checkpoint " << *command_.checkpoint
         << " is in use by another vampgen run; wait for it to end, or give another file\n";
    return false;
  }
  return true;
}

bool SearchSession::KeepPairs() const { return IsListing(command_); }

bool SearchSession::Start() {
  lastSave_ = std::chrono::steady_clock::now();
  std::uint64_t keepBytes = 0;
  if (command_.checkpoint) {
    if (!LockCheckpoint()) return false;
    const LoadedCheckpoint loaded = ReadCheckpoint(*command_.checkpoint);
    if (!loaded.error.empty()) {
      err_ << "vampgen: " << loaded.error << '\n';
      return false;
    }
    if (loaded.checkpoint) {
      const Checkpoint& c = *loaded.checkpoint;
      const std::optional<std::uint64_t> band = plan_.BandStartingAt(c.next);
      if (c.run != run_) {
        err_ << "vampgen: the checkpoint " << *command_.checkpoint << " is of another run ("
             << c.run << "), not of this one (" << run_
             << "); give the same options as then, or another checkpoint file\n";
        return false;
      }
      if (!band) {
        err_ << "vampgen: the checkpoint " << *command_.checkpoint << " stops at " << c.next
             << ", which is not where work of this run can stop; it is not trusted\n";
        return false;
      }
      state_ = c;
      firstBand_ = *band;
      testedBefore_ = c.tested;
      keepBytes = c.outputBytes;
      if (c.next > plan_.Range().low && command_.output == Output::kNumbers)
        lastProduct_ = c.next - 1;
    }
  }
  if (command_.outputFile) {
    const std::filesystem::path path = *command_.outputFile;
    if (keepBytes > 0) {
      std::error_code error;
      const std::uintmax_t size = std::filesystem::file_size(path, error);
      if (error || size < keepBytes) {
        err_ << "vampgen: the output " << path.string() << " holds less than the checkpoint "
             << *command_.checkpoint << " records (" << keepBytes
             << " bytes); it cannot be resumed\n";
        return false;
      }
      std::filesystem::resize_file(path, keepBytes, error);
      if (error) {
        err_ << "vampgen: cannot resume the output " << path.string() << ": " << error.message()
             << '\n';
        return false;
      }
    }
    file_ = std::make_unique<std::ofstream>(
        path, std::ios::binary | (keepBytes > 0 ? std::ios::app : std::ios::trunc));
    if (!*file_) {
      err_ << "vampgen: cannot write " << path.string() << ": " << std::strerror(errno) << '\n';
      return false;
    }
  }
  return true;
}

bool SearchSession::WriteOut(const std::string& text) {
  std::ostream& stream = file_ ? *file_ : out_;
  stream << text;
  if (!stream.flush()) {
    const int error = errno;
    err_ << "vampgen: cannot write "
         << (file_ ? *command_.outputFile : std::string("standard output")) << ": "
         << std::strerror(error != 0 ? error : EIO) << '\n';
    return false;
  }
  state_.outputBytes += text.size();
  return true;
}

bool SearchSession::Add(const BandResult& band) {
  state_.numbers += band.numbers;
  state_.pairs += band.pairs;
  state_.tested += band.candidates;
  state_.next = plan_.BandAt(band.index).high;
  if (!IsListing(command_)) return true;
  std::string text;
  for (const FangPair& p : band.list) {
    if (command_.output == Output::kPairs) {
      AppendNumber(text, p.product);
      text += ' ';
      AppendNumber(text, p.first);
      text += ' ';
      AppendNumber(text, p.second);
      text += '\n';
    } else if (p.product != lastProduct_) {
      AppendNumber(text, p.product);
      text += '\n';
    }
    lastProduct_ = p.product;
  }
  return text.empty() || WriteOut(text);
}

// The listing must be on disk before a checkpoint says it is.
bool SearchSession::SyncOutput() {
  if (!file_) return true;
  const int fd = ::open(command_.outputFile->c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced)
    err_ << "vampgen: cannot write " << *command_.outputFile << ": " << std::strerror(errno)
         << '\n';
  return synced;
}

bool SearchSession::SaveProgress(bool now) {
  if (!command_.checkpoint) return true;
  const auto time = std::chrono::steady_clock::now();
  if (!now && time - lastSave_ < std::chrono::seconds(1)) return true;
  lastSave_ = time;
  if (!SyncOutput()) return false;
  if (const std::string error = WriteCheckpoint(*command_.checkpoint, state_); !error.empty()) {
    err_ << "vampgen: " << error << '\n';
    return false;
  }
  return true;
}

int SearchSession::Finish() {
  if (!SaveProgress(true)) return kStatusFailure;
  std::string text;
  if (command_.output == Output::kPairCount) {
    AppendNumber(text, state_.pairs);
    text += '\n';
  } else if (!IsListing(command_)) {
    AppendNumber(text, state_.numbers);
    text += '\n';
  }
  return text.empty() || WriteOut(text) ? kStatusOk : kStatusFailure;
}

int SearchSession::Interrupted() {
  if (!SaveProgress(true)) return kStatusFailure;
  const ProductRange range = plan_.Range();
  const double fraction =
      static_cast<double>(state_.next - range.low) / static_cast<double>(range.high - range.low);
  char percent[16];
  std::snprintf(percent, sizeof percent, "%.1f%%", 100.0 * fraction);
  err_ << "vampgen: interrupted; the checkpoint " << *command_.checkpoint
       << " holds the work done (products below " << state_.next << ", " << percent
       << " of the range). Run the same command again to resume.\n";
  return kStatusInterrupted;
}

}  // namespace vampires::vampgen
