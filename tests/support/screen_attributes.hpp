#pragma once
#include "common/pc_colours.hpp"
#include "common/text_screen.hpp"

namespace vampires::testing {

// The attribute bytes the programs' screens use, named by what they look like.
inline constexpr int kGreyOnBlue = Attr(kLightGrey, kBlue);       // 0x17
inline constexpr int kLightBlueOnBlue = Attr(kLightBlue, kBlue);  // 0x19
inline constexpr int kWhiteOnBlue = Attr(kWhite, kBlue);          // 0x1F
inline constexpr int kYellowOnBlue = Attr(kYellow, kBlue);        // 0x1E
inline constexpr int kBlueOnBlue = Attr(kBlue, kBlue);            // 0x11
inline constexpr int kBlueOnBlack = Attr(kBlue, kBlack);          // 0x01
inline constexpr int kBlueOnGrey = Attr(kBlue, kLightGrey);       // 0x71
inline constexpr int kWhiteOnGrey = Attr(kWhite, kLightGrey);     // 0x7F
inline constexpr int kYellowOnGrey = Attr(kYellow, kLightGrey);   // 0x7E

}  // namespace vampires::testing
