#include "ten_digit_listing.hpp"

namespace vampires {

void TenDigitListing::Run(Console&) {}

}  // namespace vampires
