#pragma once

namespace pomelda {

// Twips per millimetre, in single precision as every computation with it is.
inline constexpr float TwipPerMm = 56.7f;

}  // namespace pomelda
