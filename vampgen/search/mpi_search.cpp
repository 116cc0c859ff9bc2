#include "vampgen/search/mpi_search.hpp"

#include <mpi.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <ostream>
#include <stop_token>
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

enum Tag : int { kTagRequest = 1, kTagAssign, kTagResult, kTagList, kTagAlive, kTagDone };
constexpr std::uint64_t kNoMoreBands = std::numeric_limits<std::uint64_t>::max();
constexpr int kCoordinator = 0;
// Every rank says it is alive this often (rank 0 whatever else it is doing: writing, syncing,
// checking a listing on resume). A rank silent for kSilence is taken as lost: a searching rank
// that hears nothing from rank 0 ends, rank 0 that hears nothing from a searching rank ends the
// job, so that it ends even where mpirun does not notice the loss (a stopped process, a node gone
// from the network, a hang in the MPI library). Twenty heartbeats missed in a row: a rank starved
// of its core for a few seconds on a crowded node is not taken for a lost one.
constexpr auto kHeartbeat = std::chrono::milliseconds(500);
constexpr auto kSilence = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(1);

// MPI_Init_thread and MPI_Finalize around the run. Calls into MPI are serialised: the searching
// ranks make them from their main thread alone, rank 0 from its main thread and its heartbeat.
class MpiSession {
 public:
  MpiSession() {
    MPI_Init_thread(nullptr, nullptr, MPI_THREAD_SERIALIZED, &provided_);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
  }
  ~MpiSession() { MPI_Finalize(); }
  MpiSession(const MpiSession&) = delete;
  MpiSession& operator=(const MpiSession&) = delete;
  int Rank() const { return rank_; }
  int Size() const { return size_; }
  // Whether a second thread may call MPI while the first does not.
  bool Serialized() const { return provided_ >= MPI_THREAD_SERIALIZED; }

 private:
  int provided_ = MPI_THREAD_SINGLE;
  int rank_ = 0;
  int size_ = 1;
};

// A heartbeat, sent without waiting for it to arrive.
void SendAlive(int rank) {
  static const int kAlive = 1;
  MPI_Request request;
  MPI_Isend(&kAlive, 1, MPI_INT, rank, kTagAlive, MPI_COMM_WORLD, &request);
  MPI_Request_free(&request);
}

// The fixed part of a band's result on the wire; the pairs follow as a second message.
struct ResultHeader {
  std::uint64_t index, numbers, pairs, candidates, listed;
};

// A searching rank's view of rank 0: every wait for it has a deadline, and so has its silence.
class CoordinatorWatch {
 public:
  CoordinatorWatch(int rank, std::ostream& err) : rank_(rank), err_(err) {}

