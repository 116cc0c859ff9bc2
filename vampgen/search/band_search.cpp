#include "vampgen/search/band_search.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "vampgen/search/divisor_pairs.hpp"
#include "vampgen/search/second_fang_runs.hpp"

namespace vampires::vampgen {
namespace {

constexpr std::uint64_t kChunk = Scanner::kChunk;
// Below this many second fangs a first fang's scan is cheaper without the table. Measured on one
// thread over slices of 10^9 candidates: at 24, against 128, the bottom and the middle of 16
// digits took 0.65 of the time and the top of 18 digits 0.86, the rest the same; at 8 the bottom
// and the middle of 18 digits (some 7 second fangs a first fang) took 1.3 to 1.4 times as long.
constexpr std::uint64_t kShortRun = 24;

bool ByProductThenFirst(const FangPair& x, const FangPair& y) {
  return x.product != y.product ? x.product < y.product : x.first < y.first;
}

// Sorts products of [low, high) by their offsets from low, sixteen bits a pass from the lowest
// (a stretch spans below 2^48 products: at most three passes). The calling thread sorts each
// stretch while the workers go on; a comparison sort took about 4% of a run's CPU time.
void SortProducts(std::vector<std::uint64_t>& products, std::vector<std::uint64_t>& spare,
                  std::uint64_t low, std::uint64_t high) {
  if (products.size() < 4096 || high - low > (std::uint64_t{1} << 48)) {
    std::sort(products.begin(), products.end());
    return;
  }
  spare.resize(products.size());
  std::vector<std::uint32_t> counts(std::size_t{1} << 16);
  for (int shift = 0; shift < 64 && ((high - low - 1) >> shift) != 0; shift += 16) {
    std::fill(counts.begin(), counts.end(), 0);
    for (const std::uint64_t p : products) ++counts[(p - low) >> shift & 0xffff];
    std::uint32_t at = 0;
    for (std::uint32_t& count : counts) at += std::exchange(count, at);
    for (const std::uint64_t p : products) spare[counts[(p - low) >> shift & 0xffff]++] = p;
    products.swap(spare);
  }
}

}  // namespace

// One stretch of consecutive bands being searched as one: its first fangs cut into slices (items),
// either runs of consecutive first fangs or, where tables pay, runs of residues a mod 10000.
struct BandSearch::Work {
  std::uint64_t index = 0;  // the first band's
  std::uint64_t bands = 1;
  ProductRange band;  // the products of all its bands
  ARange as;
  bool byLowDigits = false;
  bool byProducts = false;  // few products for many first fangs: each product factored
  std::uint64_t slice = 1;
  std::uint64_t items = 0;
  std::uint64_t stride = 1;    // items taken: 0, stride, 2 stride, ... (all but when sampling)
  std::uint64_t nextItem = 0;  // the rest guarded by mutex_
  std::uint64_t itemsLeft = 0;
  std::uint64_t candidates = 0;
  Hits hits;
};

BandSearch::BandSearch(const SearchPlan& plan, const BandSearchOptions& options, ScanKernel kernel,
                       std::function<std::optional<std::uint64_t>()> nextBand)
    : BandSearch(plan, options, kernel, std::move(nextBand),
                 [this](std::uint64_t index) { return plan_.StretchAt(index); }) {}

BandSearch::BandSearch(const SearchPlan& plan, const BandSearchOptions& options, ScanKernel kernel,
                       std::function<std::optional<std::uint64_t>()> nextBand,
                       std::function<std::uint64_t(std::uint64_t)> stretchAt)
    : plan_(plan),
      options_(options),
      kernel_(kernel),
      scanner_(plan.Digits(), options.withTrailingZeros, kernel),
      nextBand_(std::move(nextBand)),
      stretchAt_(std::move(stretchAt)) {
  Refill();
  const int threads = std::max(1, options_.threads);
  for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { RunWorker(); });
}

BandSearch::~BandSearch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workAdded_.notify_all();
  workers_.clear();
}

