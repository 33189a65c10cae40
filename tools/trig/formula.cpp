// The formula the game's sine and cosine tables come from, evaluated with this machine's C library.
#include "trig/formula.h"

#include <cmath>

namespace {

// Pi rounded to single precision is a little larger than pi, and every value is truncated toward
// zero, so the tables are slightly asymmetric (cos 60 degrees is 32767): the game flies on exactly
// these values and every recorded game relies on them.
const double PI_SINGLE = static_cast<double>(3.14159274101257324f);

// v * 65536 truncated toward zero, exact in single precision for |v| <= 1. Kept in float on purpose:
// GCC 12's SLP vectoriser at -O2 drops the rounding to float in the double -> float -> double chain
// of a cosine and sine computed side by side, which changes entries such as cos 69 degrees.
int32_t to_fixed_16(float v)
{
    return static_cast<int32_t>(v * 65536.0f);
}

}  // namespace

TrigEntry trig_formula(int steps, int i)
{
    const double a = steps == 360 ? static_cast<double>(i) * PI_SINGLE / 180.0
                                  : static_cast<double>(i) * PI_SINGLE * 0.001953125;
    TrigEntry e;
    e.cos = to_fixed_16(static_cast<float>(std::cos(a)));
    e.sin = to_fixed_16(static_cast<float>(std::sin(static_cast<double>(static_cast<float>(a)))));
    return e;
}