  // Takes in the heartbeats that have come and sends one when due; ends the process once rank 0
  // has been silent too long.
  void Check() {
    Drain();
    if (Clock::now() - lastBeat_ >= kHeartbeat) {
      SendAlive(kCoordinator);
      lastBeat_ = Clock::now();
    }
    if (Clock::now() - lastHeard_ < kSilence) return;
    err_ << "vampgen: rank " << rank_ << " has heard nothing from the coordinator (rank 0) for "
         << kSilence.count()
         << " s: it is taken as lost, and this rank ends; the same mpirun command resumes the job "
            "from its checkpoint\n"
         << std::flush;
    // Not through MPI, which may be what hangs: mpirun sees the rank end and ends the job.
    std::_Exit(kStatusFailure);
  }
  void Heard() { lastHeard_ = Clock::now(); }
  void Drain() {
    for (int waiting = 1; waiting;) {
      MPI_Iprobe(kCoordinator, kTagAlive, MPI_COMM_WORLD, &waiting, MPI_STATUS_IGNORE);
      if (!waiting) break;
      int alive = 0;
      MPI_Recv(&alive, 1, MPI_INT, kCoordinator, kTagAlive, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      Heard();
    }
  }

  // Waits for the requests to complete, watching rank 0 meanwhile.
  void Wait(std::vector<MPI_Request>& requests) {
    for (;;) {
      int done = 0;
      MPI_Testall(static_cast<int>(requests.size()), requests.data(), &done, MPI_STATUSES_IGNORE);
      if (done) return;
      Check();
      std::this_thread::sleep_for(kPoll);
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  int rank_;
  std::ostream& err_;
  Clock::time_point lastHeard_ = Clock::now();
  Clock::time_point lastBeat_{};
};

void SendResult(const BandResult& band, CoordinatorWatch& watch) {
  const ResultHeader header{band.index, band.numbers, band.pairs, band.candidates,
                            band.list.size()};
  std::vector<MPI_Request> requests(1);
  MPI_Isend(&header, sizeof header / sizeof(std::uint64_t), MPI_UINT64_T, kCoordinator, kTagResult,
            MPI_COMM_WORLD, &requests[0]);
  if (!band.list.empty()) {
    static_assert(sizeof(FangPair) == 3 * sizeof(std::uint64_t));
    requests.emplace_back();
    MPI_Isend(band.list.data(), static_cast<int>(3 * band.list.size()), MPI_UINT64_T, kCoordinator,
              kTagList, MPI_COMM_WORLD, &requests[1]);
  }
  watch.Wait(requests);
}

std::optional<std::uint64_t> RequestBand(CoordinatorWatch& watch) {
  const int ask = 0;
  std::uint64_t index = kNoMoreBands;
  std::vector<MPI_Request> requests(2);
  MPI_Isend(&ask, 1, MPI_INT, kCoordinator, kTagRequest, MPI_COMM_WORLD, &requests[0]);
  MPI_Irecv(&index, 1, MPI_UINT64_T, kCoordinator, kTagAssign, MPI_COMM_WORLD, &requests[1]);
  watch.Wait(requests);
  watch.Heard();
  if (index == kNoMoreBands) return std::nullopt;
  return index;
}

// After its last result, a searching rank waits for rank 0 to have written everything before it
// finalises: a rank inside MPI_Finalize can no longer tell that rank 0 has gone.
void AwaitDone(CoordinatorWatch& watch) {
  for (int done = 0;;) {
    MPI_Iprobe(kCoordinator, kTagDone, MPI_COMM_WORLD, &done, MPI_STATUS_IGNORE);
    if (done) break;
    watch.Check();
    std::this_thread::sleep_for(kPoll);
  }
  int word = 0;
  MPI_Recv(&word, 1, MPI_INT, kCoordinator, kTagDone, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  watch.Drain();  // the heartbeats sent before it
}

// A searching rank: asks for a band whenever its window has room, sends each result back.
int RunWorker(const Command& command, const SearchPlan& plan, bool keepPairs, int rank,
              std::ostream& err) {
  CoordinatorWatch watch(rank, err);
  BandSearch search(plan,
                    {.withTrailingZeros = command.candidates,
                     .keepPairs = keepPairs,
                     .threads = command.threads,
                     .bandsAhead = 2},
                    [&] { return RequestBand(watch); });
  const auto tick = [&] {
    watch.Check();
    return true;
  };
  while (std::optional<BandResult> band = search.Next(tick)) SendResult(*band, watch);
  AwaitDone(watch);
  return kStatusOk;
}

// Rank 0's calls into MPI, one at a time, and its heartbeat to every other rank from a thread of
// its own, so that neither a slow disk nor a long check of the listing on resume silences it.
class CoordinatorLink {
 public:
  CoordinatorLink(int ranks, bool threaded) : ranks_(ranks) {
    if (threaded) heartbeat_ = std::jthread([this](std::stop_token stop) { Beat(stop); });
  }
  ~CoordinatorLink() { StopHeartbeat(); }
  CoordinatorLink(const CoordinatorLink&) = delete;
  CoordinatorLink& operator=(const CoordinatorLink&) = delete;

  std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
  // Without a heartbeat thread, the main loop beats whenever it is due.
  void BeatIfDue() {
    if (heartbeat_.joinable() || Clock::now() - lastBeat_ < kHeartbeat) return;
    SendHeartbeat();
  }
  void StopHeartbeat() {
    if (!heartbeat_.joinable()) return;
    heartbeat_.request_stop();
    wake_.notify_all();
    heartbeat_.join();
  }
  // Tells every searching rank that all is written and it may finalise; the heartbeat ends first,
  // so that no other thread calls MPI from here on.
  void SendDone() {
    StopHeartbeat();
    const int word = 0;
    for (int rank = 1; rank < ranks_; ++rank)
      MPI_Send(&word, 1, MPI_INT, rank, kTagDone, MPI_COMM_WORLD);
  }

 private:
  using Clock = std::chrono::steady_clock;
  void SendHeartbeat() {
    for (int rank = 1; rank < ranks_; ++rank) SendAlive(rank);
    lastBeat_ = Clock::now();
  }
  void Beat(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
      SendHeartbeat();
      wake_.wait_for(lock, stop, kHeartbeat, [] { return false; });
    }
  }

  int ranks_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  Clock::time_point lastBeat_{};
  std::jthread heartbeat_;
};

// The first searching rank not heard from for kSilence, or 0.
int SilentRank(const std::vector<std::chrono::steady_clock::time_point>& lastHeard) {
  const auto now = std::chrono::steady_clock::now();
  for (std::size_t rank = 1; rank < lastHeard.size(); ++rank) {
    if (now - lastHeard[rank] >= kSilence) return static_cast<int>(rank);
  }
  return 0;
}

// Rank 0: hands out bands in order to whichever rank asks, puts the results back in order.
int RunCoordinator(const Command& command, std::ostream& out, std::ostream& err, bool errIsTerminal,
                   const MpiSession& mpi) {
  CoordinatorLink link(mpi.Size(), mpi.Serialized());
  SearchSession session(command, out, err);
  if (const Status started = session.Start(); !started) {
    err << "vampgen: " << started.error() << '\n' << std::flush;
    const auto lock = link.Lock();
    MPI_Abort(MPI_COMM_WORLD, kStatusFailure);
  }
  const SearchPlan& plan = session.Plan();
  const InterruptGuard interrupt(true);
  ProgressLine progress(err, errIsTerminal);
  const std::uint64_t total = errIsTerminal ? session.TotalWork() : 0;

  std::uint64_t nextToAssign = session.FirstBand();
  std::uint64_t nextToWrite = session.FirstBand();
  std::uint64_t outstanding = 0;
  int searching = mpi.Size() - 1;
  std::map<std::uint64_t, BandResult> arrived;
  std::vector<std::chrono::steady_clock::time_point> lastHeard(static_cast<std::size_t>(mpi.Size()),
                                                               std::chrono::steady_clock::now());
  while (searching > 0 || outstanding > 0) {
    // mpirun passes a Ctrl-C on as SIGTERM, and sends it too when a rank has died: keep what is
    // done and end the job.
    if (interrupt.Raised()) {
      progress.Leave(session.Tested(), total, session.TestedBefore());
      const int status = session.Interrupted(session.Tested());
      const auto lock = link.Lock();
      MPI_Abort(MPI_COMM_WORLD, status);
    }
    int waiting = 0;
    MPI_Status status;
    std::optional<BandResult> band;
    {
      const auto lock = link.Lock();
      link.BeatIfDue();
      MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status);
      if (waiting)
        lastHeard[static_cast<std::size_t>(status.MPI_SOURCE)] = std::chrono::steady_clock::now();
      if (waiting && status.MPI_TAG == kTagAlive) {
        int alive = 0;
        MPI_Recv(&alive, 1, MPI_INT, status.MPI_SOURCE, kTagAlive, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
      } else if (waiting && status.MPI_TAG == kTagRequest) {
        int ask = 0;
        MPI_Recv(&ask, 1, MPI_INT, status.MPI_SOURCE, kTagRequest, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
        std::uint64_t index = kNoMoreBands;
        if (nextToAssign < plan.BandCount()) {
          index = nextToAssign++;
          ++outstanding;
        } else {
          --searching;
        }
        MPI_Send(&index, 1, MPI_UINT64_T, status.MPI_SOURCE, kTagAssign, MPI_COMM_WORLD);
      } else if (waiting && status.MPI_TAG == kTagResult) {
        ResultHeader header{};
        MPI_Recv(&header, sizeof header / sizeof(std::uint64_t), MPI_UINT64_T, status.MPI_SOURCE,
                 kTagResult, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        band = BandResult{header.index, header.numbers, header.pairs, header.candidates, {}};
        if (header.listed > 0) {
          band->list.resize(header.listed);
          MPI_Recv(band->list.data(), static_cast<int>(3 * header.listed), MPI_UINT64_T,
                   status.MPI_SOURCE, kTagList, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        }
      }
    }
    if (!waiting) {
      // Judged only with every message that has come taken in: a long write is no silence.
      if (const int lost = SilentRank(lastHeard); lost > 0) {
        progress.Clear();
        err << "vampgen: rank " << lost << " has been silent for " << kSilence.count()
            << " s: it is taken as lost, and the job ends; the same mpirun command resumes it "
               "from its checkpoint\n"
            << std::flush;
        session.SaveProgress(true);
        const auto lock = link.Lock();
        MPI_Abort(MPI_COMM_WORLD, kStatusFailure);
      }
      // MPI's blocking receive spins a core while it waits; rank 0 has little to do, so it looks
      // for messages a thousand times a second and sleeps in between.
      progress.Update(session.Tested(), total, session.TestedBefore());
      std::this_thread::sleep_for(kPoll);
      continue;
    }
    if (!band) continue;
    --outstanding;
    arrived.emplace(band->index, std::move(*band));
    // The writing and syncing happen outside MPI, while the heartbeat goes on.
    for (auto it = arrived.find(nextToWrite); it != arrived.end(); it = arrived.find(nextToWrite)) {
      if (!session.Add(it->second) || !session.SaveProgress(false)) {
        const auto lock = link.Lock();
        MPI_Abort(MPI_COMM_WORLD, kStatusFailure);
      }
      arrived.erase(it);
      ++nextToWrite;
    }
  }
  progress.Clear();
  const int status = session.Finish();
  link.SendDone();
  return status;
}

}  // namespace

int RunMpiSearch(const Command& command, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  const MpiSession mpi;
  if (mpi.Size() == 1) return RunLocalSearch(command, out, err, errIsTerminal);
  if (mpi.Rank() == kCoordinator) return RunCoordinator(command, out, err, errIsTerminal, mpi);
  const int digits = command.digits ? *command.digits : *DigitsOfRange(*command.range);
  const SearchPlan plan(digits, SearchRangeOf(command));
  return RunWorker(command, plan,
                   command.output == Output::kPairs || command.output == Output::kNumbers,
                   mpi.Rank(), err);
}

}  // namespace vampires::vampgen
