// The least an emscripten page can do to show a frame: a wasm module whose
// main hands 320×200 pixels to a canvas. The page benchmark's floor for the
// game's first frame on the same machine and browser.
#include <emscripten.h>

#include <array>
#include <cstdint>

// clang-format off
EM_JS(void, floor_show, (const std::uint32_t* pixels), {
  const canvas = document.getElementById('screen');
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, 320 * 200 * 4);
  canvas.getContext('2d').putImageData(new ImageData(bytes, 320, 200), 0, 0);
  requestAnimationFrame(() => { window.floorFrameAt = performance.now(); });
});
// clang-format on

namespace {
std::array<std::uint32_t, 320 * 200> pixels;
}

int main() {
  for (std::uint32_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xFF000000u | (i * 2654435761u >> 8);
  floor_show(pixels.data());
}
