/*
 * Runs a whole search in one process and turns its outcome into an exit status. The session is
 * checked, then started, before its plan and first band are read. The band search draws band
 * numbers from a callback, and each result is added to the session and progress saved before the
 * next is fetched.
 */
#include "vampgen/run/local_search.hpp"

#include "vampgen/run/interrupt_guard.hpp"
#include "vampgen/run/progress_line.hpp"
#include "vampgen/run/search_session.hpp"
#include "vampgen/search/band_search.hpp"

namespace vampires::vampgen {

int RunLocalSearch(const SearchRequest& request, std::ostream& out, std::ostream& err,
                   bool errIsTerminal) {
  SearchSession session(request, out, err);
  if (const Status apart = session.CheckFilesApart(); !apart) {
    err << "vampgen: " << apart.error() << '\n';
    return kStatusUsage;
  }
  if (const Status started = session.Start(); !started) {
    err << "vampgen: " << started.error() << '\n';
    return kStatusFailure;
  }
  const SearchPlan& plan = session.Plan();
  // Without a checkpoint the guard is off: Raised stays false and the signals keep the handling
  // they had.
  const InterruptGuard interrupt(request.checkpoint.has_value());
  ProgressLine progress(err, errIsTerminal);
  const std::uint64_t total = errIsTerminal ? session.TotalWork() : 0;

  std::uint64_t next = session.FirstBand();
  BandSearch search(plan,
                    {.withTrailingZeros = request.candidates,
                     .keepPairs = session.KeepPairs(),
                     .threads = request.threads},
                    request.kernel, [&]() -> std::optional<std::uint64_t> {
                      if (next >= plan.BandCount()) return std::nullopt;
                      return next++;
                    });
  const std::uint64_t before = session.TestedBefore();
  const auto tick = [&] {
    progress.Update(before + search.CandidatesTested(), total, before);
    return !interrupt.Raised();
  };
  while (std::optional<BandResult> band = search.Next(tick)) {
    if (!session.Add(*band) || !session.SaveProgress(false)) return kStatusFailure;
    if (interrupt.Raised()) break;
  }
  // Tested again here because the loop can also end at its condition, without reaching the check
  // in its body.
  if (interrupt.Raised()) {
    const std::uint64_t done = before + search.CandidatesTested();
    progress.Leave(done, total, before);
    return session.Interrupted(done);
  }
  progress.Clear();
  return session.Finish();
}

}  // namespace vampires::vampgen
