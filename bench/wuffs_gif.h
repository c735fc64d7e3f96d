#pragma once
// Wuffs's GIF decoder, built from ../shared/peers/wuffs/ when that folder is
// there (VOLDRAM_BENCH_WUFFS), for the picture benchmark.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Decodes every frame of the GIF file in `data` onto `canvas` (`capacity`
// bytes): Wuffs's palette in its first 1024, then the file's screen of
// `width` × `height` 8-bit palette indices, each frame over the ones before.
// Returns the number of frames, or -1 when Wuffs refuses the file.
int bench_wuffs_decode(const uint8_t* data, size_t size, uint8_t* canvas, size_t capacity,
                       uint32_t* width, uint32_t* height);

#ifdef __cplusplus
}
#endif
