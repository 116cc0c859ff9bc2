// explore10 on a pseudo-terminal of the test's own, the test playing the terminal: it answers the
// start-up graphics query as a sixel, a kitty or a plain terminal would (or the program is told
// its means by VAMPIRES_GRAPHICS), presses P, and reads what reaches the terminal. The plot must
// arrive whole in that means, with its points where they belong, and a key must give the text
// menu back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/framebuffer.hpp"
#include "tests/support/work_dir.hpp"

extern char** environ;

namespace vampires {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kKittyDelete = "\x1b_Ga=d,d=A,q=2\x1b\\";
constexpr std::string_view kMenuText = "Tallomere - All 108,625";

// A program started on the slave side of a new pseudo-terminal, as its controlling terminal and
// its standard input, output and error. Everything it writes is collected by the Wait calls, which
// also answer its device-attributes query with `reply` (once).
class ProgramOnPty {
 public:
  struct Setup {
    fs::path program;
    fs::path workDir;
    const char* graphicsEnv = nullptr;  // VAMPIRES_GRAPHICS, or unset
    std::string reply;                  // what the terminal answers to the graphics query
    winsize size{25, 80, 800, 500};     // rows, columns, pixel width, pixel height
  };

  explicit ProgramOnPty(Setup setup) : setup_(std::move(setup)) {}
  ~ProgramOnPty() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  ProgramOnPty(const ProgramOnPty&) = delete;
  ProgramOnPty& operator=(const ProgramOnPty&) = delete;

  // Empty on success, otherwise what failed.
  std::string Start() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
      return std::string("no pseudo-terminal: ") + std::strerror(errno);
    const char* slaveName = ptsname(master_);
    if (slaveName == nullptr) return "no pseudo-terminal name";
    const std::string slavePath = slaveName;
    if (ioctl(master_, TIOCSWINSZ, &setup_.size) != 0) return "cannot set the terminal size";

    // Everything the child needs is made before fork: it only calls what is safe after it.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry = *e;
      if (entry.starts_with("VAMPIRES_GRAPHICS=") || entry.starts_with("COLORTERM=") ||
          entry.starts_with("TERM="))
        continue;
      env.emplace_back(entry);
    }
    env.emplace_back("TERM=xterm-256color");
    if (setup_.graphicsEnv != nullptr)
      env.push_back(std::string("VAMPIRES_GRAPHICS=") + setup_.graphicsEnv);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = setup_.program.string();
    const std::string workDir = setup_.workDir.string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    pid_ = fork();
    if (pid_ < 0) return std::string("fork: ") + std::strerror(errno);
    if (pid_ == 0) {
      setsid();
      const int slave = open(slavePath.c_str(), O_RDWR);
      if (slave < 0) _exit(126);
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      if (slave > 2) close(slave);
      if (chdir(workDir.c_str()) != 0) _exit(126);
      execve(program.c_str(), argv, envp.data());
      _exit(127);
    }
    return "";
  }

  void Type(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  const std::string& output() const { return output_; }
  // Where the output of the next step starts.
  std::size_t Mark() const { return output_.size(); }

  // Reads the program's output until `done(output)` holds or `limit` passes.
  bool WaitFor(const std::function<bool(std::string_view)>& done,
               std::chrono::milliseconds limit = 30s) {
    const auto deadline = Clock::now() + limit;
    while (!done(output_)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd in{master_, POLLIN, 0};
      const int ready = poll(&in, 1, static_cast<int>(std::min<long long>(left, 100)));
      if (ready < 0 && errno != EINTR) return false;
      if (ready > 0) {
        char buffer[65536];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) {
          if (done(output_)) return true;
          return false;  // the program is gone and its terminal hung up
        }
        output_.append(buffer, static_cast<std::size_t>(n));
        if (!answered_ && output_.find(kDeviceAttributesQuery) != std::string::npos) {
          answered_ = true;
          Type(setup_.reply);
        }
      }
    }
    return true;
  }
  bool WaitForText(std::string_view text, std::size_t from, std::chrono::milliseconds limit = 30s) {
    return WaitFor([&](std::string_view out) { return out.find(text, from) != out.npos; }, limit);
  }

  // The exit status, or -1 when it has not ended within `limit` (its output is read meanwhile).
  int WaitForExit(std::chrono::milliseconds limit = 30s) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (Clock::now() > deadline) return -1;
      WaitFor([](std::string_view) { return false; }, 50ms);
    }
  }

 private:
  Setup setup_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  bool answered_ = false;
  std::string output_;
};

