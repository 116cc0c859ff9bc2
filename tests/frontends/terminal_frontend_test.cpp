// The terminal front-end driven in-process through a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "common/display.hpp"
#include "common/exit_status.hpp"
#include "common/program_end.hpp"
#include "frontends/terminal/terminal_io.hpp"
#include "frontends/terminal/terminal_session.hpp"
#include "tests/support/pty_terminal.hpp"

namespace vampires {
namespace {

using namespace std::chrono_literals;

// Compares field by field, since a memcmp of the whole struct would also take in any padding. The
// control characters are an array, so sizeof covers all of them.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Bytes typed before a Read wait in the terminal, so a test can type first and read on the same
// thread. Where Read must be seen to block, it runs through std::async and the test watches its
// future.
class TerminalFrontendTest : public ::testing::Test {
 protected:
  void Open(testing::PtyTerminal::Options options = {}) {
    pty_ = std::make_unique<testing::PtyTerminal>(options);
    ASSERT_TRUE(pty_->ok()) << pty_->error();
    auto made = pty_->MakeFrontend(TerminalOptions{ColourMode::Ansi16, 200});
    ASSERT_TRUE(made) << made.error();
    frontend_ = std::move(*made);
  }
  // An 80 x 24 terminal that takes the program's request for 80 x 25, as an xterm that allows
  // window operations does.
  void OpenTakingTheSizeRequest() {
    testing::PtyTerminal::Options stock;
    stock.rows = 24;
    pty_ = std::make_unique<testing::PtyTerminal>(stock);
    ASSERT_TRUE(pty_->ok()) << pty_->error();
    // The request has to be answered while this thread is still inside MakeFrontend, so a second
    // thread watches the output and resizes. Should an assertion below return early, the future's
    // destructor still waits for that thread.
    auto takes = std::async(std::launch::async, [&] {
      const bool asked = pty_->WaitForOutput("\x1b[8;25;80t", 5000);
      if (asked) pty_->Resize(80, 25);
      return asked;
    });
    TerminalOptions options{ColourMode::Ansi16, 200};
    // As long as the answering thread's own wait, so that a slow machine does not make the
    // front-end give up first.
    options.resizeWaitMs = 5000;
    auto made = pty_->MakeFrontend(options);
    ASSERT_TRUE(made) << made.error();
    frontend_ = std::move(*made);
    ASSERT_TRUE(takes.get()) << "asked for 80 x 25: " << pty_->output();
  }
  // The flag belongs to the whole process: left set by a test that raises SIGINT, it could reach
  // the next test as a Ctrl-Break nobody typed.
  void TearDown() override { BreakRequested().store(false); }

  // Declared before frontend_ and so destroyed after it: the front-end writes its leave text and
  // restores the modes when it goes, and needs its terminal for that.
  std::unique_ptr<testing::PtyTerminal> pty_;
  std::unique_ptr<Frontend> frontend_;
  Display display_;
};

TEST_F(TerminalFrontendTest, ReadDecodesWhatIsTyped) {
  Open();
  // Six keys in one burst, so each Read must take one key's bytes and leave the rest for the next:
  // ESC[A is Up (72), ESC O P is F1 (59), DEL becomes Backspace (8) and ESC[1~ is Home (71).
  pty_->Type("\x1b[Aq\x1bOP\r\x7f\x1b[1~");
  EXPECT_EQ(frontend_->Read(display_), Key::Scan(72));
  EXPECT_EQ(frontend_->Read(display_), Key::Char('q'));
  EXPECT_EQ(frontend_->Read(display_), Key::Scan(59));
  EXPECT_EQ(frontend_->Read(display_), Key::Char(13));
  EXPECT_EQ(frontend_->Read(display_), Key::Char(8));
  EXPECT_EQ(frontend_->Read(display_), Key::Scan(71));
}

TEST_F(TerminalFrontendTest, LoneEscIsDecided) {
  // How soon is KeyInput's to say, on fed times (key_input_test); here: it comes as Esc.
  Open();
  // ESC also opens the sequences of the arrow and function keys, so only the absence of further
  // bytes tells that it was the key itself.
  pty_->Type("\x1b");
  EXPECT_EQ(frontend_->Read(display_), Key::Char(27));
}

TEST_F(TerminalFrontendTest, TerminalModesAreTakenAndGivenBack) {
  // A terminal of its own instead of Open(), which makes terminal and front-end together and
  // leaves no moment to read the modes before they are changed.
  testing::PtyTerminal pty;
  ASSERT_TRUE(pty.ok()) << pty.error();
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slaveFd(), &before), 0);
  {
    // The front-end lives only in this block; its destructor at the end of it is what must bring
    // the old modes back.
    auto made = pty.MakeFrontend();
    ASSERT_TRUE(made) << made.error();
    auto frontend = std::move(*made);
    termios during{};
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &during), 0);
    // The masked value is 0 only if all three bits are clear: no echo, no waiting for a whole
    // line, no extended input processing.
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
    EXPECT_NE(during.c_lflag & ISIG, 0u) << "Ctrl-C must still raise SIGINT";
    EXPECT_EQ(during.c_iflag & (IXON | ICRNL), 0u) << "Ctrl-S, Ctrl-Q and CR reach the program";
    Display display;
    pty.Type("x");
    EXPECT_EQ(frontend->Read(display), Key::Char('x'));
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slaveFd(), &after), 0);
  EXPECT_TRUE(SameModes(before, after));
  // The bytes may still be on their way when the destructor returns, so wait for them before
  // taking the copy that both checks below use.
  ASSERT_TRUE(pty.WaitForOutput(TerminalSession::kLeaveText, 2000));
  const std::string output = pty.output();
  // Position 0: nothing may be written ahead of the enter text.
  EXPECT_EQ(output.find(TerminalSession::kEnterText), 0u);
  EXPECT_TRUE(output.ends_with(TerminalSession::kLeaveText));
}

