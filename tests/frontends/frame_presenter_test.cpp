// What the terminal is sent frame after frame, without a terminal: the too-small message wrapped
// between words at every size, and the moves between text, graphics and the message.
#include "frontends/terminal/frame_presenter.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "frontends/terminal/too_small_message.hpp"
#include "tests/support/terminal_images.hpp"

namespace vampires {
namespace {

std::string WhatIsWrong(int columns, int rows) {
  return "This program needs a terminal of at least 80 x 25; this one is " +
         std::to_string(columns) + " x " + std::to_string(rows) + ". Please enlarge it.";
}
const std::string kKeys = "Press q, Esc or Ctrl-C to leave.";
// The doubled backslash leaves a plain backslash and an e in the text, which printf turns into an
// escape itself; a real escape byte here would be acted on by the terminal, not shown.
const std::string kHow =
    "To get 80 x 25: drag the window's corner or use the terminal's own resize; or leave and run "
    "printf '\\e[8;25;80t' (where the terminal allows it) or xterm -geometry 80x25, then start "
    "the program again.";

// Undoes the wrapping: blank lines are dropped and the rest joined by one space, so the text can
// be compared without knowing where the lines broke. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += line;
  }
  return joined;
}

TEST(TooSmallMessage, WrapsBetweenWordsAtEverySizeDownTo20By5AndAlwaysNamesTheKeys) {
  for (int columns = 20; columns < 200; ++columns)
    for (int rows = 5; rows < 30; ++rows) {
      // Skips a size only when both dimensions suffice, so 79 x 29 and 199 x 24 are still tried.
      if (columns >= 80 && rows >= 25) continue;
      SCOPED_TRACE(::testing::Message() << columns << "x" << rows);
      const std::vector<std::string> lines = TooSmallLines(columns, rows);
      ASSERT_LE(lines.size(), static_cast<std::size_t>(rows));
      for (const std::string& line : lines) {
        ASSERT_LE(line.size(), static_cast<std::size_t>(columns)) << line;
        // Has to come before the checks below, as front() and back() of an empty string are
        // undefined.
        if (line.empty()) continue;  // between paragraphs
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        EXPECT_NE(line.front(), '.') << line;
        EXPECT_NE(line.front(), ';') << line;
      }
      const std::string joined = Joined(lines);
      // The keys that leave always show, whole; the rest as far as the rows allow.
      EXPECT_TRUE(joined.ends_with(kKeys) || joined.ends_with(kKeys + " " + kHow)) << joined;
      // From 40 x 12 on there is room for all three paragraphs, so nothing may be missing; below
      // that the last may be dropped and the first cut short.
      if (columns >= 40 && rows >= 12) {
        EXPECT_EQ(joined, WhatIsWrong(columns, rows) + " " + kKeys + " " + kHow);
      }
      // Starts at 1 because the checks look at pairs of neighbouring lines. At 20 columns the
      // printf command just fits, 6 + 1 + 13 characters, so it has no exception; "xterm -geometry
      // 80x25," takes 22, so in narrower terminals the size may start a line.
      for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].starts_with("x ") || lines[i - 1].ends_with(" x") ||
                     lines[i - 1].ends_with("printf") ||
                     (columns >= 22 && lines[i].starts_with("80x25")))
            << "a size or a command is never split: " << lines[i - 1] << " / " << lines[i];
    }
  // A stock 80 x 24 terminal: three paragraphs apart.
  EXPECT_EQ(TooSmallLines(80, 24),
            (std::vector<std::string>{
                "This program needs a terminal of at least 80 x 25; this one is 80 x 24. Please",
                "enlarge it.", "", "Press q, Esc or Ctrl-C to leave.", "",
                "To get 80 x 25: drag the window's corner or use the terminal's own resize; or",
                "leave and run printf '\\e[8;25;80t' (where the terminal allows it) or",
                "xterm -geometry 80x25, then start the program again."}));
  // With five rows the keys win: they take two, the first paragraph is cut after three lines of
  // exactly 20 characters, and the blank lines and the last paragraph are gone.
  EXPECT_EQ(
      TooSmallLines(20, 5),
      (std::vector<std::string>{"This program needs a", "terminal of at least",
                                "80 x 25; this one is", "Press q, Esc or", "Ctrl-C to leave."}));
}

TEST(TooSmallMessage, QAndEscLeaveOtherKeysDoNot) {
  for (const Key key : {Key::Char('q'), Key::Char('Q'), Key::Char(kEsc)})
    EXPECT_TRUE(LeavesTooSmallMessage(key)) << int(key.code);
  // Scan('q') has the letter's number but is a scan key, so the number alone must not decide.
  for (const Key key : {Key::Char('x'), Key::Char(kEnter), Key::Char(' '), Key::Scan('q'),
                        Key::Scan(scan::kUp), Key::Char(0)})
    EXPECT_FALSE(LeavesTooSmallMessage(key)) << int(key.code);
}