// ---- What a terminal makes of the image sequences ----

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
  uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// A sixel image from its DCS body (after "q", before ST): raster size, palette, bands.
bool DecodeSixel(std::string_view body, DecodedImage& image, std::string& error) {
  std::size_t i = 0;
  auto number = [&] {
    int value = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9')
      value = value * 10 + (body[i++] - '0');
    return value;
  };
  if (body.empty() || body[0] != '"') return error = "no raster attributes", false;
  ++i;
  number();
  ++i;
  number();
  ++i;
  image.width = number();
  ++i;
  image.height = number();
  if (image.width <= 0 || image.height <= 0) return error = "no image size", false;
  std::vector<int> registers(static_cast<std::size_t>(image.width) * image.height, -1);
  std::array<uint32_t, 256> palette{};
  int colour = 0;
  int x = 0;
  int top = 0;
  while (i < body.size()) {
    const char c = body[i];
    if (c == '#') {
      ++i;
      colour = number();
      if (i < body.size() && body[i] == ';') {  // a colour definition: ;2;r;g;b in percent
        ++i;
        if (number() != 2) return error = "not an RGB colour", false;
        uint32_t value = 0;
        for (int k = 0; k < 3; ++k) {
          ++i;
          value = value << 8 | static_cast<uint32_t>((number() * 255 + 50) / 100);
        }
        palette[static_cast<std::size_t>(colour & 255)] = value;
      }
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      top += 6;
      ++i;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int count = 1;
      if (c == '!') {
        ++i;
        count = number();
      }
      if (i >= body.size() || body[i] < '?' || body[i] > '~') return error = "bad repeat", false;
      const int bits = body[i++] - '?';
      for (int k = 0; k < count; ++k, ++x)
        for (int row = 0; row < 6; ++row)
          if ((bits >> row & 1) && x < image.width && top + row < image.height)
            registers[static_cast<std::size_t>(top + row) * image.width + x] = colour & 255;
    } else {
      return error = std::string("unexpected byte ") + std::to_string(int(c)), false;
    }
  }
  if (top + 6 < image.height) return error = "bands missing", false;
  // Percentages lose a little: each register stands for the PC colour nearest its definition.
  image.rgb.resize(registers.size());
  for (std::size_t p = 0; p < registers.size(); ++p) {
    if (registers[p] < 0) return error = "a pixel never drawn", false;
    const uint32_t defined = palette[static_cast<std::size_t>(registers[p])];
    long best = -1;
    for (uint32_t pc : kPcPalette) {
      long distance = 0;
      for (int shift : {16, 8, 0}) {
        const long d = static_cast<long>(defined >> shift & 255) -
                       static_cast<long>(pc >> shift & 255);
        distance += d * d;
      }
      if (best < 0 || distance < best) {
        best = distance;
        image.rgb[p] = pc;
      }
    }
  }
  return true;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The kitty image of APC G chunks in `text`, from the first that transmits (a=T) to the one
// marked m=0; every chunk's own base64 is decoded separately, as the protocol has it.
bool DecodeKitty(std::string_view text, DecodedImage& image, std::string& error) {
  std::vector<uint8_t> bytes;
  bool started = false;
  for (std::size_t at = text.find("\x1b_G"); at != text.npos; at = text.find("\x1b_G", at + 1)) {
    const std::size_t end = text.find("\x1b\\", at);
    if (end == text.npos) return error = "a chunk without its end", false;
    const std::string_view chunk = text.substr(at + 3, end - at - 3);
    const std::size_t semicolon = chunk.find(';');
    const std::string_view keys = chunk.substr(0, semicolon);
    if (!started) {
      if (keys.find("a=T") == keys.npos) continue;  // the deletion before the image
      started = true;
      const auto value = [&](std::string_view key) {
        const std::size_t k = keys.find(key);
        return k == keys.npos ? -1 : std::atoi(std::string(keys.substr(k + key.size())).c_str());
      };
      if (value("f=") != 24) return error = "not 24-bit RGB", false;
      image.width = value("s=");
      image.height = value("v=");
    }
    if (semicolon == chunk.npos) return error = "a chunk without payload", false;
    const std::string_view payload = chunk.substr(semicolon + 1);
    if (payload.size() % 4 != 0) return error = "a chunk's base64 is not whole", false;
    for (std::size_t k = 0; k < payload.size(); k += 4) {
      uint32_t v = 0;
      int have = 0;
      for (int j = 0; j < 4; ++j) {
        const int d = Base64Value(payload[k + j]);
        if (d >= 0) ++have;
        v = v << 6 | static_cast<uint32_t>(d < 0 ? 0 : d);
      }
      for (int j = 0; j < have - 1; ++j) bytes.push_back(static_cast<uint8_t>(v >> (16 - 8 * j)));
    }
    if (keys.find("m=0") != keys.npos) {
      if (image.width <= 0 || image.height <= 0) return error = "no image size", false;
      if (bytes.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        return error = "image of " + std::to_string(bytes.size()) + " bytes", false;
      image.rgb.resize(static_cast<std::size_t>(image.width) * image.height);
      for (std::size_t p = 0; p < image.rgb.size(); ++p)
        image.rgb[p] =
            uint32_t{bytes[3 * p]} << 16 | uint32_t{bytes[3 * p + 1]} << 8 | bytes[3 * p + 2];
      return true;
    }
    if (keys.find("m=1") == keys.npos) return error = "a chunk neither more nor last", false;
  }
  return error = "no final chunk", false;
}

// Braille cells (U+2800 to U+28FF) in `text`; with `colour` (an SGR parameter such as "93"),
// only those drawn while that was the last colour set.
int BrailleCells(std::string_view text, std::string_view colour = "") {
  int cells = 0;
  std::string_view current;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '\x1b' && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                   text[end] == ';'))
        ++end;
      if (end < text.size() && text[end] == 'm') current = text.substr(i + 2, end - i - 2);
      i = end;
    } else if (static_cast<unsigned char>(text[i]) == 0xE2 &&
               (static_cast<unsigned char>(text[i + 1]) & 0xFC) == 0xA0) {
      if (colour.empty() || current == colour) ++cells;
      i += 2;
    }
  }
  return cells;
}