TEST_F(TerminalFrontendTest, OneWritePerFrameAndNoneWhenNothingChanged) {
  Open();
  // Neighbouring cells differ in both character and attribute, for example cell 27 is 'B' with
  // attribute 27 and cell 300 is 'O' with 44. That makes the frame long and full of colour
  // changes, a hard case for a single write.
  for (int i = 0; i < kColumns * kRows; ++i)
    display_.text.cells[i] = Cell{char('A' + i % 26), uint8_t(i % 256)};
  // The counter is a running total, so each check takes the difference around one Read.
  const auto writes = [] { return TerminalCount().writes; };

  pty_->Type("a");
  uint64_t before = writes();
  EXPECT_EQ(frontend_->Read(display_), Key::Char('a'));
  EXPECT_EQ(writes() - before, 1u) << "a full screen in one write";

  pty_->Type("b");
  before = writes();
  EXPECT_EQ(frontend_->Read(display_), Key::Char('b'));
  EXPECT_EQ(writes() - before, 0u) << "the same screen again";

  // At takes column then row, while the cursor sequence has the row first: the cell at (1, 25) is
  // reached with ESC[25;1H. The two cells lie far apart, so the frame has to move the cursor
  // between them.
  display_.text.At(40, 12).ch = '*';
  display_.text.At(1, 25).ch = '*';
  pty_->Type("c");
  // What is left of the earlier full frame must arrive before the output is cleared, or it would
  // count towards the size measured below.
  ASSERT_TRUE(pty_->WaitUntilDrained(2000));
  pty_->ClearOutput();
  before = writes();
  EXPECT_EQ(frontend_->Read(display_), Key::Char('c'));
  EXPECT_EQ(writes() - before, 1u);
  ASSERT_TRUE(pty_->WaitUntilDrained(2000));
  EXPECT_NE(pty_->output().find("\x1b[25;1H"), std::string::npos);
  // Two cursor moves such as ESC[12;40H (8 bytes) and ESC[25;1H (7 bytes) with two characters make
  // 17 bytes; the limit leaves room for colour changes as well.
  EXPECT_LT(pty_->output().size(), 60u) << "two cells changed, not the whole screen";
}

TEST_F(TerminalFrontendTest, PollingMakesNoSystemCallPerPollAndStillFindsKeys) {
  Open();
  (void)frontend_->Poll(display_);
  // Taken after one first Poll, so that work done only at the start stays out of the figures.
  const TerminalCounters before = TerminalCount();
  constexpr long kPolls = 2'000'000;
  for (long i = 0; i < kPolls; ++i) ASSERT_FALSE(frontend_->Poll(display_).has_value());
  const TerminalCounters after = TerminalCount();
  // Under one clock read in 100 polls: for 2,000,000 polls the difference must stay below 20,000.
  // The input checks are held to the same limit.
  EXPECT_LT((after.clockReads - before.clockReads) * 100, uint64_t(kPolls));
  EXPECT_LT((after.inputChecks - before.inputChecks) * 100, uint64_t(kPolls));
  EXPECT_LE(after.writes - before.writes, 1u)
      << "the first frame at most; the screen never changed";

  pty_->Type("k");
  std::optional<Key> key;
  // As Poll looks at the input only now and then, a single call may well miss a key that is
  // already there; the loop asks again for up to 5 seconds.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!key && std::chrono::steady_clock::now() < deadline) key = frontend_->Poll(display_);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(*key, Key::Char('k'));
}

TEST_F(TerminalFrontendTest, CtrlCIsCtrlBreak) {
  Open();
  // raise returns only after the handler has run in this thread, so the flag can be checked on the
  // next line without waiting.
  raise(SIGINT);
  EXPECT_TRUE(BreakRequested().load());
  EXPECT_EQ(frontend_->Read(display_), Key::CtrlBreak());
}

