#pragma once
// What the fast writers of decimal numbers share (the log formatter, the JSON writer):
// the powers of ten a 64-bit count holds, the digit pairs, and a rounding without the
// maths library.
#include <cstdint>

namespace rx {

// 10^0 .. 10^19.
inline constexpr uint64_t kPowersOfTen[20] = {1ull,
                                              10ull,
                                              100ull,
                                              1000ull,
                                              10000ull,
                                              100000ull,
                                              1000000ull,
                                              10000000ull,
                                              100000000ull,
                                              1000000000ull,
                                              10000000000ull,
                                              100000000000ull,
                                              1000000000000ull,
                                              10000000000000ull,
                                              100000000000000ull,
                                              1000000000000000ull,
                                              10000000000000000ull,
                                              100000000000000000ull,
                                              1000000000000000000ull,
                                              10000000000000000000ull};

// "00" "01" ... "99": the two digits of n at kDigitPairs + 2 * n.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// To a nearest integer, for |x| below 2^51 (and 0 <= x below 2^52): adding and taking
// away 2^52 leaves no fraction. At a tie it rounds to even.
inline double nearest_integer(double x) {
  constexpr double kShift = 0x1p52;
  return x >= 0 ? (x + kShift) - kShift : (x - kShift) + kShift;
}

}  // namespace rx