// Names bands until the window is full; the calling thread only.
void BandSearch::Refill() {
  const FangBounds fangs = FangBoundsOf(plan_.Digits());
  const auto threads = static_cast<std::uint64_t>(std::max(1, options_.threads));
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      // Stretches for about bandsAhead bands, and two at least, so that none idles at a
      // stretch's end.
      std::uint64_t bands = 0;
      for (const auto& w : window_) bands += w->bands;
      const std::size_t ahead = std::max<std::size_t>(1, options_.bandsAhead);
      if (noMoreBands_ || window_.size() >= ahead || (window_.size() >= 2 && bands >= ahead))
        return;
    }
    const std::optional<std::uint64_t> index =
        pending_ ? std::exchange(pending_, std::nullopt) : nextBand_();
    auto work = std::make_unique<Work>();
    bool last = !index;
    if (index) {
      // The bands that follow join the stretch as long as they come in order.
      const std::uint64_t wanted = stretchAt_(*index);
      while (work->bands < wanted) {
        const std::optional<std::uint64_t> next = nextBand_();
        if (!next) {
          last = true;
          break;
        }
        if (*next != *index + work->bands) {
          pending_ = next;
          break;
        }
        ++work->bands;
      }
      work->index = *index;
      work->band = {plan_.BandAt(*index).low, plan_.BandAt(*index + work->bands - 1).high};
      work->as = FirstFangsOf(fangs, work->band.low, work->band.high);
      work->hits.keepPairs = options_.keepPairs;
      work->byProducts = FactoringPays(fangs, work->band.low, work->band.high);
      if (work->byProducts) {
        const std::uint64_t width = work->band.high - work->band.low;
        work->slice = std::max<std::uint64_t>(1, width / (threads * 16));
        work->items = CeilDiv(width, work->slice);
      } else if (work->as.first <= work->as.last) {
        const std::uint64_t span = work->as.last - work->as.first + 1;
        work->byLowDigits = scanner_.UsesLowTables() && span >= 8 * kChunk;
        const std::uint64_t perThread =
            options_.itemsPerStretch > 0 ? BandSearchOptions::kSampleSlicesPerThread : 64;
        if (work->byLowDigits) {
          work->slice = std::max<std::uint64_t>(1, kChunk / (threads * perThread));
          work->items = CeilDiv(kChunk, work->slice);
        } else {
          work->slice = std::max<std::uint64_t>(16, span / (threads * perThread));
          work->items = CeilDiv(span, work->slice);
        }
      }
      if (options_.itemsPerStretch > 0)
        work->stride = std::max<std::uint64_t>(1, work->items / options_.itemsPerStretch);
      work->itemsLeft = CeilDiv(work->items, work->stride);
    }
    {
      std::lock_guard lock(mutex_);
      if (index) {
        if (!spareProducts_.empty()) {
          work->hits.products = std::move(spareProducts_.back());
          spareProducts_.pop_back();
        }
        window_.push_back(std::move(work));
      }
      if (last) noMoreBands_ = true;
    }
    workAdded_.notify_all();
  }
}

void BandSearch::RunWorker() {
  Hits hits;
  LowGroupScan table(plan_.Digits(), kernel_);
  std::unique_lock lock(mutex_);
  for (;;) {
    Work* work = nullptr;
    workAdded_.wait(lock, [&] {
      if (stopping_) return true;
      for (const auto& w : window_) {
        if (w->nextItem < w->items) {
          work = w.get();
          return true;
        }
      }
      return noMoreBands_ && window_.empty();
    });
    if (!work) return;
    const std::uint64_t item = work->nextItem;
    work->nextItem += work->stride;
    lock.unlock();
    hits.keepPairs = work->hits.keepPairs;
    hits.Clear();
    std::uint64_t tested = 0;
    SearchSlice(*work, item, hits, table, tested);
    tested_.fetch_add(tested, std::memory_order_relaxed);
    lock.lock();
    work->hits.pairs.insert(work->hits.pairs.end(), hits.pairs.begin(), hits.pairs.end());
    work->hits.products.insert(work->hits.products.end(), hits.products.begin(),
                               hits.products.end());
    work->candidates += tested;
    if (--work->itemsLeft == 0) sliceDone_.notify_all();
  }
}