TEST_F(TerminalFrontendTest, SignalWakesABlockedRead) {
  Open();
  auto read = std::async(std::launch::async, [&] { return frontend_->Read(display_); });
  // A timeout is the wanted result here: it shows that Read is blocked before the signal is sent.
  ASSERT_EQ(read.wait_for(100ms), std::future_status::timeout);
  // Unlike raise, kill addresses the process, so the handler may run on either thread. Read has to
  // wake even if its own system call was not the one interrupted.
  kill(getpid(), SIGINT);
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(read.get(), Key::CtrlBreak());
}

TEST_F(TerminalFrontendTest, SmallTerminalGetsAMessageAndAWait) {
  testing::PtyTerminal::Options small;
  small.columns = 70;
  small.rows = 20;
  Open(small);
  // A mark that the message does not contain, to tell the program's screen from it after the
  // resize.
  display_.text.At(1, 1).ch = '#';
  auto read = std::async(std::launch::async, [&] { return frontend_->Read(display_); });
  // Wrapped between words to the 70 columns there are, one line a row.
  ASSERT_TRUE(pty_->WaitForOutput(
      "\x1b[1;1HThis program needs a terminal of at least 80 x 25; this one is\x1b[2;1H"
      "70 x 20. Please enlarge it.",
      5000));
  // With the message drained and cleared, the cursor move to 1;1 found below can only come from
  // the new drawing, since the message starts with the same move.
  ASSERT_TRUE(pty_->WaitUntilDrained(2000));
  pty_->ClearOutput();
  pty_->Resize(100, 30);
  ASSERT_TRUE(pty_->WaitForOutput("\x1b[1;1H", 5000)) << "the screen is drawn again";
  EXPECT_NE(pty_->output().find('#'), std::string::npos);
  pty_->Type("y");
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(read.get(), Key::Char('y'));
}

// Ctrl-C at the message is Ctrl-Break, as anywhere (the tmux test sees its status).
TEST_F(TerminalFrontendTest, AtTheMessageQAndEscLeaveAsTheUserDoesAndOtherKeysAreDropped) {
  testing::PtyTerminal::Options stock;  // a terminal of 80 x 24 that keeps its size
  stock.rows = 24;
  for (const char* leave : {"q", "Q", "\x1b"}) {
    SCOPED_TRACE(leave);
    frontend_.reset();  // the last round's, before its terminal goes
    Open(stock);
    auto read = std::async(std::launch::async, [&] { return frontend_->Read(display_); });
    ASSERT_TRUE(pty_->WaitForOutput("Press q, Esc or Ctrl-C to leave.", 5000));
    // These must be dropped, not kept for later: a stored 'x' would come out of Read in place of
    // the end key expected below.
    pty_->Type("x\r ");
    ASSERT_EQ(read.wait_for(200ms), std::future_status::timeout) << "other keys act on nothing";
    pty_->Type(leave);
    ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
    // The key that leaves is not passed on as a character; Read turns it into an end with the
    // status of a normal exit.
    EXPECT_EQ(read.get(), Key::EndWith(kStatusOk));
  }
}

TEST_F(TerminalFrontendTest, ASmallWindowIsAskedFor80By25OnceAndGivenItsSizeBack) {
  // A failed ASSERT inside a helper returns only from the helper; this macro stops the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(OpenTakingTheSizeRequest());
  display_.text.At(1, 1).ch = '#';
  pty_->Type("k");
  EXPECT_EQ(frontend_->Read(display_), Key::Char('k'));
  ASSERT_TRUE(pty_->WaitUntilDrained(2000));
  EXPECT_EQ(pty_->output().find("needs a terminal"), std::string::npos) << "no message shown";
  EXPECT_NE(pty_->output().find('#'), std::string::npos);
  frontend_.reset();
  // The result is not checked here, because the check below fails with the end of the output as
  // its message if the text never came.
  pty_->WaitForOutput(std::string(TerminalSession::kLeaveText) + "\x1b[8;24;80t", 2000);
  const std::string out = pty_->output();
  EXPECT_TRUE(out.ends_with(std::string(TerminalSession::kLeaveText) + "\x1b[8;24;80t"))
      << "the old size asked back after the terminal is given back: "
      << ::testing::PrintToString(out.substr(out.size() > 80 ? out.size() - 80 : 0));
  // First and last position agree when there is just one request; that there is one at all was
  // asserted while opening.
  EXPECT_EQ(out.find("\x1b[8;25;80t"), out.rfind("\x1b[8;25;80t")) << "asked once";
}

