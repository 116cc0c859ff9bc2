#pragma once
// The escape sequences the terminal front-end sends, each named once (ECMA-48 and DEC private
// modes, the sixel and kitty graphics framings). Everything is constexpr data with static storage,
// so a signal handler may write it as it stands.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vampires::esc {

// Introducers and terminator.
inline constexpr std::string_view kCsi = "\x1b[";  // control sequence introducer
inline constexpr std::string_view kDcs = "\x1bP";  // device control string (sixel images)
inline constexpr std::string_view kApc = "\x1b_";  // application program command (kitty images)
inline constexpr std::string_view kSt = "\x1b\\";  // string terminator, ends DCS and APC

// Attributes (SGR) and erasing.
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kClearScreen = "\x1b[2J";
inline constexpr std::string_view kCursorHome = "\x1b[1;1H";

// Modes.
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
// DECSCUSR 0: the terminal's default cursor shape.
inline constexpr std::string_view kDefaultCursorShape = "\x1b[0 q";

// Queries.
inline constexpr std::string_view kPrimaryDeviceAttributes = "\x1b[c";
// XTSMGRAPHICS, the sixel geometry: the largest image the terminal takes at all (Pa 4), and the
// largest as the window stands (Pa 1, which shrinks with the window). Each is answered
// "ESC [ ? 2 ; 0 ; width ; height S", or with another status where it fails; terminals without it
// ignore it. xterm answers only the forms with a value parameter; others the short one as well.
inline constexpr std::string_view kSixelMaxGeometryQuery = "\x1b[?2;4;0S";
inline constexpr std::string_view kSixelGeometryQuery = "\x1b[?2;1;0S";
inline constexpr std::string_view kSixelGeometryShortQuery = "\x1b[?2;1S";
// The prefix of the primary device attributes reply, ESC [ ? parameters c.
inline constexpr std::string_view kPrivateReplyPrefix = "\x1b[?";

// Kitty graphics: every APC command starts so; q=2 keeps the terminal from answering, which
// would arrive as keys.
inline constexpr std::string_view kKittyCommand = "\x1b_G";
inline constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";
// A 1x1 query image: a terminal that shows kitty images answers it before the device attributes.
inline constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";

// Sixel: DCS 0;1;0 q. The aspect comes from the raster attributes that follow; P2=1 leaves
// unset sixel dots alone, which never matters since every pixel is painted in some colour.
inline constexpr std::string_view kSixelStart = "\x1bP0;1;0q";

// Sequences joined at compile time, for texts written whole (in a signal handler, too):
//   inline constexpr std::string_view kEnter = esc::kJoined<esc::kEnterAlternateScreen, ...>;
template <const std::string_view&... Parts>
struct Joined {
  static constexpr auto Make() {
    std::array<char, (Parts.size() + ... + 0) + 1> text{};
    std::size_t at = 0;
    for (std::string_view part : {Parts...})
      for (char c : part) text[at++] = c;
    return text;
  }
  static constexpr auto kText = Make();
  static constexpr std::string_view kValue{kText.data(), kText.size() - 1};
};
template <const std::string_view&... Parts>
inline constexpr std::string_view kJoined = Joined<Parts...>::kValue;

// Parametrised sequences, appended to a frame being built.
void AppendNumber(int value, std::string& out);
// CUP: the cursor to a 1-based column and row.
void AppendMoveTo(int column, int row, std::string& out);
// DECSCUSR: cursor shape 0 (default) to 6.
void AppendCursorShape(int shape, std::string& out);
// XTWINOPS 8: asks the terminal for a text area of columns x rows. Terminals that do not allow
// it (xterm's default, tmux) ignore it; the size the terminal reports says whether it took.
void AppendWindowSizeRequest(int columns, int rows, std::string& out);

}  // namespace vampires::esc