// ---- The test ----

enum class Means { Sixel, Kitty, Braille };

const std::string kPlainReply = "\x1b[?62;22c";
const std::string kSixelReply = "\x1b[?62;4;22c";
const std::string kKittyReply = "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c";

struct Case {
  const char* name;
  const char* graphicsEnv;
  std::string reply;
  Means means;
  bool realData = false;  // the whole vamp10gh.txt of the build, not the two-pair fixture
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GraphicsPtyTest : public ::testing::TestWithParam<Case> {};

// The fixture's two pairs fall at (625, 0) and (325, 230) of the 640 x 480 plot. The real
// file's points all lie within the frame, above its diagonal (five-digit fangs, the first at
// most the second).
void ExpectPlotPixels(const DecodedImage& image, bool realData) {
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  constexpr uint32_t kYellow = kPcPalette[14];
  constexpr uint32_t kWhite = kPcPalette[15];
  EXPECT_EQ(image.At(25, 460), kWhite) << "the corner of the axes";
  if (realData) {
    int yellow = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.At(x, y) == kYellow) {
          ++yellow;
          ASSERT_TRUE(x >= 85 && x <= 625 && y <= 414) << x << ", " << y;
        }
    EXPECT_GT(yellow, 20000);
    return;
  }
  EXPECT_EQ(image.At(625, 0), kYellow);
  EXPECT_EQ(image.At(325, 230), kYellow);
  EXPECT_EQ(image.At(25, 100), kWhite) << "the y axis";
  EXPECT_EQ(image.At(400, 460), kWhite) << "the x axis";
  EXPECT_EQ(image.At(300, 300), 0u);
  EXPECT_EQ(image.At(639, 479), 0u) << "the last pixel of the last band";
  int yellow = 0;
  for (uint32_t p : image.rgb) yellow += p == kYellow;
  EXPECT_EQ(yellow, 2);
}