TEST_F(TerminalFrontendTest, ARefusedRequestLeavesTheSizeAloneAndTheMessageUp) {
  testing::PtyTerminal::Options stock;
  stock.columns = 70;
  stock.rows = 20;
  Open(stock);
  auto read = std::async(std::launch::async, [&] { return frontend_->Read(display_); });
  ASSERT_TRUE(pty_->WaitForOutput("Press q, Esc or Ctrl-C to leave.", 5000));
  EXPECT_NE(pty_->output().find("\x1b[8;25;80t"), std::string::npos) << "asked, only to grow";
  pty_->Type("q");
  ASSERT_EQ(read.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(read.get(), Key::EndWith(kStatusOk));
  frontend_.reset();
  ASSERT_TRUE(pty_->WaitForOutput(TerminalSession::kLeaveText, 2000));
  // That nothing follows can only be seen by waiting: a late size request gets 100 ms to show up
  // after the leave text.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(pty_->output().ends_with(TerminalSession::kLeaveText)) << "no size asked back";
}

TEST_F(TerminalFrontendTest, AWindowResizedByTheUserKeepsItsSize) {
  ASSERT_NO_FATAL_FAILURE(OpenTakingTheSizeRequest());
  // The size is now neither the old 80 x 24 nor the 80 x 25 that was asked for, so no request for
  // 24 rows may follow the leave text at the end.
  pty_->Resize(100, 30);  // the user's own choice, after the program's
  pty_->Type("k");
  EXPECT_EQ(frontend_->Read(display_), Key::Char('k'));
  frontend_.reset();
  ASSERT_TRUE(pty_->WaitForOutput(TerminalSession::kLeaveText, 2000));
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(pty_->output().ends_with(TerminalSession::kLeaveText));
}

TEST_F(TerminalFrontendTest, ResizeRepaintsEverything) {
  Open();
  display_.text.At(5, 5).ch = '@';
  pty_->Type("a");
  EXPECT_EQ(frontend_->Read(display_), Key::Char('a'));
  ASSERT_TRUE(pty_->WaitUntilDrained(2000));
  pty_->ClearOutput();
  // The display stays as it was, so a frame of differences alone would hold no '@'. Finding it
  // again, along with the clear ESC[2J, proves a full repaint.
  pty_->Resize(90, 30);
  pty_->Type("b");
  EXPECT_EQ(frontend_->Read(display_), Key::Char('b'));
  ASSERT_TRUE(pty_->WaitUntilDrained(2000));
  EXPECT_NE(pty_->output().find('@'), std::string::npos);
  EXPECT_NE(pty_->output().find("\x1b[2J"), std::string::npos);
}

TEST_F(TerminalFrontendTest, HangUpEndsTheProgram) {
  Open();
  pty_->HangUp();
  // With the other side gone no key can ever come, so Read must neither block nor spin but return
  // an end with a status of its own.
  EXPECT_EQ(frontend_->Read(display_), Key::EndWith(kStatusTerminalLost));
}

TEST_F(TerminalFrontendTest, GraphicsFramesOnlyWhenThePictureChanges) {
  Open();
  const auto writes = [] { return TerminalCount().writes; };
  display_.graphicsMode = true;
  display_.graphics.At(10, 10) = 14;
  pty_->Type("1");
  uint64_t before = writes();
  EXPECT_EQ(frontend_->Read(display_), Key::Char('1'));
  EXPECT_EQ(writes() - before, 1u);

  pty_->Type("2");
  before = writes();
  EXPECT_EQ(frontend_->Read(display_), Key::Char('2'));
  EXPECT_EQ(writes() - before, 0u) << "the same picture is not sent again";

  // One pixel is enough to make the picture count as changed.
  display_.graphics.At(11, 10) = 14;
  pty_->Type("3");
  before = writes();
  EXPECT_EQ(frontend_->Read(display_), Key::Char('3'));
  EXPECT_EQ(writes() - before, 1u);

  // Back in text mode the whole text screen is drawn again, even though it never changed.
  display_.graphicsMode = false;
  // The mark shows that text is back; ESC[2J below shows that the whole screen was drawn and not
  // just this cell.
  display_.text.At(1, 1).ch = '%';
  ASSERT_TRUE(pty_->WaitUntilDrained(2000));
  pty_->ClearOutput();
  pty_->Type("4");
  EXPECT_EQ(frontend_->Read(display_), Key::Char('4'));
  ASSERT_TRUE(pty_->WaitUntilDrained(2000));
  EXPECT_NE(pty_->output().find("\x1b[2J"), std::string::npos);
  EXPECT_NE(pty_->output().find('%'), std::string::npos);
}

TEST(TerminalFrontend, NotATerminalIsRefused) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Both ends of a pipe are open and valid descriptors, so the refusal must come from their not
  // being terminals.
  const auto made = MakeTerminalFrontend(fds[0], fds[1]);
  ASSERT_FALSE(made);
  const std::string& error = made.error();
  EXPECT_NE(error.find("must be a terminal"), std::string::npos);
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace vampires
