#include "platform/number_reader.h"

#include <algorithm>
#include <optional>
#include <string>

namespace platform {

namespace {

constexpr int end_of_text = -1;

struct Scanner {
  std::string_view text;
  std::size_t pos = 0;
};

int peek(const Scanner& s) {
  return s.pos < s.text.size() ? static_cast<unsigned char>(s.text[s.pos]) : end_of_text;
}

void skip_blanks(Scanner& s) {
  while (peek(s) == ' ') ++s.pos;
}

// The decimal form ignores blanks anywhere inside it.
int peek_past_blanks(Scanner& s) {
  skip_blanks(s);
  return peek(s);
}

int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

int digit_value(int c, int base) {
  int d = base;
  if (c >= '0' && c <= '9') d = c - '0';
  if (upper(c) >= 'A' && upper(c) <= 'F') d = upper(c) - 'A' + 10;
  return d < base ? d : -1;
}

// A number as written: its magnitude is digits × 10^scale.
struct Written {
  bool negative = false;
  bool whole = true;   // no full stop and no exponent
  bool based = false;  // &H or &O
  std::string digits;  // decimal digits without leading zeros; empty for zero
  long scale = 0;
};

// Exponents past this decide nothing more: the value is already far beyond
// the 16-bit range or far below one half.
constexpr long exponent_limit = 1'000'000;

bool read_decimal(Scanner& s, Written& w) {
  int c = peek_past_blanks(s);
  if (c == '+' || c == '-') {
    w.negative = c == '-';
    ++s.pos;
  }
  int mantissa_digits = 0;
  long fraction_digits = 0;
  auto take_digit = [&](int d) {
    if (!(w.digits.empty() && d == '0')) w.digits += static_cast<char>(d);
    ++mantissa_digits;
    ++s.pos;
  };
  while (digit_value(c = peek_past_blanks(s), 10) >= 0) take_digit(c);
  if (c == '.') {
    ++s.pos;
    w.whole = false;
    while (digit_value(c = peek_past_blanks(s), 10) >= 0) {
      take_digit(c);
      ++fraction_digits;
    }
  }
  if (mantissa_digits == 0) return false;

  long exponent = 0;
  if (upper(c) == 'E' || upper(c) == 'D') {
    ++s.pos;
    w.whole = false;
    bool exponent_negative = false;
    c = peek_past_blanks(s);
    if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      ++s.pos;
    }
    int exponent_digits = 0;
    while (digit_value(c = peek_past_blanks(s), 10) >= 0) {
      exponent = std::min(exponent * 10 + (c - '0'), exponent_limit);
      ++exponent_digits;
      ++s.pos;
    }
    if (exponent_digits == 0) return false;
    if (exponent_negative) exponent = -exponent;
  }
  w.scale = exponent - fraction_digits;
  return true;
}

// Anything above 32 bits is as good as any other value above them.
constexpr std::uint64_t based_saturation = std::uint64_t{1} << 40;

bool read_based(Scanner& s, Written& w) {
  ++s.pos;  // the &
  int base = 8;
  if (upper(peek(s)) == 'H') {
    base = 16;
    ++s.pos;
  } else if (upper(peek(s)) == 'O') {
    ++s.pos;
  }
  std::uint64_t value = 0;
  int count = 0;
  for (int d; (d = digit_value(peek(s), base)) >= 0; ++s.pos, ++count) {
    value = std::min(value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d),
                     based_saturation);
  }
  if (count == 0) return false;
  w.based = true;
  if (value != 0) w.digits = std::to_string(value);
  return true;
}

// The magnitude of a whole number, when it has at most 18 digits.
std::optional<std::uint64_t> whole_magnitude(const Written& w) {
  if (w.digits.size() > 18) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : w.digits) v = v * 10 + static_cast<std::uint64_t>(c - '0');
  return v;
}

bool fits_integer(const Written& w) {
  const auto v = whole_magnitude(w);
  return w.whole && v && *v <= (w.negative ? 32768u : 32767u);
}

// &H and &O numbers are bit patterns: 32 bits of digits fit.
bool fits_long(const Written& w) {
  const auto v = whole_magnitude(w);
  const std::uint64_t limit = w.based ? 0xFFFFFFFFu : w.negative ? 0x80000000u : 0x7FFFFFFFu;
  return w.whole && v && *v <= limit;
}

// The magnitude rounded to the nearest whole number, a half going to the
// even neighbour; nothing when it is far too large for 16 bits.
std::optional<std::uint32_t> rounded_magnitude(const Written& w) {
  if (w.digits.empty()) return 0;
  const long size = static_cast<long>(w.digits.size());
  const long whole_digits = size + w.scale;
  if (whole_digits > 6) return std::nullopt;
  if (whole_digits < 0) return 0;  // below 0.1
  std::uint32_t whole = 0;
  for (long i = 0; i < whole_digits; ++i) {
    whole = whole * 10 + static_cast<std::uint32_t>(i < size ? w.digits[i] - '0' : 0);
  }
  if (whole_digits >= size) return whole;
  const int first_dropped = w.digits[whole_digits] - '0';
  const bool more = w.digits.find_first_not_of('0', whole_digits + 1) != std::string::npos;
  if (first_dropped > 5 || (first_dropped == 5 && (more || whole % 2 == 1))) ++whole;
  return whole;
}

}  // namespace

NumberReading read_number(std::string_view text) {
  Scanner s{text};
  skip_blanks(s);
  if (peek(s) == end_of_text) return {NumberStatus::value, 0};

  Written w;
  const bool read = peek(s) == '&' ? read_based(s, w) : read_decimal(s, w);
  if (!read) return {NumberStatus::invalid, 0};

  skip_blanks(s);
  const int suffix = peek(s);
  const bool has_suffix = suffix == '%' || suffix == '&' || suffix == '!' || suffix == '#';
  if (has_suffix) ++s.pos;
  // A suffix that does not fit fails the line before what follows it is looked at.
  if (suffix == '%' && !fits_integer(w)) return {NumberStatus::type_mismatch, 0};
  if (suffix == '&' && !fits_long(w)) return {NumberStatus::type_mismatch, 0};

  skip_blanks(s);
  if (peek(s) != end_of_text) return {NumberStatus::invalid, 0};

  const auto magnitude = rounded_magnitude(w);
  if (!magnitude || *magnitude > (w.negative ? 32768u : 32767u)) return {NumberStatus::overflow, 0};
  const auto value = static_cast<std::int32_t>(*magnitude);
  return {NumberStatus::value, static_cast<std::int16_t>(w.negative ? -value : value)};
}

}  // namespace platform
