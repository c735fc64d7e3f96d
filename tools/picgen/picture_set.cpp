/*
 * Turns the table of pictures into GIF files. For each entry a new scene is seeded from the file
 * name, the entry's draw function fills its canvas, palette and keyframes, and package lays these
 * out as the entry's format asks. The day and night writers differ in one step: the night one
 * recolours the palette after drawing and before packaging. Pictures share nothing but the
 * constant table, as each has its own scene. A picture that fails to write adds to the returned
 * errors and the rest still go ahead.
 */
#include "pictures.h"

namespace picgen {

namespace {

// PictureSpec::draw is a plain function pointer taking just a Scene, so there is nowhere to pass a
// place or stage number at run time. As template arguments the numbers become part of the
// function's own type, and each instance fits the table.
template <int Place>
void map_art(Scene& s) {
  draw_campaign_map(s, Place);
}
template <int Stage, Moment M>
void stage_art(Scene& s) {
  draw_stage(s, Stage, M);
}

using enum Format;
using enum Moment;

// The order matters: the night pack picks its pictures by position, so a new entry before
// endbatt.gif also shifts the index constants below. The array's size is repeated in picture_set's
// return type.
constexpr std::array<PictureSpec, 35> kPictures{{
    {"intro1.gif", draw_title, interlaced, 256},
    {"map1.gif", map_art<1>, local_only, 128},
    {"map2.gif", map_art<2>, local_only, 128},
    {"map3.gif", map_art<3>, local_only, 128},
    {"map4.gif", map_art<4>, local_only, 128},
    {"battle1.gif", stage_art<1, battle>, plain_87a, 256},
    {"tankatk1.gif", stage_art<1, tank_attack>, controlled, 256},
    {"canatk1.gif", stage_art<1, cannon_attack>, global, 256},
    {"tankspc1.gif", stage_art<1, tank_special>, commented, 256},
    {"canspc1.gif", stage_art<1, cannon_special>, layered, 256},
    {"combo1.gif", stage_art<1, combo>, layered, 256},
    {"enemy1.gif", stage_art<1, enemy_attack>, global, 256},
    {"enemyc.gif", stage_art<1, enemy_special>, controlled, 256},
    {"battle2.gif", stage_art<2, battle>, commented, 256},
    {"tank2.gif", stage_art<2, tank_attack>, global, 256},
    {"cannon2.gif", stage_art<2, cannon_attack>, controlled, 256},
    {"tanks2.gif", stage_art<2, tank_special>, interlaced, 256},
    {"cannons2.gif", stage_art<2, cannon_special>, layered, 256},
    {"combo2.gif", stage_art<2, combo>, layered, 256},
    {"enemy2.gif", stage_art<2, enemy_attack>, plain_87a, 256},
    {"enemyc2.gif", stage_art<2, enemy_special>, controlled, 256},
    {"battle3.gif", stage_art<3, battle>, controlled, 256},
    {"tanka3.gif", stage_art<3, tank_attack>, global, 256},
    {"cannona3.gif", stage_art<3, cannon_attack>, commented, 256},
    {"tanks3.gif", stage_art<3, tank_special>, controlled, 256},
    {"cannons3.gif", stage_art<3, cannon_special>, layered, 256},
    {"combo3.gif", stage_art<3, combo>, layered, 256},
    {"enemy3.gif", stage_art<3, enemy_attack>, global, 256},
    {"enemys3.gif", stage_art<3, enemy_special>, interlaced, 256},
    {"endbatt.gif", draw_final_battle, commented, 256},
    {"win1.gif", draw_victory, global, 128},
    {"win3.gif", draw_pass_taken, interlaced, 256},
    {"upgrade.gif", draw_workshop, layered, 256},
    {"lose1.gif", draw_defeat, local_over_grey, 256},
    {"ending.gif", draw_ending, layered_local, 256},
}};

// The seed depends on the name alone, not on the place in the table, so entries can move without
// being reseeded, while a renamed file starts from another seed. The cast to unsigned char keeps a
// negative char from being sign-extended into the upper bits of the hash.
std::uint64_t seed_of(std::string_view name) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a: each picture its own fixed seed
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

std::string comment_for(const PictureSpec& listing) {
  return "Voldram picture " + std::string(listing.file_name) + ", drawn by voldram-picgen";
}

// The smallest rectangle holding every pixel that differs between two canvases.
struct Box {
  // Starts inside out, so the first differing pixel sets all four edges and an untouched box
  // counts as empty (-1 < 320). The edges are inclusive: one changed pixel at (5, 7) gives left =
  // right = 5.
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
  bool empty() const { return right < left; }
};
Box changed_box(const Canvas& before, const Canvas& after) {
  Box b;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (before.get(x, y) != after.get(x, y)) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

// Compares each stage with the one just before it, so the keyframes must be in drawing order, with
// the finished canvas last. The first stage is stored whole; without keyframes that is the canvas
// itself, so the result has at least one image.
std::vector<GifImage> layers_of(const Scene& s) {
  std::vector<const Canvas*> stages;
  for (const auto& k : s.keyframes) stages.push_back(k.get());
  stages.push_back(&s.canvas);
  std::vector<GifImage> images;
  images.push_back(image_of(*stages[0], 0, 0, kScreenWidth, kScreenHeight));
  for (std::size_t i = 1; i < stages.size(); ++i) {
    const Box b = changed_box(*stages[i - 1], *stages[i]);
    // A stage equal to its predecessor adds no image; its inside-out box would give a width of -1
    // - 320 + 1 = -320.
    if (b.empty()) continue;
    // The + 1 comes from the inclusive edges: changes from x = 10 to x = 12 make an image 3 pixels
    // wide.
    images.push_back(
        image_of(*stages[i], b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1));
  }
  for (GifImage& image : images) image.control_block = true;
  return images;
}

// The colour table is copied from the scene's palette here, so a change to the palette has to come
// before this call.
GifPicture package(const Scene& s, const PictureSpec& listing) {
  GifPicture g;
  const ColourTable full = table_of(s.palette, listing.table_size);
  switch (listing.format) {
    case Format::plain_87a:
      g.gif89 = false;
      g.global_table = full;
      g.images.push_back(image_of(s.canvas, 0, 0, kScreenWidth, kScreenHeight));
      break;
    case Format::global:
    case Format::commented:
    case Format::controlled:
    case Format::interlaced:
      // The four formats share one full-screen image and differ in the extras: interlaced sets the
      // row order and adds a comment, commented adds just the comment, controlled just the control
      // block, and global none of them.
      g.global_table = full;
      g.images.push_back(image_of(s.canvas, 0, 0, kScreenWidth, kScreenHeight));
      g.images.back().interlaced = listing.format == Format::interlaced;
      g.images.back().control_block = listing.format == Format::controlled;
      if (listing.format == Format::commented || listing.format == Format::interlaced)
        g.comments.push_back(comment_for(listing));
      break;
    case Format::local_only:
      g.images.push_back(image_of(s.canvas, 0, 0, kScreenWidth, kScreenHeight));
      g.images.back().local_table = full;
      break;
    case Format::local_over_grey: {
      ColourTable grey;
      // Sixteen even steps from black to white, as 15 * 17 = 255. A decoder uses an image's local
      // table in place of the global one, so these greys don't colour the picture.
      for (int i = 0; i < 16; ++i) grey.push_back(rgb(i * 17, i * 17, i * 17));
      g.global_table = grey;
      g.comments.push_back(comment_for(listing));
      g.images.push_back(image_of(s.canvas, 0, 0, kScreenWidth, kScreenHeight));
      g.images.back().local_table = full;
      break;
    }
    case Format::layered:
    case Format::layered_local: {
      g.comments.push_back(comment_for(listing));
      g.images = layers_of(s);
      if (listing.format == Format::layered) {
        g.global_table = full;
      } else {
        // The base shows the late entries as black; only the last image,
        // which alone uses them, brings them in.
        ColourTable early = full;
        // With 256 entries and late_entries_from at 240, entries 240 to 255 turn black in the
        // global table and keep their colours in the local one.
        for (std::size_t i = static_cast<std::size_t>(s.late_entries_from); i < early.size(); ++i)
          early[i] = rgb(0, 0, 0);
        g.global_table = early;
        // back() is the last stage that changed something, since layers_of drops unchanged ones;
        // if none did, it is the base image.
        g.images.back().local_table = full;
        g.images.back().interlaced = true;  // an interlaced image away from the top row
      }
      break;
    }
  }
  return g;
}

// Moonlight over the scenery's ramps: darker, bluer, the brightest lights
// (flashes, fires) kept nearly as they were. Entries 0 to 15 stay: the text
// of the battle screens and the final stage's fills are drawn in them.
void by_night(Palette& palette) {
  for (std::size_t i = 16; i < palette.colours.size(); ++i) {
    const Rgb day = palette.colours[i];
    // Scales each channel down and lifts it by a fixed amount, most of all in blue: a day colour
    // of (200, 150, 100) becomes (70, 71, 95).
    const Rgb night =
        rgb(10 + day.r * 30 / 100, 14 + day.g * 38 / 100, std::min(255, 40 + day.b * 55 / 100));
    // Up to a luminance of 225 the night colour is used alone, at 255 the day colour, and at 240
    // an even mix of both.
    const float keep = std::clamp((luminance(day) - 225.0f) / 30.0f, 0.0f, 1.0f);
    palette.colours[i] = mix(night, day, keep);
  }
}

// The stages' own pictures: from battle1.gif to endbatt.gif in the listing.
constexpr std::size_t first_stage_picture = 5;
constexpr std::size_t last_stage_picture = 29;
// The build stops here if an edit to the table moves either end of the range. What lies between
// the ends is not checked.
static_assert(kPictures[first_stage_picture].file_name == "battle1.gif");
static_assert(kPictures[last_stage_picture].file_name == "endbatt.gif");

}  // namespace

const std::array<PictureSpec, 35>& picture_set() { return kPictures; }

// Repeats make_picture's steps instead of calling it, because the palette has to change between
// drawing and packaging. The seed is the same as by day, so the drawing starts from the same
// point.
std::vector<std::string> write_night_pack(const std::filesystem::path& folder) {
  std::vector<std::string> errors;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Without the folder no picture could be written, so this one error is returned alone. A folder
  // that already exists is not an error.
  if (ec) return {folder.string() + ": " + ec.message()};
  for (std::size_t i = first_stage_picture; i <= last_stage_picture; ++i) {
    const PictureSpec& listing = kPictures[i];
    auto scene = new_scene(seed_of(listing.file_name));
    listing.draw(*scene);
    by_night(scene->palette);
    // write_gif reports success as an empty string, so only real messages are collected.
    if (std::string e = write_gif(folder / listing.file_name, package(*scene, listing)); !e.empty())
      errors.push_back(e);
  }
  return errors;
}

GifPicture make_picture(const PictureSpec& listing) {
  auto scene = new_scene(seed_of(listing.file_name));
  listing.draw(*scene);
  return package(*scene, listing);
}

std::vector<std::string> write_all(const std::filesystem::path& folder) {
  std::vector<std::string> errors;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return {folder.string() + ": " + ec.message()};
  for (const PictureSpec& listing : kPictures)
    if (std::string e = write_gif(folder / listing.file_name, make_picture(listing)); !e.empty())
      errors.push_back(e);
  return errors;
}

}  // namespace picgen
