#pragma once
// The reader of the number a command line holds: decimal with sign,
// fraction and exponent, &H hexadecimal or &O octal, an optional type
// suffix, rounded to a signed 16-bit whole number.

#include <cstdint>
#include <string_view>

namespace platform {

enum class NumberStatus : std::uint8_t {
  value,          // `value` holds the number
  invalid,        // not a number, or something after it
  overflow,       // error 6: outside -32768 to 32767
  type_mismatch,  // error 13: a suffix that does not fit the number
};

struct NumberReading {
  NumberStatus status = NumberStatus::invalid;
  std::int16_t value = 0;
};

// Reads the whole of `text`. An empty or blank line reads as 0.
NumberReading read_number(std::string_view text);

}  // namespace platform
