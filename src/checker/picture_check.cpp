/*
 * Tells a player what the game would make of the pictures in the current directory. game_pictures
 * collects the names the game uses, and check_one reads each of them twice with the game's own
 * loader on a host without a display, over two different fills. Where the two readings differ, the
 * picture left the screen or palette untouched, and most of the later checks rest on that.
 * check_pictures gathers the lines, adds the files that only look like the game's pictures, and
 * closes with a summary and a verdict on whether the game can be played through.
 */
#include "checker/picture_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "game/campaign.h"
#include "game/stage_table.h"
#include "picture/notes.h"
#include "picture/picture.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace checker {

namespace {

using platform::Machine;

// How the checker's host ends a program that the loader ends: the call
// that was reading the picture gives way to the checker, as the scripted
// runner's host does for its tests.
struct ProgramEnded {
  int status = 0;
};

// A host with no display and no time of its own: the clock moves a tick at
// every idle step, every pause is skipped, the one key the error report
// waits for is pressed at once, and the report lines are kept.
class CheckHost final : public platform::Host {
 public:
  // The machine takes its host when it is made, so the host learns of the machine afterwards. This
  // has to come before any wait, because wait_event uses the pointer without a test.
  void bind(Machine& m) { machine_ = &m; }
  void open_display(const platform::Display&) override {}
  void close_display() override {}
  std::uint64_t ticks() override { return clock_; }
  std::uint32_t centiseconds_of_day() override {
    // Centiseconds: 12 hours of 360000 each. With a fixed start and a clock moved only by
    // wait_tick, the time of day is the same on every run.
    constexpr std::uint64_t noon = 12 * 360000;
    return static_cast<std::uint32_t>(noon +
                                      clock_ * platform::tick_divisor * 100 / platform::pit_hz);
  }
  void wait_event(std::uint32_t, std::optional<std::uint64_t>) override {
    // The deadline is not looked at: each wait gets a key at once, so no wait of the loader can
    // hang the check.
    platform::deliver_press(machine_->keyboard, platform::KeyPress{});
  }
  void wait_tick() override { ++clock_; }
  void beep() override {}
  void pause(std::chrono::microseconds) override {}
  [[noreturn]] void exit_process(int status) override { throw ProgramEnded{status}; }
  void report(std::string_view line) override { reports.emplace_back(line); }

  // Copies of the lines, read by read_picture once the loader has returned or ended the program.
  std::vector<std::string> reports;

