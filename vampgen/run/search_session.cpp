#include "vampgen/run/search_session.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>

#include "vampgen/run/atomic_file.hpp"
#include "vampgen/run/file_kind.hpp"
#include "vampgen/run/progress_line.hpp"
#include "vampgen/run/resolved_path.hpp"

namespace vampires::vampgen {
namespace {

void AppendNumber(std::string& buffer, std::uint64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  buffer.append(digits, end);
}

std::filesystem::path LockPathOf(const std::filesystem::path& checkpoint) {
  return checkpoint.string() + ".lock";
}

}  // namespace

std::string RunIdentity(const SearchRequest& request, const SearchPlan& plan) {
  const char* output = request.output == Output::Pairs     ? "pairs"
                       : request.output == Output::Numbers ? "numbers"
                                                           : "counts";
  return "digits=" + std::to_string(plan.Digits()) + " range=" + std::to_string(plan.Range().low) +
         ":" + std::to_string(plan.Range().high) +
         " candidates=" + (request.candidates ? "yes" : "no") + " output=" + output;
}

SearchSession::SearchSession(const SearchRequest& request, std::ostream& out, std::ostream& err)
    : request_(request),
      out_(out),
      err_(err),
      plan_(request.digits, request.range),
      run_(RunIdentity(request, plan_)) {
  state_.run = run_;
  state_.next = plan_.Range().low;
  whole_ = state_;
}

// The lock file goes with the run that held it. Only an empty regular file is taken away, and only
// while it is still the one locked: a file of that name that is not vampgen's stays.
SearchSession::~SearchSession() {
  if (!lock_.open()) return;
  const std::filesystem::path path = LockPathOf(checkpoint_);
  struct stat held {
  }, named{};
  if (::fstat(lock_.get(), &held) == 0 && S_ISREG(held.st_mode) && held.st_size == 0 &&
      ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
      named.st_ino == held.st_ino) {
    ::unlink(path.c_str());
  }
}

std::uint64_t SearchSession::TotalWork() {
  if (!totalWork_) totalWork_ = CandidatePairs(plan_.Digits(), plan_.Range());
  return *totalWork_;
}

// Two runs on one checkpoint would overwrite each other's work (a job submitted again while the
// first still runs): the second is refused. The lock file stands beside the checkpoint's real
// place, where every link to it leads, and covers the checkpoint before there is one; the
// checkpoint itself is locked as a file once it is there (HoldCheckpoint), for hard links. The
// lock goes with the process, so a killed run leaves none behind, only the empty lock file.
Status SearchSession::LockCheckpoint() {
  const std::string path = LockPathOf(checkpoint_).string();
  // A run that ends removes the lock file: a lock taken on a file just removed guards nothing, so
  // the lock counts only once the name still leads to the file locked.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return Error{"cannot write " + path + ": " + std::strerror(errno)};
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      return Error{"the checkpoint's lock file " + path + " is " + KindOfFile(held.st_mode) +
                   ", not a regular file; remove it, or give another checkpoint file"};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK)
        return Error{InUseByAnotherRun("the checkpoint " + *request_.checkpoint)};
      return Error{"cannot lock " + path + ": " + std::strerror(error)};
    }
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      lock_ = HeldFile(fd);
      return Ok();
    }
    ::close(fd);
  }
  return Error{"cannot lock " + path + ": it keeps being replaced"};
}

Status SearchSession::CheckFilesApart() {
  if (!request_.checkpoint) return Ok();
  const std::string& checkpoint = *request_.checkpoint;
  Result<std::filesystem::path> resolved = ResolvedPath(checkpoint);
  if (!resolved) return Error{resolved.error()};
  checkpoint_ = *resolved;
  if (!request_.outputFile) return Ok();
  const std::string& output = *request_.outputFile;
  const Result<std::filesystem::path> listing = ResolvedPath(output);
  if (!listing) return Error{listing.error()};
  if (SameFile(output, checkpoint)) {
    return Error{"--output " + output + " and --checkpoint " + checkpoint +
                 " are the same file; give two different files"};
  }
  if (SameFile(output, LockPathOf(checkpoint_)) || IsTemporaryOf(checkpoint_, *listing)) {
    return Error{"--output " + output + " is one of the files that the checkpoint " + checkpoint +
                 " keeps beside it (its lock or its temporary files); give another file"};
  }
  return Ok();
}

// The checkpoint a regular file if there, the listing too; seen to before the lock file is made
// or anything is read or written.
Status SearchSession::CheckFileKinds() const {
  if (Status checkpoint = CheckCheckpointPath(*request_.checkpoint); !checkpoint) return checkpoint;
  if (!request_.outputFile) return Ok();
  return ListingFile::CheckPath(*request_.outputFile);
}

Status SearchSession::Resume(const Checkpoint& c) {
  const std::string& checkpoint = *request_.checkpoint;
  if (c.run != run_) {
    return Error{"the checkpoint " + checkpoint + " is of another run (" + c.run +
                 "), not of this one (" + run_ +
                 "); give the same options as then, or another checkpoint file"};
  }
  const std::optional<std::uint64_t> band = plan_.BandStartingAt(c.next);
  if (!band) {
    return Error{"the checkpoint " + checkpoint + " stops at " + std::to_string(c.next) +
                 ", which is not where work of this run can stop; it is not trusted"};
  }
  if (request_.outputFile) {
    const std::string& output = *request_.outputFile;
    if (c.outputUnknown) {
      return Error{"the checkpoint " + checkpoint +
                   " was written by an older vampgen, which did not record the file it wrote, so "
                   "it cannot vouch for " +
                   output + "; the file is left as it is (remove the checkpoint to start afresh)"};
    }
    if (!c.output) {
      return Error{"the checkpoint " + checkpoint +
                   " is of a run that printed to standard output, not to " + output +
                   "; leave out --output, or give another checkpoint file"};
    }
    // A finished listing is whole: nothing was written after its last checkpoint. A count is
    // written again.
    const bool finished = IsListing(request_.output) && c.next == plan_.Range().high;
    Result<ListingFile> file =
        ListingFile::Resume(output, *c.output, c.outputBytes, finished, checkpoint);
    if (!file) return Error{file.error()};
    file_.emplace(std::move(*file));
  } else if (c.output) {
    return Error{"the checkpoint " + checkpoint + " is of a run that wrote to " + c.output->path +
                 "; give --output " + c.output->path + " to resume it"};
  }
  state_ = c;
  state_.outputUnknown = false;
  KeepWhole();
  firstBand_ = *band;
  testedBefore_ = c.tested;
  if (c.next > plan_.Range().low && request_.output == Output::Numbers) lastProduct_ = c.next - 1;
  return Ok();
}

