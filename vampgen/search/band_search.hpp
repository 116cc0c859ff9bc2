#pragma once
// The threaded search of a plan's bands: workers take slices of the next few stretches of bands
// from one queue (so none idles at the end of one), and the calling thread receives each band
// whole, in order. Bands named one after the other are searched as stretches
// (SearchPlan::StretchAt).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "vampgen/scan/fang_scanner.hpp"
#include "vampgen/search/search_plan.hpp"

namespace vampires::vampgen {

// What one band held.
struct BandResult {
  std::uint64_t index = 0;    // in the plan
  std::uint64_t numbers = 0;  // distinct products
  std::uint64_t pairs = 0;
  std::uint64_t candidates = 0;  // candidate pairs tested
  std::vector<FangPair> list;    // the pairs by product, then first fang, when asked for
  // The last band of its stretch: the candidates of the stretch's bands are all counted once it
  // is in, so that the sum of `candidates` is exact here (a checkpoint is written only here).
  bool endsStretch = true;
};

struct BandSearchOptions {
  bool withTrailingZeros = false;
  bool keepPairs = false;  // fill BandResult::list; otherwise only the counts
  int threads = 1;
  std::size_t bandsAhead = 4;  // bands worked on at once (two stretches at least): bounds memory
  // 0: the whole search. Otherwise only about this many slices of each stretch, evenly spaced
  // (their first fangs' residues or runs), for timing the search (--estimate, benchmarks): the
  // results then hold only what those slices found.
  std::uint64_t itemsPerStretch = 0;
  // How many slices a thread a stretch is cut into when only some are taken: four times as many
  // as for the whole search, so that a sample stays small.
  static constexpr std::uint64_t kSampleSlicesPerThread = 256;
};

class BandSearch {
 public:
  // `nextBand` names the next band to search (an index of `plan`), or nullopt when there are no
  // more; it is called only from the thread that calls Next. `kernel` must run here.
  BandSearch(const SearchPlan& plan, const BandSearchOptions& options, ScanKernel kernel,
             std::function<std::optional<std::uint64_t>()> nextBand);
  // As above, with `stretchAt` telling how many bands from one just named make a stretch, in place
  // of SearchPlan::StretchAt. A caller handed pieces of work (an MPI rank) keeps each stretch to
  // its piece, so that no band of the next piece is asked for before it is needed.
  BandSearch(const SearchPlan& plan, const BandSearchOptions& options, ScanKernel kernel,
             std::function<std::optional<std::uint64_t>()> nextBand,
             std::function<std::uint64_t(std::uint64_t)> stretchAt);
  ~BandSearch();
  BandSearch(const BandSearch&) = delete;
  BandSearch& operator=(const BandSearch&) = delete;

  // The next band's result in the order the bands were named; nullopt when all are done. While it
  // waits, `tick` runs about ten times a second on the calling thread; when it returns false, Next
  // gives up waiting and returns nullopt. The candidates of a stretch are all in its last band's
  // result.
  std::optional<BandResult> Next(const std::function<bool()>& tick = {});

  // Candidate pairs tested so far, in finished and unfinished bands.
  std::uint64_t CandidatesTested() const { return tested_.load(std::memory_order_relaxed); }

 private:
  struct Work;
  void Refill();
  void SplitIntoBands(Work& work);
  void RunWorker();
  void SearchSlice(Work& work, std::uint64_t item, Hits& hits, LowGroupScan& table,
                   std::uint64_t& tested) const;

  const SearchPlan plan_;
  const BandSearchOptions options_;
  const ScanKernel kernel_;
  const Scanner scanner_;
  std::function<std::optional<std::uint64_t>()> nextBand_;
  std::function<std::uint64_t(std::uint64_t)> stretchAt_;

  std::mutex mutex_;
  std::condition_variable workAdded_, sliceDone_;
  std::deque<std::unique_ptr<Work>> window_;  // guarded by mutex_, as Work's counters and hits
  std::optional<std::uint64_t> pending_;      // a band named but not yet in a stretch
  std::deque<BandResult> ready_;              // bands of a finished stretch, not yet handed out
  std::vector<std::uint64_t> sortSpace_;      // the calling thread's, for sorting products
  // The product buffers of finished bands, kept for the next ones (guarded by mutex_): freed and
  // grown again, band after band, in the workers' malloc arenas, they would leave each arena
  // holding a band's worth, so that the peak grew with the run's length instead of its bands.
  std::vector<std::vector<std::uint64_t>> spareProducts_;
  bool noMoreBands_ = false;
  bool stopping_ = false;
  std::atomic<std::uint64_t> tested_{0};
  std::vector<std::jthread> workers_;
};

}  // namespace vampires::vampgen
