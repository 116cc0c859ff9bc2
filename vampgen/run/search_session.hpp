#pragma once
// One search run's results as they arrive band by band, in order: the listing written, the counts
// kept, the checkpoint loaded at the start and written as work is done. Used by the run on one
// machine and by the coordinating rank of an MPI run alike.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "common/exit_status.hpp"
#include "common/result.hpp"
#include "vampgen/run/checkpoint.hpp"
#include "vampgen/run/held_file.hpp"
#include "vampgen/run/listing_file.hpp"
#include "vampgen/run/search_request.hpp"
#include "vampgen/search/band_search.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::vampgen {

class SearchSession {
 public:
  SearchSession(const SearchRequest& request, std::ostream& out, std::ostream& err);
  ~SearchSession();
  SearchSession(const SearchSession&) = delete;
  SearchSession& operator=(const SearchSession&) = delete;

  // Whether the checkpoint and the listing are apart, compared as the files their names lead to
  // (every link followed, dangling ones too), the listing none of the files the checkpoint keeps
  // beside it: an error is a usage error, told before anything is made or read.
  Status CheckFilesApart();
  // Checks the files (apart, if not yet seen to), locks them, loads the checkpoint and opens the
  // output; an error (nothing written) when the run cannot start.
  Status Start();
  // A count goes to standard output as well as to --output (an MPI run, whose standard output
  // mpirun forwards and may lose).
  void CountsToStandardOutputToo() { countsToStandardOutputToo_ = true; }
  const SearchPlan& Plan() const { return plan_; }
  bool KeepPairs() const;
  std::uint64_t FirstBand() const { return firstBand_; }  // where the work resumes
  std::uint64_t TestedBefore() const { return testedBefore_; }
  std::uint64_t Tested() const { return state_.tested; }
  // The candidate pairs of the whole run: the measure of its work.
  std::uint64_t TotalWork();

  // The next band's result, in order; false when the output could not be written (told on err).
  bool Add(const BandResult& band);
  // Writes the checkpoint if one is kept and a second has passed since the last (or `now`). It
  // holds the bands up to the last that ended a stretch (BandResult::endsStretch), whose candidate
  // pairs are all counted.
  bool SaveProgress(bool now);
  // The end of a whole run: the final checkpoint and the count. Returns the exit status.
  int Finish();
  // The end of an interrupted run that had tested `tested` candidate pairs (as its progress line
  // last said, bands under way included): the checkpoint, and a word on what it holds, what a
  // resume does again, and how to resume (or, without a checkpoint, that nothing is kept).
  int Interrupted(std::uint64_t tested);

 private:
  Status CheckFileKinds() const;
  Status LockCheckpoint();
  Status Resume(const Checkpoint& checkpoint);
  bool WriteOut(const std::string& text);
  bool PrintOut(const std::string& text);
  void KeepWhole();

  const SearchRequest& request_;
  std::ostream& out_;
  std::ostream& err_;
  SearchPlan plan_;
  std::string run_;
  Checkpoint state_;  // every band added
  Checkpoint whole_;  // up to the last band that ended a stretch: what a checkpoint holds
  std::uint64_t firstBand_ = 0;
  std::uint64_t testedBefore_ = 0;
  std::optional<std::uint64_t> totalWork_;
  std::uint64_t lastProduct_ =
      0;  // for --numbers across band boundaries (a product never spans two)
  std::optional<ListingFile> file_;  // --output
  std::filesystem::path checkpoint_;  // resolved: where the checkpoint file is, links followed
  HeldFile lock_;                     // CHECKPOINT.lock, locked while the run lives
  HeldFile heldCheckpoint_;           // the checkpoint found at the start, locked
  HeldFile currentCheckpoint_;        // the last one written, locked until it is replaced
  bool countsToStandardOutputToo_ = false;
  std::chrono::steady_clock::time_point lastSave_;
};

// The description of a run that a checkpoint must match.
std::string RunIdentity(const SearchRequest& request, const SearchPlan& plan);

}  // namespace vampires::vampgen