void BandSearch::SearchSlice(Work& work, std::uint64_t item, Hits& hits, LowGroupScan& table,
                             std::uint64_t& tested) const {
  const FangBounds fangs = FangBoundsOf(plan_.Digits());
  const std::uint64_t maxFang = fangs.max;
  const ProductRange band = work.band;
  if (work.byProducts) {
    const std::uint64_t from = band.low + item * work.slice;
    const std::uint64_t to = std::min(band.high, from + work.slice);
    for (std::uint64_t p = from; p < to; ++p) {
      for (const FangPair& pair : CandidateDivisorPairs(p, fangs)) {
        ++tested;
        scanner_.Confirm(pair.first, pair.second, hits);
      }
    }
    return;
  }
  if (!work.byLowDigits) {
    const std::uint64_t from = work.as.first + item * work.slice;
    const std::uint64_t to = std::min(work.as.last, from + work.slice - 1);
    ForEachSecondFangRun(from, to, 1, band.low, band.high, maxFang,
                         [&](std::uint64_t a, BRange range) {
                           scanner_.Scan(a, range, hits);
                           tested += range.count;
                         });
    return;
  }
  const std::uint64_t fromResidue = item * work.slice;
  const std::uint64_t toResidue = std::min(kChunk, fromResidue + work.slice);
  for (std::uint64_t r = fromResidue; r < toResidue; ++r) {
    bool built = false;
    const std::uint64_t firstA = work.as.first + (r + kChunk - work.as.first % kChunk) % kChunk;
    ForEachSecondFangRun(firstA, work.as.last, kChunk, band.low, band.high, maxFang,
                         [&](std::uint64_t a, BRange range) {
                           tested += range.count;
                           // A short run of second fangs does not pay for the table's set-up a
                           // first fang: in a slice narrow against its first fangs most get only
                           // a few.
                           if (range.count < kShortRun) {
                             scanner_.Scan(a, range, hits);
                             return;
                           }
                           if (!built) {
                             table.SetResidue(static_cast<std::uint32_t>(r));
                             built = true;
                           }
                           scanner_.ScanWithLowTable(a, range, table, hits);
                         });
  }
}

std::optional<BandResult> BandSearch::Next(const std::function<bool()>& tick) {
  if (!ready_.empty()) {
    BandResult result = std::move(ready_.front());
    ready_.pop_front();
    return result;
  }
  std::unique_ptr<Work> work;
  {
    std::unique_lock lock(mutex_);
    if (window_.empty()) return std::nullopt;
    Work& front = *window_.front();
    while (!sliceDone_.wait_for(lock, std::chrono::milliseconds(100),
                                [&] { return front.itemsLeft == 0; })) {
      if (tick) {
        lock.unlock();
        if (!tick()) return std::nullopt;
        lock.lock();
      }
    }
    work = std::move(window_.front());
    window_.pop_front();
  }
  Refill();
  SplitIntoBands(*work);
  BandResult result = std::move(ready_.front());
  ready_.pop_front();
  return result;
}

// The stretch's pairs in order, cut at its bands' boundaries into one result a band. Its candidates
// go to its last band: they are counted for the stretch as a whole.
void BandSearch::SplitIntoBands(Work& work) {
  const auto resultOf = [&](std::uint64_t k) {
    BandResult result;
    result.index = work.index + k;
    result.endsStretch = k + 1 == work.bands;
    if (result.endsStretch) result.candidates = work.candidates;
    return result;
  };
  if (options_.keepPairs) {
    std::vector<FangPair>& pairs = work.hits.pairs;
    std::sort(pairs.begin(), pairs.end(), ByProductThenFirst);
    auto from = pairs.begin();
    for (std::uint64_t k = 0; k < work.bands; ++k) {
      const std::uint64_t high = plan_.BandAt(work.index + k).high;
      const auto to = std::partition_point(from, pairs.end(),
                                           [&](const FangPair& p) { return p.product < high; });
      BandResult result = resultOf(k);
      result.list.assign(from, to);
      result.pairs = result.list.size();
      for (std::size_t i = 0; i < result.list.size(); ++i) {
        result.numbers += i == 0 || result.list[i].product != result.list[i - 1].product;
      }
      ready_.push_back(std::move(result));
      from = to;
    }
    return;
  }
  std::vector<std::uint64_t>& products = work.hits.products;
  SortProducts(products, sortSpace_, work.band.low, work.band.high);
  auto from = products.begin();
  for (std::uint64_t k = 0; k < work.bands; ++k) {
    const std::uint64_t high = plan_.BandAt(work.index + k).high;
    const auto to = std::lower_bound(from, products.end(), high);
    BandResult result = resultOf(k);
    result.pairs = static_cast<std::uint64_t>(to - from);
    for (auto p = from; p != to; ++p) result.numbers += p == from || *p != *(p - 1);
    ready_.push_back(std::move(result));
    from = to;
  }
  products.clear();
  std::lock_guard lock(mutex_);
  spareProducts_.push_back(std::move(products));
}

}  // namespace vampires::vampgen
