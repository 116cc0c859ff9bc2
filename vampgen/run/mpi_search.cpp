#include "vampgen/run/mpi_search.hpp"

#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/exit_status.hpp"
#include "vampgen/run/interrupt_guard.hpp"
#include "vampgen/run/local_search.hpp"
#include "vampgen/run/progress_line.hpp"
#include "vampgen/run/search_session.hpp"
#include "vampgen/scan/fang_math.hpp"
#include "vampgen/search/band_search.hpp"

namespace vampires::vampgen {
namespace {

// The messages' MPI tags; kTagInterrupt: a searching rank was sent SIGINT or SIGTERM, and rank 0
// stops the job.
constexpr int kTagRequest = 1, kTagAssign = 2, kTagResult = 3, kTagList = 4, kTagAlive = 5,
              kTagDone = 6, kTagBye = 7, kTagInterrupt = 8;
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

// Ends the process if MPI_Finalize has not returned within kSilence: it waits for every rank, and
// one stopped or gone at that moment (after the last word between them) would hold this one for
// ever.
class FinalizeDeadline {
 public:
  explicit FinalizeDeadline(int rank)
      : message_("vampgen: rank " + std::to_string(rank) +
                 " could not close its part of the MPI job within " +
                 std::to_string(kSilence.count()) +
                 " s (another rank is stopped or gone); it ends without waiting further\n"),
        watch_([this](std::stop_token stop) {
          std::unique_lock lock(mutex_);
          wake_.wait_for(lock, stop, kSilence, [] { return false; });
          if (stop.stop_requested()) return;
          [[maybe_unused]] const ssize_t written =
              ::write(STDERR_FILENO, message_.data(), message_.size());
          std::_Exit(kStatusFailure);
        }) {}
  ~FinalizeDeadline() {
    watch_.request_stop();
    wake_.notify_all();
  }
  FinalizeDeadline(const FinalizeDeadline&) = delete;
  FinalizeDeadline& operator=(const FinalizeDeadline&) = delete;

 private:
  const std::string message_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread watch_;  // last: it uses the members above
};

// MPI_Init_thread and MPI_Finalize around the run. Calls into MPI are serialised: the searching
// ranks make them from their main thread alone, rank 0 from its main thread and its heartbeat.
class MpiSession {
 public:
  MpiSession() {
    MPI_Init_thread(nullptr, nullptr, MPI_THREAD_SERIALIZED, &provided_);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
  }
  ~MpiSession() {
    const FinalizeDeadline deadline(rank_);
    MPI_Finalize();
  }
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

// A word of one int (a heartbeat, an interrupt), sent without waiting for it to arrive.
void SendWord(int rank, int tag) {
  static const int kWord = 1;
  MPI_Request request;
  MPI_Isend(&kWord, 1, MPI_INT, rank, tag, MPI_COMM_WORLD, &request);
  MPI_Request_free(&request);
}

void SendAlive(int rank) { SendWord(rank, kTagAlive); }

// The fixed part of a band's result on the wire; the pairs follow as a second message.
struct ResultHeader {
  std::uint64_t index, numbers, pairs, candidates, listed, endsStretch;
};

// A piece of work on the wire: bands first .. first + count - 1, one stretch; none when count is 0.
struct Piece {
  std::uint64_t first = 0, count = 0;
};

// A searching rank's view of rank 0: every wait for it has a deadline, and so has its silence.
class CoordinatorWatch {
 public:
  CoordinatorWatch(int rank, const InterruptGuard& interrupt, std::ostream& err)
      : rank_(rank), interrupt_(interrupt), err_(err) {}

