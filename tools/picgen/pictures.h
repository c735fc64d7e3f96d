#pragma once
// The 35 pictures of the game: how each is drawn and how it is stored.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gif_writer.h"
#include "sprites.h"

namespace picgen {

// How a picture is laid out in its file. Across the set these cover what the
// game's loader has to handle.
enum class Format {
  plain_87a,        // GIF87a: global table, one image, no extensions
  global,           // GIF89a: global table, one image
  commented,        // global table, a comment extension
  controlled,       // global table, a graphic control extension before the image
  interlaced,       // global table, one interlaced image, a comment
  local_only,       // no global table: the image brings a local table
  local_over_grey,  // a 16-entry grey global table, replaced by the image's local table
  layered,          // a full base image, then one image per later keyframe over the changed part
  layered_local,    // layered; the last image, interlaced, brings a local table with extra entries
};

struct PictureSpec {
  std::string_view file_name;
  void (*draw)(Scene&);
  Format format;
  int table_size;  // entries in the colour tables; the drawing uses no index above
};

const std::array<PictureSpec, 35>& picture_set();

// Draws one picture and lays it out as its format says.
GifPicture make_picture(const PictureSpec& listing);
// Writes all 35 files into the folder; returns the errors (empty on success).
std::vector<std::string> write_all(const std::filesystem::path& folder);

// The example picture pack: the pictures of the four stages (their battle
// screens and scenes) drawn again by moonlight, and no other; the game's own
// stand in for the rest. Returns the errors, as write_all does.
std::vector<std::string> write_night_pack(const std::filesystem::path& folder);

// ---- The art, one function per picture or per family ---------------------------

enum class Moment {
  battle,          // the battle screen: calm top left for the game's text
  tank_attack,     // command 1
  cannon_attack,   // command 2
  tank_special,    // command 3
  cannon_special,  // command 4
  combo,           // command 5
  enemy_attack,    // the enemy's normal move
  enemy_special,   // the enemy's special move
};

// The dark panel on the battle screens' command line.
void draw_command_panel(Scene& scene, Ramp rim);

void draw_title(Scene& scene);
void draw_campaign_map(Scene& scene, int next_place);
void draw_stage(Scene& scene, int stage, Moment moment);
void draw_final_battle(Scene& scene);
void draw_victory(Scene& scene);
void draw_pass_taken(Scene& scene);
void draw_workshop(Scene& scene);
void draw_defeat(Scene& scene);
void draw_ending(Scene& scene);

}  // namespace picgen