TEST(FramePresenter, MessageWhileTooSmallThenTheWholeScreen) {
  FramePresenter presenter(ColourMode::Ansi16, GraphicsMeans::Braille);
  Display display;
  // The message has no '#', so finding one in the output means the display's own text was drawn.
  display.text.At(1, 1).ch = '#';
  std::string out;
  presenter.Present(display, {70, 20, 0, 0}, out);
  // The text up to "this one is" has 62 characters; " 70 x 20." would make 71, one more than the
  // width, so the size moves whole to row 2. Row 3 stays blank, which puts the keys on row 4.
  EXPECT_NE(out.find("\x1b[2;1H70 x 20. Please enlarge it."), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[4;1HPress q, Esc or Ctrl-C to leave."), std::string::npos) << out;
  EXPECT_EQ(out.find('#'), std::string::npos);
  out.clear();
  presenter.Present(display, {70, 20, 0, 0}, out);
  EXPECT_EQ(out, "") << "the message once";
  presenter.Invalidate();  // a resize, still too small
  // At 60 columns those 62 characters break earlier, so the size no longer starts its line and is
  // looked for without a cursor position.
  presenter.Present(display, {60, 20, 0, 0}, out);
  EXPECT_NE(out.find("60 x 20."), std::string::npos) << out;
  out.clear();
  // Exactly 80 x 25 is enough. No Invalidate() comes before this call: the presenter has to notice
  // by itself that the message must go.
  presenter.Present(display, {80, 25, 0, 0}, out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "the message cleared away";
  EXPECT_NE(out.find('#'), std::string::npos) << "every cell drawn";
}

TEST(FramePresenter, GraphicsOnceAKittyImageRemovedForTextAndForTheMessage) {
  FramePresenter presenter(ColourMode::Ansi16, GraphicsMeans::Kitty);
  Display display;
  display.graphicsMode = true;
  display.graphics.At(5, 5) = 14;
  std::string out;
  presenter.Present(display, {80, 25, 640, 500}, out);
  EXPECT_NE(out.find("\x1b_Ga=T"), std::string::npos);
  out.clear();
  presenter.Present(display, {80, 25, 640, 500}, out);
  EXPECT_EQ(out, "") << "the same picture is not sent again";
  display.graphics.At(6, 5) = 14;
  presenter.Present(display, {80, 25, 640, 500}, out);
  EXPECT_NE(out.find("\x1b_Ga=T"), std::string::npos) << "a changed picture is";
  out.clear();
  presenter.Present(display, {40, 25, 320, 500}, out);
  EXPECT_EQ(out.find("\x1b_Ga=d,d=A,q=2\x1b\\"), 0u)
      << "the image goes before the message: " << out;
  out.clear();
  display.graphicsMode = false;
  presenter.Present(display, {80, 25, 640, 500}, out);
  // The presenter has to remember that the image was removed for the message, or the change to
  // text would send a second removal.
  EXPECT_EQ(out.find("\x1b_Ga=d"), std::string::npos) << "gone already";
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
}

// A sixel terminal drops an image larger than it takes whole: until it says how large that is,
// the picture keeps to stock xterm's 1000 x 1000; kitty has no such limit.
TEST(FramePresenter, SixelImagesKeepToTheTerminalsLimitOrToStockXtermsWhereItSaysNone) {
  const struct {
    GraphicsMeans means;
    // Empty means that SetSixelLimit is not called, which leaves the presenter's default in force.
    std::optional<std::pair<int, int>> told;
    int width, height;
  } cases[] = {
      {GraphicsMeans::Sixel, std::nullopt, 640, 480},
      {GraphicsMeans::Sixel, std::pair(2000, 2000), 1280, 960},
      {GraphicsMeans::Sixel, std::pair(1000, 988), 640, 480},
      {GraphicsMeans::Sixel, std::pair(600, 520), 600, 450},
      {GraphicsMeans::Kitty, std::nullopt, 1280, 960},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.means == GraphicsMeans::Sixel ? "sixel" : "kitty")
                                      << " told " << (c.told ? c.told->first : 0));
    FramePresenter presenter(ColourMode::Ansi16, c.means);
    if (c.told) presenter.SetSixelLimit(c.told->first, c.told->second);
    Display display;
    display.graphicsMode = true;
    std::string out;
    // Cells are 1800 / 300 = 6 by 1105 / 85 = 13 pixels. Less one text row, 1092 pixels of height
    // remain, enough for 2 x 480 but not for 3 x 480. The limit of 1000 x 988 allows one whole
    // step; 600 x 520 is narrower than 640, so the picture shrinks to 600 x 450, still 4:3.
    presenter.Present(display, {300, 85, 1800, 1105}, out);  // a window for 1280 x 960
    if (c.means == GraphicsMeans::Sixel) {
      const auto sixel = testing::DecodeSixel(testing::SixelBody(out));
      ASSERT_TRUE(sixel) << sixel.error();
      EXPECT_EQ(std::pair(sixel->width, sixel->height), std::pair(c.width, c.height));
    } else {
      const std::string size = "s=" + std::to_string(c.width) + ",v=" + std::to_string(c.height);
      EXPECT_NE(out.find(size), std::string::npos) << out.substr(0, 200);
    }
  }
}

}  // namespace
}  // namespace vampires
