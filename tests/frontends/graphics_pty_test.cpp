// explore10 on a pseudo-terminal of the test's own, the test playing the terminal: it answers the
// start-up graphics query as a sixel, a kitty or a plain terminal would (or the program is told
// its means by VAMPIRES_GRAPHICS), presses P, and reads what reaches the terminal. The plot must
// arrive whole in that means, with its points where they belong, and a key must give the text
// menu back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "common/framebuffer.hpp"
#include "tests/support/program_on_pty.hpp"
#include "tests/support/status_assertion.hpp"
#include "tests/support/terminal_images.hpp"
#include "tests/support/work_dir.hpp"

namespace vampires {
namespace {

namespace fs = std::filesystem;
using testing::BrailleCells;
using testing::ProgramOnPty;
using testing::RgbImage;

constexpr std::string_view kKittyDelete = "\x1b_Ga=d,d=A,q=2\x1b\\";
constexpr std::string_view kMenuText = "Tallomere - All 108,625";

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

constexpr const char* kYellowOnBlack256 = "0;38;5;227;48;5;16";

class GraphicsPtyTest : public ::testing::TestWithParam<Case> {};

// The fixture's two pairs fall at (625, 0) and (325, 230) of the 640 x 480 plot. The real
// file's points all lie within the frame, above its diagonal (five-digit fangs, the first at
// most the second).
void ExpectPlotPixels(const RgbImage& image, bool realData) {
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

  ProgramOnPty::Setup setup{{program.string()}, dir.path(), {}, c.reply};
  if (c.graphicsEnv != nullptr)
    setup.env.push_back(std::string("VAMPIRES_GRAPHICS=") + c.graphicsEnv);
  ProgramOnPty pty(setup);
  ASSERT_TRUE(testing::Succeeded(pty.Start()));
  ASSERT_TRUE(pty.WaitForText(kMenuText, 0)) << "no menu; the terminal saw:\n" << pty.output();

  const std::size_t plotStart = pty.Mark();
  pty.Type("P");
  switch (c.means) {
    case Means::Sixel: {
      ASSERT_TRUE(pty.WaitFor([&](std::string_view out) {
        const std::size_t dcs = out.find("\x1bP", plotStart);
        return dcs != out.npos && out.find("\x1b\\\x1b[0m\x1b[1;1H", dcs) != out.npos;
      })) << "no whole sixel image";
      const std::string_view out = pty.output();
      const std::size_t dcs = out.find("\x1bP", plotStart);
      const std::size_t q = out.find('q', dcs);
      const std::size_t st = out.find("\x1b\\", dcs);
      ASSERT_LT(q, st);
      EXPECT_NE(out[st - 1], '-') << "a graphics newline at the end could scroll the screen";
      EXPECT_EQ(out.find("\x1b_G", plotStart), out.npos) << "no kitty image in sixel";
      const auto sixel = testing::DecodeSixel(out.substr(q + 1, st - q - 1));
      ASSERT_TRUE(sixel) << sixel.error();
      const auto image = testing::SixelToPcColours(*sixel);
      ASSERT_TRUE(image) << image.error();
      ExpectPlotPixels(*image, c.realData);
      break;
    }
    case Means::Kitty: {
      ASSERT_TRUE(pty.WaitFor([&](std::string_view out) {
        const std::size_t last = out.find("m=0;", plotStart);
        return last != out.npos && out.find("\x1b\\", last) != out.npos;
      })) << "no final kitty chunk";
      const std::string_view out = std::string_view(pty.output()).substr(plotStart);
      EXPECT_EQ(out.find("\x1bP"), out.npos) << "no sixel image in kitty";
      const auto image = testing::DecodeKitty(out);
      ASSERT_TRUE(image) << image.error();
      ExpectPlotPixels(*image, c.realData);
      break;
    }
    case Means::Braille:
      ASSERT_TRUE(pty.WaitFor([&](std::string_view out) {
        const std::string_view plot = out.substr(plotStart);
        return plot.find("(108,625 points)") != plot.npos &&
               plot.find("\x1b[0m\x1b[1;1H") != plot.npos;
      })) << "no braille plot with its captions; the terminal saw:\n"
          << pty.output().substr(plotStart);
      // The axes in white cells, the two points in two yellow ones: the PC's yellow as the
      // nearest of the 256 colours of TERM=xterm-256color, on black.
      EXPECT_GT(BrailleCells(pty.output().substr(plotStart)), 60);
      if (c.realData) {
        EXPECT_GT(BrailleCells(pty.output().substr(plotStart), kYellowOnBlack256), 50);
      } else {
        EXPECT_EQ(BrailleCells(pty.output().substr(plotStart), kYellowOnBlack256), 2);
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

// A terminal reporting 65535 x 65535 (cells or pixels): the picture is drawn capped at 8 times its
// size, in seconds and megabytes, not gigabytes, and the program goes on as ever.
TEST(GraphicsPtyHugeWindowTest, AReportOf65535IsCappedAt8Times) {
  const fs::path program = fs::path(VAMPIRES_RUN_DIR) / "explore10";
  if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
  const struct {
    const char* name;
    std::string reply;
    winsize size;
    std::string_view whole;  // in the output once the picture is all there
  } cases[] = {
      // A sixel terminal that says it takes images of any size.
      {"sixel, 65535 pixels",
       "\x1b[?2;0;999999;999999S" + kSixelReply,
       {25, 80, 65535, 65535},
       "\"1;1;5120;3840"},
      {"braille, 65535 cells", kPlainReply, {65535, 65535, 65535, 65535}, "(108,625 points)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedWorkDir dir;
    dir.Write("vamp10gh.txt", "99999 99999\n50000 50000\n");
    ProgramOnPty pty({{program.string()}, dir.path(), {}, c.reply, c.size});
    ASSERT_TRUE(testing::Succeeded(pty.Start()));
    ASSERT_TRUE(pty.WaitForText(kMenuText, 0));
    const std::size_t plotStart = pty.Mark();
    pty.Type("P");
    ASSERT_TRUE(pty.WaitFor([&](std::string_view out) {
      const std::size_t at = out.find(c.whole, plotStart);
      return at != out.npos && out.find("\x1b[0m\x1b[1;1H", at) != out.npos;
    })) << "no whole picture";
    EXPECT_LT(pty.output().size() - plotStart, 40'000'000u);
    const std::size_t backStart = pty.Mark();
    pty.Type("x");
    ASSERT_TRUE(pty.WaitForText(kMenuText, backStart)) << "no menu after the plot";
    pty.Type("Q");
    ASSERT_TRUE(pty.WaitForText("<Enter>", pty.Mark()));
    pty.Type("\r");
    EXPECT_EQ(pty.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace vampires
