#include <gtest/gtest.h>

#include <string>

#include "platform/number_reader.h"

using namespace platform;

namespace {

constexpr auto value = NumberStatus::value;
constexpr auto invalid = NumberStatus::invalid;
constexpr auto overflow = NumberStatus::overflow;
constexpr auto mismatch = NumberStatus::type_mismatch;

struct Case {
  const char* text;
  NumberStatus status;
  std::int16_t value = 0;
};

void check(const Case& c) {
  const NumberReading r = read_number(c.text);
  EXPECT_EQ(r.status, c.status) << '"' << c.text << '"';
  if (c.status == value) {
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
  }
}

}  // namespace

TEST(NumberReader, Decimal) {
  const Case cases[] = {
      {"6", value, 6},
      {"  +6  ", value, 6},
      {"-6", value, -6},
      {"1 2", value, 12},
      {"- 1 2 . 5 E 1", value, -125},
      {"007", value, 7},
      {"-0", value, 0},
      {"32767", value, 32767},
      {"-32768", value, -32768},
      {"1E1", value, 10},
      {"1e1", value, 10},
      {"1D2", value, 100},
      {"1d-1", value, 0},
      {"25E-1", value, 2},
      {"1E+2", value, 100},
      {".5", value, 0},
      {"1.", value, 1},
      {"0.000000000000000000000000000000000000000000000000000000000001", value, 0},
      {"1E-99999999999", value, 0},
      {"0E99999999999", value, 0},
  };
  for (const Case& c : cases) check(c);
}

TEST(NumberReader, RoundsHalvesToEven) {
  const Case cases[] = {
      {"2.5", value, 2},
      {"3.5", value, 4},
      {"-2.5", value, -2},
      {"0.5", value, 0},
      {"1.5", value, 2},
      {"-1.5", value, -2},
      {"6.4", value, 6},
      {"6.6", value, 7},
      {"2.50000000000000000001", value, 3},
      {"2.4999999999999999999", value, 2},
      {"32767.4", value, 32767},
      {"-32768.5", value, -32768},
      {"-32767.5", value, -32768},
      {"0.05E1", value, 0},
      {"0.0051E2", value, 1},
      {"12345.5", value, 12346},
      {"250E-2", value, 2},
  };
  for (const Case& c : cases) check(c);
}

TEST(NumberReader, HexadecimalAndOctal) {
  const Case cases[] = {
      {"&H1F", value, 31},   {"&h1f", value, 31},
      {"&17", value, 15},    {"&O17", value, 15},
      {"&o17", value, 15},   {"&H7FFF", value, 32767},
      {"  &H0  ", value, 0}, {"&H000000000000000000001", value, 1},
      {"&H 1F", invalid},    {"&H1 F", invalid},
      {"&8", invalid},       {"&", invalid},
      {"&H", invalid},       {"&O9", invalid},
      {"&HG", invalid},      {"-&H1", invalid},
  };
  for (const Case& c : cases) check(c);
}

TEST(NumberReader, EmptyOrBlankLineIsZero) {
  for (const char* text : {"", " ", "          "}) check({text, value, 0});
}

TEST(NumberReader, Suffixes) {
  const Case cases[] = {
      {"12%", value, 12},
      {"12 %", value, 12},
      {"12&", value, 12},
      {"2.5!", value, 2},
      {"3.5#", value, 4},
      {"-32768%", value, -32768},
      {"&H1F%", value, 31},
      {"&H7FFF&", value, 32767},
      {"1.5%", mismatch},
      {"40000%", mismatch},
      {"1E1%", mismatch},
      {"1.0%", mismatch},
      {"32768%", mismatch},
      {"&H8000%", mismatch},
      {"2147483648&", mismatch},
      {"1.5&", mismatch},
      {"&H100000000&", mismatch},
      // Fit the suffix, then too large for 16 bits.
      {"40000&", overflow},
      {"-2147483648&", overflow},
      {"&HFFFFFFFF&", overflow},
      // The suffix is judged before what stands after it.
      {"1.5%x", mismatch},
      {"40000% 2", mismatch},
      {"1.5&,", mismatch},
      {"12%%", invalid},
      {"12%!", invalid},
      {"%", invalid},
  };
  for (const Case& c : cases) check(c);
}

TEST(NumberReader, OnlyBlanksMayFollow) {
  const Case cases[] = {
      {"6x", invalid},    {"x", invalid},   {"1,2", invalid}, {"1 2,", invalid}, {"+", invalid},
      {"-", invalid},     {".", invalid},   {"1E", invalid},  {"1E+", invalid},  {"1..2", invalid},
      {"1.2.3", invalid}, {"--1", invalid}, {"1-", invalid},  {"\x01", invalid}, {"1\xFF", invalid},
  };
  for (const Case& c : cases) check(c);
}

TEST(NumberReader, OutOfRangeIsOverflow) {
  const Case cases[] = {
      {"40000", overflow},
      {"32768", overflow},
      {"-32769", overflow},
      {"1E5", overflow},
      {"&H8000", overflow},
      {"&HFFFF", overflow},
      {"32767.5", overflow},
      {"-32768.6", overflow},
      {"1E400", overflow},
      {"1D99999999999", overflow},
      {"99999999999999999999999999999999999999999999", overflow},
      {"&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", overflow},
  };
  for (const Case& c : cases) check(c);
}

TEST(NumberReader, LongestLineOfDigits) {
  // A line of 255 characters of digits is far too large, never a wrapped value.
  check({std::string(255, '9').c_str(), overflow});
  check({(std::string(250, '0') + "12345").c_str(), value, 12345});
  check({("0." + std::string(252, '0') + "6").c_str(), value, 0});
}