 private:
  Machine* machine_ = nullptr;
  std::uint64_t clock_ = 0;
};

constexpr int screen_width = 320;
constexpr int screen_height = 200;
constexpr int screen_pixels = screen_width * screen_height;

// What one reading of a picture left: the screen and the palette, what the
// loader noted, its report lines, and whether it ended the program.
struct Reading {
  std::array<std::uint8_t, screen_pixels> pixels{};
  // 256 entries of three components, each 0 to 63.
  std::array<std::uint8_t, 768> palette{};
  picture::PictureNotes notes;
  std::vector<std::string> reports;  // without the file's name
  // Set when the loader ended the program. check_one then reports the error and does not judge the
  // screen.
  bool ended = false;
};

// Reads `name` as the game does, over a screen of `fill` pixels and a
// palette of `fill` components, so that two readings over different fills
// tell the pixels and entries the picture sets from those it leaves.
std::unique_ptr<Reading> read_picture(const std::string& name, std::uint8_t fill) {
  // Held on the heap, like the machine below, since the screen alone takes 64000 bytes.
  auto reading = std::make_unique<Reading>();
  CheckHost host;
  auto m = std::make_unique<Machine>(host);
  host.bind(*m);
  platform::set_graphics_mode(*m);
  // Filled after the mode is set, so that nothing the mode change does to the screen or the
  // palette can undo it.
  std::fill(m->display.framebuffer.bytes.begin(), m->display.framebuffer.bytes.end(), fill);
  // Palette components have six bits, so a fill of 0xFF becomes 63 here, and a fill of 0 stays 0.
  std::fill(m->display.palette.components.begin(), m->display.palette.components.end(),
            static_cast<std::uint8_t>(fill & 63));
  std::string file_name = name;
  try {
    // The notes go straight into the Reading, so what the loader wrote there before an exception
    // is kept.
    picture::show_picture(*m, file_name, 0, &reading->notes);
  } catch (const ProgramEnded&) {
    reading->ended = true;
  }
  // Reached after a normal end and after an ended program alike.
  std::copy_n(m->display.framebuffer.bytes.begin(), screen_pixels, reading->pixels.begin());
  reading->palette = m->display.palette.components;
  const std::string prefix = name + ": ";
  for (const std::string& line : host.reports) {
    // "map4.gif: Not a GIF file." becomes "Not a GIF file.", the form that reported and the texts
    // in check_one work with. A line without the name in front is kept whole.
    reading->reports.push_back(line.starts_with(prefix) ? line.substr(prefix.size()) : line);
  }
  return reading;
}

// Matches a whole line, so the messages asked for have to equal the loader's to the last full
// stop.
bool reported(const Reading& r, std::string_view message) {
  return std::find(r.reports.begin(), r.reports.end(), message) != r.reports.end();
}

// The kind of file, from its first bytes, for a file that is no GIF.
std::string file_kind(const std::string& name) {
  platform::InputFile file;
  std::array<std::uint8_t, 8> first{};
  // If the file does not open, the bytes stay 0, match no signature and lead to the general answer
  // at the end.
  if (platform::open_input_file(file, name) == 0) platform::peek_bytes(file, first.data(), 8);
  if (first[0] == 0x89 && first[1] == 'P' && first[2] == 'N' && first[3] == 'G')
    return "a PNG picture";
  if (first[0] == 0xFF && first[1] == 0xD8) return "a JPEG picture";
  if (first[0] == 'B' && first[1] == 'M') return "a BMP picture";
  // Setting bit 0x20 turns 'G' (0x47) into 'g' (0x67). The question is asked only after the loader
  // has refused the file as no GIF.
  if ((first[0] | 0x20) == 'g' && (first[1] | 0x20) == 'i' && (first[2] | 0x20) == 'f') {
    return "a file that begins with \"gif\" in small letters";
  }
  return "a file that does not begin with \"GIF\"";
}

// Reads to the end and takes the position there. A file that cannot be opened also gives 0, so a
// caller that must tell it from an empty one has to find that out first.
std::uint64_t file_size(const std::string& name) {
  platform::InputFile file;
  if (platform::open_input_file(file, name) != 0) return 0;
  std::array<std::uint8_t, 4096> chunk{};
  while (!file.end_reached) platform::read_bytes(file, chunk.data(), chunk.size());
  return platform::file_position(file);
}

// The parameter is unsigned, so a negative value would print as a huge number; a caller has to
// rule that out first, as check_extensions does.
std::string number(std::uint64_t n) { return std::to_string(n); }

// An entry's brightness, 0 to 63.
double brightness(const std::array<std::uint8_t, 768>& palette, int entry) {
  // The weights add up to 1, so white (63, 63, 63) gives 63, while pure green (0, 63, 0) gives
  // about 37.
  const auto c = [&](int k) { return static_cast<double>(palette[3 * entry + k]); };
  return 0.299 * c(0) + 0.587 * c(1) + 0.114 * c(2);
}

// Each component may differ by 4 at most: (10, 10, 10) and (14, 10, 10) are alike, (10, 10, 10)
// and (15, 10, 10) are not.
bool alike(const std::array<std::uint8_t, 768>& palette, int a, int b) {
  for (int k = 0; k < 3; ++k) {
    if (std::abs(palette[3 * a + k] - palette[3 * b + k]) > 4) return false;
  }
  return true;
}

std::string colour_of(const std::array<std::uint8_t, 768>& palette, int entry) {
  return "entry " + number(entry) + " (" + number(palette[3 * entry]) + ", " +
         number(palette[3 * entry + 1]) + ", " + number(palette[3 * entry + 2]) + " of 63)";
}

// The rings that a final-stage scene draws around (x, y) in entries 1 to
// 100, radius equal to colour, that hardly show over the picture: nine in
// ten of a ring's pixels on an entry of the same colour.
int hidden_rings(const Reading& r, std::int16_t x, std::int16_t y) {
  // The rings are drawn on a machine of their own with the game's draw_circle, so the same pixels
  // are tested that the game would set, and the Reading stays untouched.
  CheckHost host;
  auto m = std::make_unique<Machine>(host);
  host.bind(*m);
  platform::set_graphics_mode(*m);
  int hidden = 0;
  for (std::int16_t ring = 1; ring <= 100; ++ring) {
    platform::draw_circle(*m, x, y, ring, ring);
    int shown = 0;
    int like = 0;
    for (int i = 0; i < screen_pixels; ++i) {
      std::uint8_t& p = m->display.framebuffer.bytes[i];
      if (p != ring) continue;
      // Wiped while it is counted, so the next ring is drawn on an empty screen. That works
      // because rings start at 1 and 0 is never a ring's colour.
      p = 0;
      ++shown;
      // Compares the ring's entry with the entry the picture has at that place, both in the
      // picture's palette.
      if (alike(r.palette, ring, r.pixels[i])) ++like;
    }
    // Nine tenths in whole numbers: of 200 pixels shown, 180 alike make the ring hidden (1800
    // against 1800) and 179 do not. A ring with no pixel on the screen is not counted.
    if (shown > 0 && like * 10 >= shown * 9) ++hidden;
  }
  return hidden;
}

// What check_one found out about one picture. The lines do not carry its name, which
// check_pictures puts in front; no lines at all means that the picture reads well.
struct Findings {
  std::vector<std::string> lines;
  bool ends_game = false;
};

// Warnings for the picture of the final battle alone, where the scenes draw over it in its own
// palette. None of them sets ends_game: they spoil the look, not the play.
void check_final_stage(const Reading& a, Findings& f) {
  // Looks at the last image's table. One of 16 entries gives "only 0 to 15"; a count of 0 gives no
  // line here.
  const int entries = a.notes.images.empty() ? 0 : a.notes.images.back().table_entries;
  if (entries > 0 && entries < 256) {
    f.lines.emplace_back(
        "the final stage draws its rings, lines and fills in entries 0 to 255, and "
        "this picture's colour table sets only 0 to " +
        number(entries - 1) +
        ": the others show in the colours that map4.gif and the pictures before it "
        "left");
  }
  const int tank_rings = hidden_rings(a, 50, 150);
  // A few hidden rings are let pass; from 10 of the 100 on there is a line.
  if (tank_rings >= 10) {
    f.lines.emplace_back(
        number(tank_rings) +
        " of the 100 rings of the tank attack (around x 50, y 150, in entries 1 to "
        "100) hardly show: the picture under them has their colours");
  }
  const int enemy_rings = hidden_rings(a, 300, 150);
  if (enemy_rings >= 10) {
    f.lines.emplace_back(
        number(enemy_rings) +
        " of the 100 rings of the enemy's attack (around x 300, y 150, in entries 1 "
        "to 100) hardly show: the picture under them has their colours");
  }
  if (alike(a.palette, 14, 15)) {
    f.lines.emplace_back(
        "the combo's flashes fill the screen with entry 14 and then 15, which are "
        "alike here: the flashes do not show");
  }
}

// An entry the picture's tables leave as it was.
bool entry_kept(const Reading& a, const Reading& b, int entry) {
  // The two readings began with components of 0 and of 63. An entry that a table sets ends up
  // equal in both, while one left alone still differs.
  return !std::equal(a.palette.begin() + 3 * entry, a.palette.begin() + 3 * entry + 3,
                     b.palette.begin() + 3 * entry);
}

// Checks the places where the game prints over the picture: the text colours first, then the strip
// of the command line.
void check_battle_screen(const Reading& a, const Reading& b, Findings& f) {
  // Has to come before the test of brightness: for an entry the picture does not set, reading `a`
  // holds just the fill, and comparing that would say nothing about the game.
  if (entry_kept(a, b, 0) || entry_kept(a, b, 15)) {
    f.lines.emplace_back(
        "the battle screen's text is printed in entry 15 on entry 0, and its "
        "colour table does not set both: the text shows in the colours the "
        "picture before left there");
  } else if (std::abs(brightness(a.palette, 15) - brightness(a.palette, 0)) < 20) {
    // Reached when the two differ by less than 20 of 63: greys of 40 and 25 are reported, black
    // and white are not.
    f.lines.emplace_back("the battle screen's text is printed in " + colour_of(a.palette, 15) +
                         " on " + colour_of(a.palette, 0) + ", too alike to read");
  }
  int other = 0;
  for (int y = 88; y <= 95; ++y) {
    for (int x = 0; x < 128; ++x) {
      const int i = y * screen_width + x;
      // Both readings are asked because an unpainted pixel is 0 in `a` but 0xFF in `b`. So it
      // counts here too, as the game may have anything on the screen at that place.
      if (a.pixels[i] != 0 || b.pixels[i] != 0) ++other;
    }
  }
  if (other > 0) {
    f.lines.emplace_back("the command line (pixel rows 88 to 95, columns 0 to 127) has " +
                         number(other) +
                         " pixels of other entries than 0: the cursor and the typed command show "
                         "in odd colours there, hard to read");
  }
}

// The screen and palette the picture leaves, from the two readings.
void check_painting(const Reading& a, const Reading& b, Findings& f) {
  // The images as the loader noted them, in file order; the lines number them from 1.
  const auto& images = a.notes.images;
  if (a.notes.table_cut_short) {
    f.lines.emplace_back("the file ends inside a colour table: the entries it lacks are black");
  }
  if (images.empty()) {
    f.lines.emplace_back("holds no image: the screen before stays as it was");
    // Ends here because with no image all 64000 pixels would count as unpainted, which would say
    // the same thing twice.
    return;
  }
  for (std::size_t k = 0; k < images.size(); ++k) {
    const picture::ImageDescriptor& d = images[k].image;
    // The right and bottom edges are taken as one past the last pixel, so an image at x 0 that is
    // 320 wide has its right edge at 320 and still fits.
    if (d.right <= screen_width && d.bottom <= screen_height) continue;
    std::string where = (images.size() > 1 ? "image " + number(k + 1) + " " : "the image ") +
                        "at x " + number(d.left) + ", y " + number(d.top) + ", " + number(d.width) +
                        " by " + number(d.height) + " pixels, ";
    // An image that starts beyond an edge shows nothing; one that starts on the screen loses just
    // the part outside.
    if (d.left >= screen_width || d.top >= screen_height) {
      f.lines.emplace_back(where + "lies outside the 320 by 200 screen: none of it is shown");
    } else {
      f.lines.emplace_back(where +
                           "reaches past the 320 by 200 screen: the part outside is not shown");
    }
  }
  int unpainted = 0;
  // The box starts inside out, so the first unpainted pixel sets all four sides. It is printed
  // only when there was such a pixel.
  int x0 = screen_width, y0 = screen_height, x1 = -1, y1 = -1;
  std::array<bool, 256> used{};
  for (int i = 0; i < screen_pixels; ++i) {
    // A painted pixel has the same entry in both readings, whatever that entry is. An unpainted
    // one keeps the two fills, 0 and 0xFF.
    if (a.pixels[i] != b.pixels[i]) {
      ++unpainted;
      const int x = i % screen_width, y = i / screen_width;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    } else {
      // Only painted pixels mark an entry as used; otherwise the fill's entry 0 would look like
      // one the picture draws with.
      used[a.pixels[i]] = true;
    }
  }
  if (unpainted > 0) {
    f.lines.emplace_back("leaves " + number(unpainted) +
                         " of the screen's 64000 pixels unpainted (within x " + number(x0) +
                         " to " + number(x1) + ", y " + number(y0) + " to " + number(y1) +
                         "): the screen before shows through there");
  }
  // Entries the picture draws with and leaves as they were.
  int first = -1, last = -1, count = 0;
  for (int e = 0; e < 256; ++e) {
    // Entries that no pixel uses may stay unset without a line, since nobody would see them.
    if (!entry_kept(a, b, e) || !used[e]) continue;
    if (first < 0) first = e;
    last = e;
    ++count;
  }
  if (count > 0) {
    // Splits a picture without any colour table from one whose tables are too small for the
    // entries it draws with.
    const bool no_table =
        std::none_of(images.begin(), images.end(),
                     [](const picture::ImageNote& n) { return n.table_entries > 0; });
    if (no_table) {
      f.lines.emplace_back(
          "has no colour table: it shows in the colours that the picture before left");
    } else {
      const std::string entries = count == 1 ? "entry " + number(first) + ", which"
                                             : number(count) + " entries (from " + number(first) +
                                                   " to " + number(last) + "), which";
      f.lines.emplace_back("draws in " + entries +
                           " its colour table does not set: they show in the colours that the "
                           "picture before left");
    }
  }
}

// What the file asks for that the game does not do: it paints every pixel
// of every image, at once, and plays no animation.
void check_extensions(const picture::PictureNotes& n, Findings& f) {
  // A negative value means that no entry is marked. The test also makes the cast to unsigned below
  // valid.
  if (n.transparent_entry >= 0) {
    const std::string entry = "entry " + number(static_cast<std::uint64_t>(n.transparent_entry));
    f.lines.emplace_back("marks " + entry +
                         " as transparent, which the game ignores: it paints those pixels in " +
                         entry + "'s colour instead of letting the screen before show through");
  }
  // Several images with neither delay nor loop are a picture built from parts, which the game
  // shows as intended, so they give no line.
  if (n.images.size() > 1 && (n.delayed_frames > 0 || n.loops)) {
    f.lines.emplace_back("is an animation of " + number(n.images.size()) +
                         " frames, which the game does not play: it draws them all at once, one "
                         "over another, and shows the screen the last one leaves");
  }
}

// Goes from the worst outcome to the mildest. A file that is missing, no GIF or ends the game gets
// its one line and returns, because the screen then tells nothing about the picture. A picture
// that was only cut off goes on to the checks of what it did paint.
Findings check_one(const GamePicture& p) {
  Findings f;
  const auto a = read_picture(p.name, 0x00);
  const auto b = read_picture(p.name, 0xFF);
  // The outcome is taken from the first reading; the second serves the comparisons further down.
  if (reported(*a, "File Not Found")) {
    platform::InputFile file;
    // The loader gives the same message for a file that is not there and for one it takes for no
    // file, so the file is opened again to tell them apart.
    if (platform::open_input_file(file, p.name) == platform::error_file_not_found) {
      f.lines.emplace_back(
          "missing: the game prints \"File Not Found\" over the screen before in "
          "its place (with --pack, it shows the game's own)");
    } else {
      // The file is there, so its size decides between the two wordings.
      f.lines.emplace_back(
          std::string(file_size(p.name) == 0 ? "is empty" : "its first 16 bytes are all 0") +
          ", which the game takes for no file: it prints \"File Not Found\" over "
          "the screen before");
    }
    return f;
  }
  if (reported(*a, "Not a GIF file.")) {
    // The first bytes are named, so that a player who only renamed a PNG or JPEG file sees what is
    // wrong.
    f.lines.emplace_back(file_kind(p.name) +
                         ", not a GIF: the game prints \"Not a GIF file.\" over the screen before "
                         "and shows nothing of it");
    return f;
  }
  const picture::PictureNotes& n = a->notes;
  if (a->ended) {
    // This makes check_pictures call the game unplayable, whatever the other pictures are like.
    f.ends_game = true;
    // The last line reported is the one given as the error; the general words stand in when there
    // was none.
    const std::string error = a->reports.empty() ? std::string("an error") : a->reports.back();
    if (n.stop == picture::StopReason::data_ended && !n.images.empty()) {
      const std::uint64_t size = file_size(p.name);
      // Tells a file cut short from data that closes too early. With a size of 5000, a stop at
      // 5000 reads "the file ends at byte 5000", and a stop at 3001 names the empty block at byte
      // 3000.
      const bool cut = n.stop_offset >= size;
      f.lines.emplace_back(
          "image " + number(n.images.size()) + " (from byte " + number(n.images.back().offset) +
          "): " +
          (cut ? "the file ends at byte " + number(size) + " in its data"
               : "its data ends at byte " + number(n.stop_offset - 1) + " with an empty block") +
          ", before its end code: the game ends there with the error report, " + error);
    } else {
      f.lines.emplace_back("cannot be read: the game ends there with the error report, " + error);
    }
    return f;
  }
  // No return in either case: what was drawn before the stop stays on the screen and is judged
  // below like a whole picture.
  if (n.stop == picture::StopReason::unknown_block) {
    char hex[8];
    // Two digits at least, so a byte of 3 shows as 03.
    std::snprintf(hex, sizeof hex, "%02X", n.unknown_introducer);
    f.lines.emplace_back("byte " + number(n.stop_offset) + " (hexadecimal " + hex +
                         ") begins no GIF block: the game prints \"Unknown GIF extension type.\" "
                         "over the picture and reads no further");
  } else if (n.stop == picture::StopReason::bad_code) {
    f.lines.emplace_back(
        "image " + number(n.images.size()) + " (from byte " + number(n.images.back().offset) +
        ") holds a code that cannot be decoded, "
        "before byte " +
        number(n.stop_offset) + ": the game stops drawing it there, without a message");
  }
  check_painting(*a, *b, f);
  check_extensions(n, f);
  // Both kinds of battle screen get the text checks, and the final one gets the checks of its
  // rings and flashes as well. Without an image there is nothing to judge.
  if (p.role != PictureRole::screen && !n.images.empty()) check_battle_screen(*a, *b, f);
  if (p.role == PictureRole::final_battle && !n.images.empty()) check_final_stage(*a, f);
  return f;
}

// Changes only A to Z and leaves other bytes alone, so UTF-8 names stay whole and the result does
// not hang on the locale.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The fewest single-character edits (insert, delete, change, swap two
// neighbours) from `a` to `b`.
std::size_t edits(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i characters of `a` into the first j of `b`. The
  // extra row and column stand for empty beginnings.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Reaching or leaving an empty text takes one delete or insert for each character.
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two neighbours in swapped order cost 1 and not the 2 of two changes: "mpa4" is one edit
      // away from "map4".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// Cuts at the last dot, so "map4.gif.png" gives "map4.gif". Without a dot, rfind gives npos and
// the whole name is kept.
std::string_view stem_of(std::string_view name) { return name.substr(0, name.rfind('.')); }
std::string_view extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // The dot belongs to the extension; a name without one gives an empty text, which
  // picture_extensions lists too.
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// Extensions under which a picture of the game's might be saved by mistake.
constexpr std::array<std::string_view, 14> picture_extensions{
    "",     ".gif", ".png", ".jpg", ".jpeg", ".bmp",  ".pcx",
    ".lbm", ".iff", ".tga", ".tif", ".tiff", ".webp", ".ico"};

// A name as a line shows it: quoted when blanks at its ends would be lost.
std::string shown_name(const std::string& name) {
  const bool blank_ends = !name.empty() && (name.front() == ' ' || name.back() == ' ' ||
                                            name.front() == '\t' || name.back() == '\t');
  return blank_ends ? "\"" + name + "\"" : name;
}

// Why the game reads none of the file `name` of the folder, in a player's
// words, when it looks like one of `pictures` but is not; empty for a file
// that is one of them, or looks like none.
std::string why_ignored(const std::string& name, const std::vector<GamePicture>& pictures,
                        const std::vector<std::string>& folder) {
  // Compared with the game's names as they stand, so those have to be in lower case for a match.
  const std::string folded = lower(name);
  for (const GamePicture& p : pictures) {
    if (folded != p.name) continue;
    // The game takes the exact name, else the smallest in byte order of
    // those that differ from it only in letter case.
    std::string read;
    for (const std::string& other : folder) {
      if (lower(other) != p.name) continue;
      // An exact name wins at once over whatever was found before it.
      if (other == p.name) {
        read = other;
        break;
      }
      // With "MAP4.GIF" and "Map4.gif" in the folder, the first is read, since 'A' sorts before
      // 'a'.
      if (read.empty() || other < read) read = other;
    }
    // This very file is the one the game reads, so there is nothing to say about it.
    if (read == name) return {};
    std::string why = "differs from " + read;
    why += " only in letter case: the game reads " + read;
    return why + " and ignores this file";
  }
  std::string bare;  // without blanks
  for (const char c : folded) {
    // "map4 .gif" becomes "map4.gif", so a stray blank is found and does not count as an edit.
    if (c != ' ' && c != '\t') bare += c;
  }
  const std::string_view extension = extension_of(bare);
  const bool picture_like = std::find(picture_extensions.begin(), picture_extensions.end(),
                                      extension) != picture_extensions.end();
  const GamePicture* nearest = nullptr;
  std::size_t fewest = 3;  // more than two edits look like another name
  for (const GamePicture& p : pictures) {
    // Can only be true for a name that held blanks: without them `bare` equals `folded`, and the
    // loop above has already returned.
    if (bare == p.name) {
      return "its name holds blanks: the game looks for " + p.name + " and ignores this file";
    }
    // A name such as "notes.txt" drops out here, so unrelated files are not held against the
    // game's names.
    if (!picture_like) continue;
    // The first half catches "map4.png", the second "map4.gif.png", where an extension was added
    // behind the right name.
    if (stem_of(bare) == stem_of(p.name) || stem_of(bare) == p.name) {
      return "not a .gif file: the game reads only " + p.name +
             " (a GIF file of that name) and ignores this one";
    }
    // The smaller of two counts, so a wrong extension does not add to a slip in the name:
    // "mpa4.jpeg" is one edit from "map4.gif" by its stem.
    const std::size_t n = std::min(edits(bare, p.name), edits(stem_of(bare), stem_of(p.name)));
    // With equal counts the earlier picture in the game's order stays the nearest.
    if (n < fewest) {
      fewest = n;
      nearest = &p;
    }
  }
  if (nearest == nullptr) return {};
  return "no picture of the game has this name, the nearest is " + nearest->name +
         ": the game ignores this file";
}

// The files of the current directory that look like pictures of the game's
// but that the game will not read, one line each.
std::vector<std::string> ignored_files(const std::vector<GamePicture>& pictures) {
  std::vector<std::string> folder;
  std::error_code ec;
  // The forms with an error code end the listing where a directory cannot be read, instead of
  // throwing; the files found so far are still looked at.
  for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    // Taken as UTF-8 on every platform and then copied byte by byte into a plain string. Names
    // that begin with a dot are left out.
    const std::u8string name = it->path().filename().u8string();
    if (!name.empty() && name.front() != u8'.') folder.emplace_back(name.begin(), name.end());
  }
  // Puts the lines in the same order on every run, which the directory itself does not promise.
  std::sort(folder.begin(), folder.end());
  std::vector<std::string> lines;
  for (const std::string& name : folder) {
    const std::string why = why_ignored(name, pictures, folder);
    if (!why.empty()) lines.push_back(shown_name(name) + ": " + why);
  }
  return lines;
}

}  // namespace