TEST_P(GraphicsPtyTest, PlotArrivesWholeAndAKeyGivesTheMenuBack) {
  const Case& c = GetParam();
  const fs::path program = fs::path(VAMPIRES_RUN_DIR) / "explore10";
  if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
  testing::ScopedWorkDir dir;
  if (c.realData) {
    const fs::path data = fs::path(VAMPIRES_RUN_DIR) / "vamp10gh.txt";
    if (!fs::exists(data)) GTEST_SKIP() << data << " is not built";
    fs::copy_file(data, dir.path() / "vamp10gh.txt");
  } else {
    dir.Write("vamp10gh.txt", "99999 99999\n50000 50000\n");
  }

  ProgramOnPty pty({program, dir.path(), c.graphicsEnv, c.reply});
  ASSERT_EQ(pty.Start(), "");
  ASSERT_TRUE(pty.WaitForText(kMenuText, 0)) << "no menu; the terminal saw:\n" << pty.output();

  const std::size_t plotStart = pty.Mark();
  pty.Type("P");
  switch (c.means) {
    case Means::Sixel: {
      ASSERT_TRUE(pty.WaitFor([&](std::string_view out) {
        const std::size_t dcs = out.find("\x1bP", plotStart);
        return dcs != out.npos && out.find("\x1b\\\x1b[1;1H", dcs) != out.npos;
      })) << "no whole sixel image";
      const std::string_view out = pty.output();
      const std::size_t dcs = out.find("\x1bP", plotStart);
      const std::size_t q = out.find('q', dcs);
      const std::size_t st = out.find("\x1b\\", dcs);
      ASSERT_LT(q, st);
      EXPECT_NE(out[st - 1], '-') << "a graphics newline at the end could scroll the screen";
      EXPECT_EQ(out.find("\x1b_G", plotStart), out.npos) << "no kitty image in sixel";
      DecodedImage image;
      std::string error;
      ASSERT_TRUE(DecodeSixel(out.substr(q + 1, st - q - 1), image, error)) << error;
      ExpectPlotPixels(image, c.realData);
      break;
    }
    case Means::Kitty: {
      ASSERT_TRUE(pty.WaitFor([&](std::string_view out) {
        const std::size_t last = out.find("m=0;", plotStart);
        return last != out.npos && out.find("\x1b\\", last) != out.npos;
      })) << "no final kitty chunk";
      const std::string_view out = std::string_view(pty.output()).substr(plotStart);
      EXPECT_EQ(out.find("\x1bP"), out.npos) << "no sixel image in kitty";
      DecodedImage image;
      std::string error;
      ASSERT_TRUE(DecodeKitty(out, image, error)) << error;
      ExpectPlotPixels(image, c.realData);
      break;
    }
    case Means::Braille:
      ASSERT_TRUE(pty.WaitFor([&](std::string_view out) {
        const std::string_view plot = out.substr(plotStart);
        return plot.find("(108,625 points)") != plot.npos &&
               plot.find("\x1b[0m\x1b[1;1H") != plot.npos;
      })) << "no braille plot with its captions; the terminal saw:\n"
          << pty.output().substr(plotStart);
      // The axes in white cells, the two points in two yellow ones (bright yellow of the 16).
      EXPECT_GT(BrailleCells(pty.output().substr(plotStart)), 60);
      if (c.realData) {
        EXPECT_GT(BrailleCells(pty.output().substr(plotStart), "93"), 50);
      } else {
        EXPECT_EQ(BrailleCells(pty.output().substr(plotStart), "93"), 2);
      }
      for (const char* text : {"100000", "75000", "25000", "\"The Tallomere\"", "10 Digit Numbers"})
        EXPECT_NE(pty.output().find(text, plotStart), std::string::npos) << text;
      EXPECT_EQ(pty.output().find("\x1b_G", plotStart), std::string::npos);
      EXPECT_EQ(pty.output().find("\x1bP", plotStart), std::string::npos);
      break;
  }

  const std::size_t backStart = pty.Mark();
  pty.Type("x");
  ASSERT_TRUE(pty.WaitForText(kMenuText, backStart)) << "no menu after the plot";
  if (c.means == Means::Kitty) {
    EXPECT_NE(pty.output().find(kKittyDelete, backStart), std::string::npos)
        << "the image stays over the text";
  }

  pty.Type("Q");
  ASSERT_TRUE(pty.WaitForText("<Enter>", pty.Mark()));
  pty.Type("\r");
  EXPECT_EQ(pty.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EachMeans, GraphicsPtyTest,
    ::testing::Values(Case{"SixelTerminal", nullptr, kSixelReply, Means::Sixel},
                      Case{"KittyTerminal", nullptr, kKittyReply, Means::Kitty},
                      Case{"PlainTerminal", nullptr, kPlainReply, Means::Braille},
                      Case{"SixelChosen", "sixel", kPlainReply, Means::Sixel},
                      Case{"KittyChosen", "kitty", kSixelReply, Means::Kitty},
                      Case{"BrailleChosen", "braille", kKittyReply, Means::Braille},
                      Case{"SixelRealData", nullptr, kSixelReply, Means::Sixel, true},
                      Case{"KittyRealData", nullptr, kKittyReply, Means::Kitty, true},
                      Case{"BrailleRealData", nullptr, kPlainReply, Means::Braille, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vampires
