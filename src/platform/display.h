#pragma once
// The 320×200×256 screen: its framebuffer, its palette with the DAC's write
// protocol, and the switch into and out of the graphics mode.

#include <array>
#include <atomic>
#include <cstdint>

namespace platform {

struct Machine;

inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;
inline constexpr std::uint32_t visible_bytes = 64000;

// The window host reads the screen from its own thread while the game writes
// it, so every byte is touched through a relaxed atomic access: a plain load
// or store on the machine, but never a data race. A standard library without
// atomic_ref (the browser build's) gets the compiler's atomic builtins.
inline void store_byte(std::uint8_t& byte, std::uint8_t value) {
#if defined(__cpp_lib_atomic_ref)
  std::atomic_ref<std::uint8_t>(byte).store(value, std::memory_order_relaxed);
#else
  __atomic_store_n(&byte, value, __ATOMIC_RELAXED);
#endif
}
inline std::uint8_t load_byte(const std::uint8_t& byte) {
#if defined(__cpp_lib_atomic_ref)
  return std::atomic_ref<std::uint8_t>(const_cast<std::uint8_t&>(byte))
      .load(std::memory_order_relaxed);
#else
  return __atomic_load_n(&byte, __ATOMIC_RELAXED);
#endif
}

// One palette index per pixel at offset x + 320·y. The store has 65536
// offsets so that any 16-bit offset lands; offsets 64000 on are never shown.
struct Framebuffer {
  alignas(64) std::array<std::uint8_t, 65536> bytes{};
};

// 256 entries of red, green and blue, 6 bits each (0 to 63).
struct Palette {
  std::array<std::uint8_t, 768> components{};
};

struct Display {
  Framebuffer framebuffer;
  Palette palette;
  std::uint8_t write_index = 0;  // DAC entry being written
  std::uint8_t component = 0;    // 0 red, 1 green, 2 blue
  bool graphics_mode = false;    // false: the start mode
};

// The standard default palette of the 320×200×256 mode: sixteen PC colours,
// a grey ramp, nine groups of 24 hues (three intensities × three
// saturations), eight blacks.
constexpr Palette make_default_palette() {
  Palette p{};
  auto set = [&p](int index, int r, int g, int b) {
    p.components[3 * index] = static_cast<std::uint8_t>(r);
    p.components[3 * index + 1] = static_cast<std::uint8_t>(g);
    p.components[3 * index + 2] = static_cast<std::uint8_t>(b);
  };
  for (int i = 0; i < 16; ++i) {
    const int bright = (i & 8) ? 21 : 0;
    int r = ((i & 4) ? 42 : 0) + bright;
    int g = ((i & 2) ? 42 : 0) + bright;
    const int b = ((i & 1) ? 42 : 0) + bright;
    if (i == 6) g = 21;  // brown, not dark yellow
    set(i, r, g, b);
  }
  constexpr std::array<int, 16> greys{0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, greys[i], greys[i], greys[i]);
  // Each group runs the colour wheel from blue through red, yellow, green and
  // cyan in 24 steps between its low and high levels.
  constexpr std::array<std::array<int, 5>, 9> ramps{{
      {0, 16, 31, 47, 63},
      {31, 39, 47, 55, 63},
      {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},
      {14, 17, 21, 24, 28},
      {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},
      {8, 10, 12, 14, 16},
      {11, 12, 13, 15, 16},
  }};
  for (int group = 0; group < 9; ++group) {
    const auto& v = ramps[group];
    const int lo = v[0];
    const int hi = v[4];
    const int base = 32 + 24 * group;
    for (int k = 0; k < 24; ++k) {
      int r = 0;
      int g = 0;
      int b = 0;
      if (k < 5) {
        r = v[k];
        g = lo;
        b = hi;
      } else if (k < 8) {
        r = hi;
        g = lo;
        b = v[8 - k];
      } else if (k < 13) {
        r = hi;
        g = v[k - 8];
        b = lo;
      } else if (k < 16) {
        r = v[16 - k];
        g = hi;
        b = lo;
      } else if (k < 21) {
        r = lo;
        g = hi;
        b = v[k - 16];
      } else {
        r = lo;
        g = v[24 - k];
        b = hi;
      }
      set(base + k, r, g, b);
    }
  }
  return p;  // 248 to 255 stay black
}

inline constexpr Palette default_palette = make_default_palette();

// Switches to the graphics mode: clears the whole store, loads the default
// palette and homes the text cursor. Does nothing when the mode is on.
void set_graphics_mode(Machine& m);

// The DAC's index port: the next component written goes to red of `index`.
void palette_set_write_index(Machine& m, std::uint8_t index);

// The DAC's data port: stores the low six bits of `value`, then moves on to
// the next component, and after blue to the next entry (255 wraps to 0).
void palette_write_component(Machine& m, std::uint8_t value);

// Stores one byte of the screen. The only check is the type of the offset.
inline void poke_pixel(Framebuffer& fb, std::uint16_t offset, std::uint8_t value) {
  store_byte(fb.bytes[offset], value);
}

// Returns the display to the mode it had when the program started.
void restore_display_mode(Machine& m);

}  // namespace platform