  // Takes in the heartbeats that have come and sends one when due; passes an interrupt on to rank
  // 0, which writes the checkpoint and ends the job; ends the process once rank 0 has been silent
  // too long.
  void Check() {
    Drain();
    if (interrupt_.Raised() && !interruptSent_) {
      SendWord(kCoordinator, kTagInterrupt);
      interruptSent_ = true;
    }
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
  const InterruptGuard& interrupt_;
  bool interruptSent_ = false;
  std::ostream& err_;
  Clock::time_point lastHeard_ = Clock::now();
  Clock::time_point lastBeat_{};
};

void SendResult(const BandResult& band, CoordinatorWatch& watch) {
  const ResultHeader header{band.index,      band.numbers,     band.pairs,
                            band.candidates, band.list.size(), band.endsStretch};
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

Piece RequestPiece(CoordinatorWatch& watch) {
  const int ask = 0;
  Piece piece;
  std::vector<MPI_Request> requests(2);
  MPI_Isend(&ask, 1, MPI_INT, kCoordinator, kTagRequest, MPI_COMM_WORLD, &requests[0]);
  MPI_Irecv(&piece, 2, MPI_UINT64_T, kCoordinator, kTagAssign, MPI_COMM_WORLD, &requests[1]);
  watch.Wait(requests);
  watch.Heard();
  return piece;
}

// The bands of the pieces rank 0 hands this rank, one at a time, for its search, which takes
// each piece as one stretch.
class PieceSource {
 public:
  explicit PieceSource(CoordinatorWatch& watch) : watch_(watch) {}
  std::optional<std::uint64_t> Next() {
    if (next_ == end_ && !finished_) {
      const Piece piece = RequestPiece(watch_);
      finished_ = piece.count == 0;
      next_ = piece.first;
      end_ = piece.first + piece.count;
    }
    if (next_ == end_) return std::nullopt;
    return next_++;
  }
  // How many bands from `index`, the one just named, are left in its piece.
  std::uint64_t StretchAt(std::uint64_t index) const { return index < end_ ? end_ - index : 1; }

 private:
  CoordinatorWatch& watch_;
  std::uint64_t next_ = 0, end_ = 0;
  bool finished_ = false;
};

// After its last result, a searching rank waits for rank 0 to have written everything before it
// finalises: a rank inside MPI_Finalize can no longer tell that rank 0 has gone. Its last word
// tells rank 0 that it goes.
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
  std::vector<MPI_Request> bye(1);
  MPI_Isend(&word, 1, MPI_INT, kCoordinator, kTagBye, MPI_COMM_WORLD, &bye[0]);
  watch.Wait(bye);
}

// A searching rank: asks for a piece whenever its window has room, sends each band's result back.
int RunWorker(const SearchRequest& request, const SearchPlan& plan, bool keepPairs, int rank,
              std::ostream& err) {
  // mpirun passes a Ctrl-C on as SIGTERM to every rank, and SIGKILL a second later: a searching
  // rank does not end by it but tells rank 0, which keeps what is done and ends the job.
  const InterruptGuard interrupt(true);
  CoordinatorWatch watch(rank, interrupt, err);
  PieceSource pieces(watch);
  BandSearch search(
      plan,
      {.withTrailingZeros = request.candidates,
       .keepPairs = keepPairs,
       .threads = request.threads,
       .bandsAhead = 2},
      request.kernel, [&] { return pieces.Next(); },
      [&](std::uint64_t index) { return pieces.StretchAt(index); });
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

// When each searching rank was last heard from, and whether it has gone (said its last word).
class RankSilence {
 public:
  explicit RankSilence(int ranks)
      : lastHeard_(static_cast<std::size_t>(ranks), Clock::now()),
        gone_(static_cast<std::size_t>(ranks), false) {}
  void Heard(int rank) { lastHeard_[static_cast<std::size_t>(rank)] = Clock::now(); }
  void Gone(int rank) { gone_[static_cast<std::size_t>(rank)] = true; }
  // The first searching rank, not gone, that has not been heard from for kSilence; or 0.
  int Silent() const {
    const auto now = Clock::now();
    for (std::size_t rank = 1; rank < lastHeard_.size(); ++rank) {
      if (!gone_[rank] && now - lastHeard_[rank] >= kSilence) return static_cast<int>(rank);
    }
    return 0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::vector<Clock::time_point> lastHeard_;
  std::vector<bool> gone_;
};

// Takes in a message nobody waits for (none is expected), so that it does not stay first in line.
void DiscardMessage(const MPI_Status& status) {
  int bytes = 0;
  MPI_Get_count(&status, MPI_BYTE, &bytes);
  std::vector<char> buffer(static_cast<std::size_t>(std::max(bytes, 0)));
  MPI_Recv(buffer.data(), bytes, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
}

// The next piece of work from band `next` on: a whole stretch, so that each first fang gets a
// long run, but no more than half a rank's share of the bands left: each rank holds two pieces at
// once (its window), so that at the end of a run none holds much more than the others while they
// idle.
std::uint64_t PieceAt(const SearchPlan& plan, std::uint64_t next, int searchers) {
  const std::uint64_t share =
      CeilDiv(plan.BandCount() - next, 2 * static_cast<std::uint64_t>(std::max(1, searchers)));
  return std::clamp<std::uint64_t>(share, 1, plan.StretchAt(next));
}

// Whether rank 0 names every piece it hands out on standard error (VAMPGEN_MPI_TRACE set and not
// empty), to see how the work was shared.
bool TracePieces() {
  const char* value = std::getenv("VAMPGEN_MPI_TRACE");
  return value != nullptr && *value != '\0';
}

[[noreturn]] void EndJobForSilence(int rank, bool workDone, SearchSession& session,
                                   ProgressLine& progress, CoordinatorLink& link,
                                   std::ostream& err) {
  progress.Clear();
  err << "vampgen: rank " << rank << " has been silent for " << kSilence.count()
      << " s: it is taken as lost, and the job ends; "
      << (workDone ? "all of the work was done and written before it fell silent\n"
                   : "the same mpirun command resumes it from its checkpoint\n")
      << std::flush;
  if (!workDone) session.SaveProgress(true);
  const auto lock = link.Lock();
  MPI_Abort(MPI_COMM_WORLD, kStatusFailure);
  std::_Exit(kStatusFailure);  // MPI_Abort does not return
}

// Tells every searching rank that all is written and it may finalise, and waits for each to say
// it goes: MPI_Finalize waits for every rank, so one that fell silent after its last result
// would hold rank 0 in it for ever. The heartbeat ends last, so that no other thread calls MPI
// from then on.
void CloseJob(int ranks, RankSilence& silence, SearchSession& session, ProgressLine& progress,
              CoordinatorLink& link, std::ostream& err) {
  const int word = 0;
  std::vector<MPI_Request> sent(static_cast<std::size_t>(ranks - 1));
  {
    const auto lock = link.Lock();
    for (int rank = 1; rank < ranks; ++rank) {
      MPI_Isend(&word, 1, MPI_INT, rank, kTagDone, MPI_COMM_WORLD,
                &sent[static_cast<std::size_t>(rank - 1)]);
    }
  }
  for (int left = ranks - 1; left > 0;) {
    int waiting = 0;
    {
      const auto lock = link.Lock();
      link.BeatIfDue();
      MPI_Status status;
      MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status);
      if (waiting) {
        silence.Heard(status.MPI_SOURCE);
        if (status.MPI_TAG == kTagBye) {
          silence.Gone(status.MPI_SOURCE);
          --left;
        }
        DiscardMessage(status);
      }
    }
    if (waiting) continue;
    if (const int lost = silence.Silent(); lost > 0)
      EndJobForSilence(lost, true, session, progress, link, err);
    std::this_thread::sleep_for(kPoll);
  }
  {
    const auto lock = link.Lock();
    MPI_Waitall(ranks - 1, sent.data(), MPI_STATUSES_IGNORE);  // each was taken before its bye
  }
  link.StopHeartbeat();
}

// Rank 0: hands out pieces of bands in order to whichever rank asks, puts the results back in
// order.
int RunCoordinator(const SearchRequest& request, std::ostream& out, std::ostream& err,
                   bool errIsTerminal, const MpiSession& mpi) {
  CoordinatorLink link(mpi.Size(), mpi.Serialized());
  SearchSession session(request, out, err);
  // mpirun's forwarding of standard output may lose the count: it goes to --output too.
  session.CountsToStandardOutputToo();
  if (const Status apart = session.CheckFilesApart(); !apart) {
    err << "vampgen: " << apart.error() << '\n' << std::flush;
    const auto lock = link.Lock();
    MPI_Abort(MPI_COMM_WORLD, kStatusUsage);
  }
  if (const Status started = session.Start(); !started) {
    err << "vampgen: " << started.error() << '\n' << std::flush;
    const auto lock = link.Lock();
    MPI_Abort(MPI_COMM_WORLD, kStatusFailure);
  }
  const SearchPlan& plan = session.Plan();
  const InterruptGuard interrupt(true);
  ProgressLine progress(err, errIsTerminal);
  const std::uint64_t total = errIsTerminal ? session.TotalWork() : 0;

  const bool trace = TracePieces();
  std::uint64_t nextToAssign = session.FirstBand();
  std::uint64_t nextToWrite = session.FirstBand();
  std::uint64_t outstanding = 0;  // bands handed out whose results have not come
  int searching = mpi.Size() - 1;
  std::map<std::uint64_t, BandResult> arrived;
  RankSilence silence(mpi.Size());
  bool rankInterrupted = false;  // a searching rank was sent SIGINT or SIGTERM
  while (searching > 0 || outstanding > 0) {
    // mpirun passes a Ctrl-C on as SIGTERM to every rank, and sends it too when a rank has died:
    // keep what is done and end the job, within the second before mpirun's SIGKILL.
    if (interrupt.Raised() || rankInterrupted) {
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
      if (waiting) silence.Heard(status.MPI_SOURCE);
      if (waiting && (status.MPI_TAG == kTagAlive || status.MPI_TAG == kTagInterrupt)) {
        int word = 0;
        MPI_Recv(&word, 1, MPI_INT, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
        rankInterrupted = rankInterrupted || status.MPI_TAG == kTagInterrupt;
      } else if (waiting && status.MPI_TAG == kTagRequest) {
        int ask = 0;
        MPI_Recv(&ask, 1, MPI_INT, status.MPI_SOURCE, kTagRequest, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
        Piece piece;
        if (nextToAssign < plan.BandCount()) {
          piece = {nextToAssign, PieceAt(plan, nextToAssign, mpi.Size() - 1)};
          nextToAssign += piece.count;
          outstanding += piece.count;
        } else {
          --searching;
        }
        MPI_Send(&piece, 2, MPI_UINT64_T, status.MPI_SOURCE, kTagAssign, MPI_COMM_WORLD);
        if (trace && piece.count > 0) {
          err << "vampgen: rank " << status.MPI_SOURCE << " takes bands " << piece.first << " to "
              << piece.first + piece.count - 1 << " of " << plan.BandCount() << '\n'
              << std::flush;
        }
      } else if (waiting && status.MPI_TAG == kTagResult) {
        ResultHeader header{};
        MPI_Recv(&header, sizeof header / sizeof(std::uint64_t), MPI_UINT64_T, status.MPI_SOURCE,
                 kTagResult, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        band = BandResult{header.index, header.numbers,         header.pairs, header.candidates,
                          {},           header.endsStretch != 0};
        if (header.listed > 0) {
          band->list.resize(header.listed);
          MPI_Recv(band->list.data(), static_cast<int>(3 * header.listed), MPI_UINT64_T,
                   status.MPI_SOURCE, kTagList, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        }
      }
    }
    if (!waiting) {
      // Judged only with every message that has come taken in: a long write is no silence.
      if (const int lost = silence.Silent(); lost > 0)
        EndJobForSilence(lost, false, session, progress, link, err);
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
  CloseJob(mpi.Size(), silence, session, progress, link, err);
  return status;
}

}  // namespace

int RunMpiSearch(const SearchRequest& request, std::ostream& out, std::ostream& err,
                 bool errIsTerminal) {
  const MpiSession mpi;
  if (mpi.Size() == 1) return RunLocalSearch(request, out, err, errIsTerminal);
  if (mpi.Rank() == kCoordinator) return RunCoordinator(request, out, err, errIsTerminal, mpi);
  const SearchPlan plan(request.digits, request.range);
  return RunWorker(request, plan, IsListing(request.output), mpi.Rank(), err);
}

}  // namespace vampires::vampgen