// Lists each picture once, in the order in which a campaign comes to it. The report follows this
// order.
std::vector<GamePicture> game_pictures() {
  std::vector<GamePicture> list;
  const auto add = [&list](std::string_view name, const std::string& when, PictureRole role) {
    for (GamePicture& p : list) {
      if (p.name == name) {
        // A picture used again gets a further place in `when` and no second entry. It keeps the
        // role of its first use, so the order of the calls below matters.
        p.when += "; " + when;
        return;
      }
    }
    list.push_back(GamePicture{std::string(name), when, role});
  };
  add(game::title_picture, "the title", PictureRole::screen);
  add(game::first_map_picture, "the map before stage 1", PictureRole::screen);
  // Lined up with stage.commands by position: a command added or moved there needs the same change
  // here.
  constexpr std::array command_names{"tank attack", "cannon attack", "tank special",
                                     "cannon special", "combo attack"};
  for (std::size_t i = 0; i < game::stage_table.size(); ++i) {
    const game::StageSpec& stage = game::stage_table[i];
    const std::string s = "stage " + number(i + 1);
    // The stage whose pacing has an enemy prelude is treated as the final one, which brings in
    // check_final_stage.
    add(stage.battle_picture, s + "'s battle screen",
        stage.pacing.enemy_prelude ? PictureRole::final_battle : PictureRole::battle);
    for (std::size_t c = 0; c < stage.commands.size(); ++c) {
      const game::Scene& scene = stage.commands[c].scene;
      // An empty name stands for a scene without a picture of its own.
      if (!scene.picture.empty())
        add(scene.picture, s + ", the " + command_names[c], PictureRole::screen);
    }
    if (!stage.enemy_normal.scene.picture.empty()) {
      add(stage.enemy_normal.scene.picture, s + ", the enemy's attack", PictureRole::screen);
    }
    if (!stage.enemy_special.scene.picture.empty()) {
      add(stage.enemy_special.scene.picture, s + ", the enemy's special", PictureRole::screen);
    }
    for (const game::ScreenStep& step : stage.victory_screens) {
      add(step.picture, "after " + s + " is won", PictureRole::screen);
    }
  }
  add(game::defeat_picture, "after a battle is lost", PictureRole::screen);
  return list;
}

