// What the terminal is sent frame after frame, without a terminal: the too-small message wrapped
// between words at every size, and the moves between text, graphics and the message.
#include "frontends/terminal/frame_presenter.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "frontends/terminal/too_small_message.hpp"

namespace vampires {
namespace {

std::string Message(int columns, int rows) {
  return "This program needs a terminal of at least 80 x 25; this one is " +
         std::to_string(columns) + " x " + std::to_string(rows) + ". Please enlarge it.";
}

TEST(TooSmallMessage, WrapsBetweenWordsAtEverySizeDownTo20By5) {
  for (int columns = 20; columns < 200; ++columns)
    for (int rows = 5; rows < 30; ++rows) {
      if (columns >= 80 && rows >= 25) continue;
      const std::vector<std::string> lines = TooSmallLines(columns, rows);
      ASSERT_LE(lines.size(), static_cast<std::size_t>(rows)) << columns << "x" << rows;
      std::string joined;
      for (const std::string& line : lines) {
        ASSERT_LE(line.size(), static_cast<std::size_t>(columns)) << line;
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        EXPECT_NE(line.front(), '.') << columns << "x" << rows << ": " << line;
        EXPECT_NE(line.front(), ';') << line;
        if (!joined.empty()) joined += ' ';
        joined += line;
      }
      EXPECT_EQ(joined, Message(columns, rows)) << "whole, split only at spaces";
      for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].starts_with("x ") || lines[i - 1].ends_with(" x"))
            << "a size is never split: " << lines[i - 1] << " / " << lines[i];
    }
  EXPECT_EQ(
      TooSmallLines(70, 20),
      (std::vector<std::string>{"This program needs a terminal of at least 80 x 25; this one is",
                                "70 x 20. Please enlarge it."}));
  EXPECT_EQ(TooSmallLines(20, 5),
            (std::vector<std::string>{"This program needs a", "terminal of at least",
                                      "80 x 25; this one is", "20 x 5. Please", "enlarge it."}));
}

TEST(FramePresenter, MessageWhileTooSmallThenTheWholeScreen) {
  FramePresenter presenter(ColourMode::Ansi16, GraphicsMeans::Braille);
  Display display;
  display.text.At(1, 1).ch = '#';
  std::string out;
  presenter.Present(display, {70, 20, 0, 0}, out);
  EXPECT_NE(out.find("\x1b[2;1H70 x 20. Please enlarge it."), std::string::npos) << out;
  EXPECT_EQ(out.find('#'), std::string::npos);
  out.clear();
  presenter.Present(display, {70, 20, 0, 0}, out);
  EXPECT_EQ(out, "") << "the message once";
  presenter.Invalidate();  // a resize, still too small
  presenter.Present(display, {60, 20, 0, 0}, out);
  EXPECT_NE(out.find("60 x 20."), std::string::npos) << out;
  out.clear();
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
  EXPECT_EQ(out.find("\x1b_Ga=d"), std::string::npos) << "gone already";
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
}

}  // namespace
}  // namespace vampires