bool SearchSession::KeepPairs() const { return IsListing(request_.output); }

Status SearchSession::Start() {
  lastSave_ = std::chrono::steady_clock::now();
  if (request_.checkpoint) {
    if (checkpoint_.empty()) {
      if (Status apart = CheckFilesApart(); !apart) return apart;
    }
    if (Status kinds = CheckFileKinds(); !kinds) return kinds;
    if (Status locked = LockCheckpoint(); !locked) return locked;
    Result<HeldFile> held = HoldCheckpoint(checkpoint_, *request_.checkpoint);
    if (!held) return Error{held.error()};
    heldCheckpoint_ = std::move(*held);
    if (heldCheckpoint_.open()) {
      Result<std::optional<Checkpoint>> loaded =
          ReadOpenCheckpoint(heldCheckpoint_.get(), *request_.checkpoint);
      if (!loaded) return Error{loaded.error()};
      if (*loaded) return Resume(**loaded);
    }
  }
  if (request_.outputFile) {
    Result<ListingFile> file =
        ListingFile::Create(*request_.outputFile, request_.checkpoint.has_value());
    if (!file) return Error{file.error()};
    file_.emplace(std::move(*file));
  }
  KeepWhole();  // a checkpoint written before the first stretch is done names the listing too
  return Ok();
}

bool SearchSession::PrintOut(const std::string& text) {
  errno = 0;
  out_ << text;
  if (out_.flush()) return true;
  const int error = errno;
  err_ << "vampgen: cannot write standard output: " << std::strerror(error != 0 ? error : EIO)
       << '\n';
  return false;
}

bool SearchSession::WriteOut(const std::string& text) {
  if (file_) {
    if (Status written = file_->Write(text); !written) {
      err_ << "vampgen: " << written.error() << '\n';
      return false;
    }
  } else if (!PrintOut(text)) {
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
  if (!IsListing(request_.output)) {
    if (band.endsStretch) KeepWhole();
    return true;
  }
  std::string text;
  for (const FangPair& p : band.list) {
    if (request_.output == Output::Pairs) {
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
  if (!text.empty() && !WriteOut(text)) return false;
  if (band.endsStretch) KeepWhole();
  return true;
}

void SearchSession::KeepWhole() {
  whole_ = state_;
  if (file_) whole_.output = file_->Mark();
}

bool SearchSession::SaveProgress(bool now) {
  if (!request_.checkpoint) return true;
  const auto time = std::chrono::steady_clock::now();
  if (!now && time - lastSave_ < std::chrono::seconds(1)) return true;
  lastSave_ = time;
  if (file_) {
    // The listing must be on disk before a checkpoint says it is.
    if (Status synced = file_->Sync(); !synced) {
      err_ << "vampgen: " << synced.error() << '\n';
      return false;
    }
  }
  Result<HeldFile> written = WriteCheckpoint(checkpoint_, whole_);
  if (!written) {
    err_ << "vampgen: " << written.error() << '\n';
    return false;
  }
  // Held until the next takes its place, the one found at the start for the whole run.
  currentCheckpoint_ = std::move(*written);
  return true;
}

int SearchSession::Finish() {
  KeepWhole();  // every band is in
  if (!SaveProgress(true)) return kStatusFailure;
  std::string text;
  if (request_.output == Output::PairCount) {
    AppendNumber(text, state_.pairs);
    text += '\n';
  } else if (!IsListing(request_.output)) {
    AppendNumber(text, state_.numbers);
    text += '\n';
  }
  if (text.empty()) return kStatusOk;
  if (!WriteOut(text)) return kStatusFailure;
  if (file_ && countsToStandardOutputToo_ && !PrintOut(text)) return kStatusFailure;
  return kStatusOk;
}

int SearchSession::Interrupted(std::uint64_t tested) {
  if (!SaveProgress(true)) return kStatusFailure;
  const std::uint64_t total = TotalWork();
  tested = std::max(tested, whole_.tested);
  err_ << "vampgen: interrupted at " << PercentText(tested, total)
       << " of the work (candidate pairs tested)";
  if (!request_.checkpoint) {  // an MPI job ended from outside
    err_ << "; without --checkpoint none of it is kept.\n";
    return kStatusInterrupted;
  }
  err_ << ". The checkpoint " << *request_.checkpoint;
  if (tested == whole_.tested) {
    err_ << " holds all of it (every product below " << whole_.next << ")";
  } else {
    err_ << " holds " << PercentText(whole_.tested, total) << " (every product below "
         << whole_.next << "); a resume does the other "
         << PercentText(tested - whole_.tested, total) << ", the bands that were under way, again";
  }
  err_ << ". Run the same command again to resume.\n";
  return kStatusInterrupted;
}

}  // namespace vampires::vampgen