// Runs the checks and sorts the pictures into three groups: read well, with problems and missing.
// `label` is what the closing line calls the folder.
CheckReport check_pictures(std::string_view label) {
  CheckReport report;
  int with_problems = 0;
  int missing = 0;
  std::vector<std::string> enders;
  const std::vector<GamePicture> pictures = game_pictures();
  for (const GamePicture& p : pictures) {
    const Findings f = check_one(p);
    if (f.lines.empty()) continue;
    // Goes by the first word of the line that check_one writes for a missing file, so the two
    // texts have to change together.
    if (f.lines.front().starts_with("missing:")) {
      ++missing;
    } else {
      ++with_problems;
    }
    if (f.ends_game) enders.push_back(p.name);
    // Here each line gets the name of its picture; the lines of ignored_files come with theirs.
    for (const std::string& line : f.lines) report.lines.push_back(p.name + ": " + line);
  }
  const std::vector<std::string> ignored = ignored_files(pictures);
  report.lines.insert(report.lines.end(), ignored.begin(), ignored.end());
  const std::string also_ignored =
      ignored.empty() ? std::string()
                      : ", and " + number(ignored.size()) +
                            (ignored.size() == 1 ? " file" : " files") + " the game ignores";
  if (missing == static_cast<int>(pictures.size())) {
    // Nothing of the folder would be shown: the missing lines would only
    // repeat that.
    report.lines = ignored;
    // The ignored files stay in the report, as a folder full of misnamed pictures ends up here.
    report.lines.push_back(std::string(label) + ": holds none of the " + number(pictures.size()) +
                           " pictures" + also_ignored +
                           ": the game would show nothing of it (with --pack every picture is "
                           "the game's own, with --pictures every screen is \"File Not Found\")");
    report.playable = false;
    return report;
  }
  // Only pictures that end the game count against it. Missing ones do not, since the game goes on
  // after its "File Not Found".
  report.playable = enders.empty();
  std::string summary = std::string(label) + ": of the " + number(pictures.size()) + " pictures, ";
  if (with_problems == 0 && missing == 0) {
    summary += "all read well";
  } else {
    // Of 20 pictures with 3 problems and 2 missing, 15 read well. Each picture is in one group
    // only, so the three numbers add up to the total.
    summary += number(pictures.size() - with_problems - missing) + " read well, " +
               number(with_problems) + " with problems, " + number(missing) + " missing";
  }
  summary += also_ignored;
  if (report.playable) {
    summary += "; the game can be played through with them";
  } else {
    summary += "; the game cannot be played through: ";
    for (std::size_t i = 0; i < enders.size(); ++i) summary += (i > 0 ? ", " : "") + enders[i];
    summary += enders.size() > 1 ? " end it" : " ends it";
  }
  // The summary goes in last, below the lines it sums up.
  report.lines.push_back(summary);
  return report;
}

}  // namespace checker
