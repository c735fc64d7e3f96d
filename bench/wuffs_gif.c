// Wuffs's GIF module in one translation unit, and the one call the benchmark
// makes of it: a whole file in memory to 8-bit indices, with the decoder and
// its work buffer made for the call as our loader makes its tables.

#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include "wuffs-v0.4.c"

#include <stdlib.h>

#include "wuffs_gif.h"

int bench_wuffs_decode(const uint8_t* data, size_t size, uint8_t* canvas, size_t capacity,
                       uint32_t* width, uint32_t* height) {
  wuffs_gif__decoder* dec = wuffs_gif__decoder__alloc();
  if (dec == NULL) return -1;
  wuffs_base__io_buffer src = wuffs_base__ptr_u8__reader((uint8_t*)data, size, true);
  wuffs_base__image_config ic;
  int frames = -1;
  uint8_t* workbuf = NULL;
  if (wuffs_gif__decoder__decode_image_config(dec, &ic, &src).repr != NULL) goto done;
  *width = wuffs_base__pixel_config__width(&ic.pixcfg);
  *height = wuffs_base__pixel_config__height(&ic.pixcfg);
  if (1024 + (uint64_t)*width * *height > capacity) goto done;
  wuffs_base__pixel_config pc;
  wuffs_base__pixel_config__set(&pc, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, *width, *height);
  wuffs_base__pixel_buffer pb;
  // The palette's 1024 bytes come first in the slice.
  if (wuffs_base__pixel_buffer__set_from_slice(
          &pb, &pc,
          wuffs_base__make_slice_u8(canvas, capacity)).repr != NULL) {
    goto done;
  }
  const uint64_t work_len = wuffs_gif__decoder__workbuf_len(dec).max_incl;
  workbuf = malloc(work_len > 0 ? work_len : 1);
  if (workbuf == NULL) goto done;
  frames = 0;
  for (;;) {
    wuffs_base__frame_config fc;
    wuffs_base__status st = wuffs_gif__decoder__decode_frame_config(dec, &fc, &src);
    if (st.repr == wuffs_base__note__end_of_data) break;
    if (st.repr != NULL) {
      frames = -1;
      break;
    }
    st = wuffs_gif__decoder__decode_frame(dec, &pb, &src, WUFFS_BASE__PIXEL_BLEND__SRC,
                                          wuffs_base__make_slice_u8(workbuf, work_len), NULL);
    if (st.repr != NULL) {
      frames = -1;
      break;
    }
    ++frames;
  }
done:
  free(workbuf);
  free(dec);
  return frames;
}
