// x_window_tool: what the window tests ask of the X server about a window.
//   x_window_tool close WINDOW      as a window manager's close button does
//   x_window_tool frame WINDOW      "left top width height" of the window with the
//                                   window manager's frame, on the screen
//   x_window_tool hints WINDOW      "min_width min_height" the window asks the window manager for
//   x_window_tool look WINDOW       "width height left top right bottom centre"
//                                   (the box of non-black pixels, the centre's RRGGBB)
//   x_window_tool shot WINDOW FILE  the window's pixels as a PNG
//   x_window_tool shows WINDOW SNAPSHOT
//                                   whether the window shows the 320×200 snapshot
//                                   (a PNG of the headless runner's) at every pixel
//                                   but those under a note
//   x_window_tool note WINDOW       the note over the picture, its lines read
//                                   back through the window's font; nothing when none shows
//   x_window_tool box WINDOW        the text of one of the program's own boxes, read so
//   x_window_tool reads-as TEXT     TEXT as those read it back (a letter that looks like
//                                   another reads as the one of the lowest code)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/sdl/note.h"
#include "hosts/sdl/own_box.h"
#include "hosts/sdl/presenter.h"
#include "hosts/sdl/text_font.h"

namespace {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned> rgb;  // 0xRRGGBB
};

bool grab(Display* x, Window w, Pixels& out) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable) return false;
  XImage* image = XGetImage(x, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return false;
  out.width = a.width;
  out.height = a.height;
  out.rgb.resize(static_cast<std::size_t>(a.width) * a.height);
  for (int y = 0; y < a.height; ++y) {
    for (int x0 = 0; x0 < a.width; ++x0) {
      const unsigned long p = XGetPixel(image, x0, y);
      const auto channel = [p](unsigned long mask) {
        unsigned long v = p & mask;
        while (mask && !(mask & 1)) {
          mask >>= 1;
          v >>= 1;
        }
        return static_cast<unsigned>(mask == 255 ? v : v * 255 / (mask ? mask : 1));
      };
      out.rgb[static_cast<std::size_t>(y) * a.width + x0] = channel(image->red_mask) << 16 |
                                                            channel(image->green_mask) << 8 |
                                                            channel(image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

bool write_png(const Pixels& p, const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row(static_cast<std::size_t>(p.width) * 3);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const unsigned v = p.rgb[static_cast<std::size_t>(y) * p.width + x];
      row[3 * x] = static_cast<unsigned char>(v >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(v >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(v);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool read_png(const char* path, Pixels& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height);
  for (std::size_t i = 0; i < out.rgb.size(); ++i) {
    out.rgb[i] = bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2];
  }
  return true;
}

// The note's box: the rows holding a long run of its paper colour (the
// smooth scaling may make that colour at a stray pixel, never a run).
// Empty when no note shows.
SDL_Rect note_box(const Pixels& p) {
  const int run = 4 * hosts::sdl::note_layout({p.width, p.height}, "").scale;
  int left = p.width, top = p.height, right = -1, bottom = -1;
  for (int y = 0; y < p.height; ++y) {
    int length = 0;
    for (int x = 0; x < p.width; ++x) {
      length = p.rgb[static_cast<std::size_t>(y) * p.width + x] == hosts::sdl::note_paper
                   ? length + 1
                   : 0;
      if (length < run) continue;
      left = std::min(left, x - run + 1);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return SDL_Rect{0, 0, 0, 0};
  // The runs start past the box's edge by the text's first dots at most.
  return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

bool inside(const SDL_Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// The lowest code of each glyph the window's font draws: what a glyph on
// the screen is read back as (Latin A, Greek Alpha and Cyrillic A look the
// same, and are all read as the first).
using Rows = std::array<std::uint8_t, 16>;
const std::map<Rows, char32_t>& glyph_codes() {
  static const std::map<Rows, char32_t> codes = [] {
    std::map<Rows, char32_t> m;
    for (const hosts::sdl::FontGlyph& g : hosts::sdl::text_font_glyphs()) m.emplace(g.rows, g.code);
    return m;
  }();
  return codes;
}

// `text` as the screen would read it back.
std::string reads_as(std::string_view text) {
  std::u32string shown = hosts::sdl::shown_text(text);
  for (char32_t& c : shown) {
    const hosts::sdl::FontGlyph* g = hosts::sdl::find_text_glyph(c);
    if (g) c = glyph_codes().at(g->rows);
  }
  return hosts::sdl::utf8_text(shown);
}

struct Line {
  std::u32string text;
  int known = 0;  // glyphs of ink read as a character
};

// One line of the window's font whose first cell's top left is (left, top),
// each dot `dot` pixels square, up to the pixel `right`.
Line read_cells(const Pixels& p, int left, int top, int right, int dot,
                const std::function<bool(unsigned)>& ink) {
  Line line;
  const int height = hosts::sdl::text_font_height();
  for (int x0 = left; x0 <= right; x0 += hosts::sdl::text_font_columns * dot) {
    Rows seen{};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < hosts::sdl::text_font_columns; ++x) {
        const int px = x0 + x * dot + dot / 2;
        const int py = top + y * dot + dot / 2;
        if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
        if (ink(p.rgb[static_cast<std::size_t>(py) * p.width + px])) {
          seen[y] = static_cast<std::uint8_t>(seen[y] | (0x80 >> x));
        }
      }
    }
    const auto found = glyph_codes().find(seen);
    const bool blank = seen == Rows{};
    line.text += found != glyph_codes().end() ? found->second : U'#';
    if (found != glyph_codes().end() && !blank) ++line.known;
  }
  while (!line.text.empty() && line.text.back() == U' ') line.text.pop_back();
  return line;
}

// The lines of text in `area`, `pitch` pixels apart: where the first cell
// of each starts is not known, so every place its first ink could take in a
// cell is tried, and the reading that knows the most glyphs is taken.
std::vector<std::string> read_text(const Pixels& p, const SDL_Rect& area, int dot, int pitch,
                                   const std::function<bool(unsigned)>& ink) {
  const auto inked = [&](int x, int y) {
    return ink(p.rgb[static_cast<std::size_t>(y) * p.width + x]);
  };
  int first = -1;
  for (int y = area.y; y < area.y + area.h && first < 0; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      if (inked(x, y)) {
        first = y;
        break;
      }
    }
  }
  if (first < 0) return {};
  const int height = hosts::sdl::text_font_height();
  std::vector<std::string> best;
  int best_known = -1;
  for (int dy = 0; dy < height; ++dy) {
    std::vector<std::string> lines;
    int known = 0;
    for (int top = first - dy * dot; top + height * dot <= area.y + area.h + dot; top += pitch) {
      int left = area.x + area.w, right = -1;
      for (int y = std::max(top, area.y); y < std::min(top + height * dot, area.y + area.h); ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
          if (!inked(x, y)) continue;
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
      if (right < 0) {
        lines.emplace_back();
        continue;
      }
      Line line;
      line.known = -1;
      for (int dx = 0; dx < hosts::sdl::text_font_columns; ++dx) {
        Line tried = read_cells(p, left - dx * dot, top, right, dot, ink);
        if (tried.known > line.known) line = tried;
      }
      known += line.known;
      lines.push_back(hosts::sdl::utf8_text(line.text));
    }
    if (known > best_known) {
      best_known = known;
      best = lines;
    }
  }
  while (!best.empty() && best.back().empty()) best.pop_back();
  return best;
}

bool light(unsigned v) {
  return ((v >> 16) & 255) > 200 && ((v >> 8) & 255) > 200 && (v & 255) > 200;
}

bool dark(unsigned v) { return ((v >> 16) & 255) < 80 && ((v >> 8) & 255) < 80 && (v & 255) < 80; }

// The note's lines, read back through the window's font.
std::vector<std::string> read_note(const Pixels& p) {
  const SDL_Rect box = note_box(p);
  if (box.w == 0) return {};
  const hosts::sdl::NoteLayout layout = hosts::sdl::note_layout({p.width, p.height}, "");
  return read_text(p, box, layout.scale, layout.line_height * layout.scale, light);
}

// A box of the program's own: its text, in dark ink on its light paper.
std::vector<std::string> read_box(const Pixels& p) {
  const hosts::sdl::BoxLayout layout = hosts::sdl::box_layout(hosts::sdl::box_screen, "");
  return read_text(p, SDL_Rect{0, 0, p.width, p.height}, layout.scale, layout.line_height, dark);
}

// Each screen pixel is looked at in the middle of its place in the window,
// where scaling leaves its colour as it is.
int mismatches(const Pixels& window, const Pixels& screen) {
  const SDL_Rect place = hosts::sdl::letterbox({window.width, window.height});
  const SDL_Rect note = note_box(window);
  int wrong = 0;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      const int wx = place.x + (2 * x + 1) * place.w / (2 * screen.width);
      const int wy = place.y + (2 * y + 1) * place.h / (2 * screen.height);
      if (inside(note, wx, wy)) continue;
      const unsigned a = window.rgb[static_cast<std::size_t>(wy) * window.width + wx];
      const unsigned b = screen.rgb[static_cast<std::size_t>(y) * screen.width + x];
      for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
        if (d > 3 || d < -3) {
          ++wrong;
          break;
        }
      }
    }
  }
  return wrong;
}

int usage() {
  std::fprintf(
      stderr,
      "usage: x_window_tool close|frame|hints|look|note|box WINDOW | shot|shows WINDOW FILE | "
      "reads-as TEXT\n");
  return 2;
}

int run(Display* x, int argc, char** argv) {
  const std::string verb = argv[1];
  const Window w = std::strtoul(argv[2], nullptr, 0);
  if (verb == "close") {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, w, False, NoEventMask, &e);
    XSync(x, False);
    return 0;
  }
  if (verb == "frame") {
    // The window manager's frame: the window's ancestor that is the root's child.
    Window at = w, root = 0, parent = 0;
    for (;;) {
      Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(x, at, &root, &parent, &children, &count)) return 1;
      if (children) XFree(children);
      if (parent == root || parent == 0) break;
      at = parent;
    }
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, at, &a)) return 1;
    std::printf("%d %d %d %d\n", a.x, a.y, a.width + 2 * a.border_width,
                a.height + 2 * a.border_width);
    return 0;
  }
  if (verb == "hints") {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(x, w, &hints, &supplied) || !(hints.flags & PMinSize)) {
      std::printf("none\n");
      return 0;
    }
    std::printf("%d %d\n", hints.min_width, hints.min_height);
    return 0;
  }
  Pixels p;
  if (!grab(x, w, p)) {
    std::fprintf(stderr, "x_window_tool: window %s is not on the screen\n", argv[2]);
    return 1;
  }
  if (verb == "shot" && argc == 4) return write_png(p, argv[3]) ? 0 : 1;
  if (verb == "shows" && argc == 4) {
    Pixels screen;
    if (!read_png(argv[3], screen)) {
      std::fprintf(stderr, "x_window_tool: cannot read %s\n", argv[3]);
      return 2;
    }
    const int wrong = mismatches(p, screen);
    if (wrong == 0) return 0;
    std::printf("%d of %d pixels differ\n", wrong, screen.width * screen.height);
    return 1;
  }
  if (verb == "note" || verb == "box") {
    for (const std::string& line : verb == "note" ? read_note(p) : read_box(p)) {
      std::printf("%s\n", line.c_str());
    }
    return 0;
  }
  if (verb != "look") return usage();
  int left = p.width, top = p.height, right = -1, bottom = -1;
  for (int y = 0; y < p.height; ++y) {
    for (int x0 = 0; x0 < p.width; ++x0) {
      if (p.rgb[static_cast<std::size_t>(y) * p.width + x0] == 0) continue;
      left = std::min(left, x0);
      right = std::max(right, x0);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  const unsigned centre = p.rgb[static_cast<std::size_t>(p.height / 2) * p.width + p.width / 2];
  std::printf("%d %d %d %d %d %d %06X\n", p.width, p.height, left, top, right, bottom, centre);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  if (std::string_view(argv[1]) == "reads-as") {
    std::printf("%s\n", reads_as(argv[2]).c_str());
    return 0;
  }
  Display* x = XOpenDisplay(nullptr);
  if (!x) {
    std::fprintf(stderr, "x_window_tool: no X display\n");
    return 1;
  }
  const int status = run(x, argc, argv);
  XCloseDisplay(x);
  return status;
}
