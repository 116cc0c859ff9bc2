#include "vampgen/search/mpi_search.hpp"

#include <mpi.h>

#include <chrono>
#include <limits>
#include <map>
#include <ostream>
#include <thread>
#include <vector>

#include "common/exit_status.hpp"
#include "vampgen/cli/interrupt_guard.hpp"
#include "vampgen/cli/progress_line.hpp"
#include "vampgen/search/band_search.hpp"
#include "vampgen/search/local_search.hpp"
#include "vampgen/search/search_session.hpp"

namespace vampires::vampgen {
namespace {

enum Tag : int { kTagRequest = 1, kTagAssign, kTagResult, kTagList };
constexpr std::uint64_t kNoMoreBands = std::numeric_limits<std::uint64_t>::max();
constexpr int kCoordinator = 0;

// MPI_Init_thread and MPI_Finalize around the run; only the calling thread speaks MPI.
class MpiSession {
 public:
  MpiSession() {
    int provided = 0;
    MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
  }
  ~MpiSession() { MPI_Finalize(); }
  MpiSession(const MpiSession&) = delete;
  MpiSession& operator=(const MpiSession&) = delete;
  int Rank() const { return rank_; }
  int Size() const { return size_; }

 private:
  int rank_ = 0;
  int size_ = 1;
};

// The fixed part of a band's result on the wire; the pairs follow as a second message.
struct ResultHeader {
  std::uint64_t index, numbers, pairs, candidates, listed;
};

void SendResult(const BandResult& band) {
  const ResultHeader header{band.index, band.numbers, band.pairs, band.candidates,
                            band.list.size()};
  MPI_Send(&header, sizeof header / sizeof(std::uint64_t), MPI_UINT64_T, kCoordinator, kTagResult,
           MPI_COMM_WORLD);
  if (!band.list.empty()) {
    static_assert(sizeof(FangPair) == 3 * sizeof(std::uint64_t));
    MPI_Send(band.list.data(), static_cast<int>(3 * band.list.size()), MPI_UINT64_T, kCoordinator,
             kTagList, MPI_COMM_WORLD);
  }
}

BandResult ReceiveResult(int source) {
  ResultHeader header{};
  MPI_Recv(&header, sizeof header / sizeof(std::uint64_t), MPI_UINT64_T, source, kTagResult,
           MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  BandResult band{header.index, header.numbers, header.pairs, header.candidates, {}};
  if (header.listed > 0) {
    band.list.resize(header.listed);
    MPI_Recv(band.list.data(), static_cast<int>(3 * header.listed), MPI_UINT64_T, source, kTagList,
             MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  }
  return band;
}

// A searching rank: asks for a band whenever its window has room, sends each result back.
int RunWorker(const Command& command, const SearchPlan& plan, bool keepPairs) {
  BandSearch search(plan,
                    {.withTrailingZeros = command.candidates,
                     .keepPairs = keepPairs,
                     .threads = command.threads,
                     .bandsAhead = 2},
                    []() -> std::optional<std::uint64_t> {
                      const int ask = 0;
                      MPI_Send(&ask, 1, MPI_INT, kCoordinator, kTagRequest, MPI_COMM_WORLD);
                      std::uint64_t index = kNoMoreBands;
                      MPI_Recv(&index, 1, MPI_UINT64_T, kCoordinator, kTagAssign, MPI_COMM_WORLD,
                               MPI_STATUS_IGNORE);
                      if (index == kNoMoreBands) return std::nullopt;
                      return index;
                    });
  while (std::optional<BandResult> band = search.Next()) SendResult(*band);
  return kStatusOk;
}

// Rank 0: hands out bands in order to whichever rank asks, puts the results back in order.
int RunCoordinator(const Command& command, std::ostream& out, std::ostream& err, bool errIsTerminal,
                   int ranks) {
  SearchSession session(command, out, err);
  if (const Status started = session.Start(); !started) {
    err << "vampgen: " << started.error() << '\n' << std::flush;
    MPI_Abort(MPI_COMM_WORLD, kStatusFailure);
  }
  const SearchPlan& plan = session.Plan();
  const InterruptGuard interrupt(true);
  ProgressLine progress(err, errIsTerminal);
  const std::uint64_t total = errIsTerminal ? session.TotalWork() : 0;

  std::uint64_t nextToAssign = session.FirstBand();
  std::uint64_t nextToWrite = session.FirstBand();
  std::uint64_t outstanding = 0;
  int searching = ranks - 1;
  std::map<std::uint64_t, BandResult> arrived;
  while (searching > 0 || outstanding > 0) {
    // mpirun passes a Ctrl-C on as SIGTERM, and sends it too when a rank has died: keep what is
    // done and end the job.
    if (interrupt.Raised()) {
      progress.Leave(session.Tested(), total, session.TestedBefore());
      MPI_Abort(MPI_COMM_WORLD, session.Interrupted(session.Tested()));
    }
    int waiting = 0;
    MPI_Status status;
    MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status);
    if (!waiting) {
      // MPI's blocking receive spins a core while it waits; rank 0 has little to do, so it looks
      // for messages a thousand times a second and sleeps in between.
      progress.Update(session.Tested(), total, session.TestedBefore());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (status.MPI_TAG == kTagRequest) {
      int ask = 0;
      MPI_Recv(&ask, 1, MPI_INT, status.MPI_SOURCE, kTagRequest, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      std::uint64_t index = kNoMoreBands;
      if (nextToAssign < plan.BandCount()) {
        index = nextToAssign++;
        ++outstanding;
      } else {
        --searching;
      }
      MPI_Send(&index, 1, MPI_UINT64_T, status.MPI_SOURCE, kTagAssign, MPI_COMM_WORLD);
    } else if (status.MPI_TAG == kTagResult) {
      BandResult band = ReceiveResult(status.MPI_SOURCE);
      --outstanding;
      arrived.emplace(band.index, std::move(band));
      for (auto it = arrived.find(nextToWrite); it != arrived.end();
           it = arrived.find(nextToWrite)) {
        if (!session.Add(it->second) || !session.SaveProgress(false))
          MPI_Abort(MPI_COMM_WORLD, kStatusFailure);
        arrived.erase(it);
        ++nextToWrite;
      }
    }
  }
  progress.Clear();
  return session.Finish();
}

}  // namespace

int RunMpiSearch(const Command& command, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  if (command.estimate) {
    err << "vampgen: --estimate times this machine alone; run it without mpirun or --mpi\n";
    return kStatusUsage;
  }
  const MpiSession mpi;
  if (mpi.Size() == 1) return RunLocalSearch(command, out, err, errIsTerminal);
  if (mpi.Rank() == kCoordinator)
    return RunCoordinator(command, out, err, errIsTerminal, mpi.Size());
  const int digits = command.digits ? *command.digits : *DigitsOfRange(*command.range);
  const SearchPlan plan(digits, SearchRangeOf(command));
  return RunWorker(command, plan,
                   command.output == Output::kPairs || command.output == Output::kNumbers);
}

}  // namespace vampires::vampgen
