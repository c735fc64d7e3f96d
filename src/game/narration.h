#pragma once
// The screen in words, for players who cannot see it: one short line for
// each of the game's pictures, then the text the console wrote over it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace platform {
struct Machine;
}

namespace game {

// What a picture shows, in one line; the file name itself for a picture
// the game does not know.
std::string_view picture_description(std::string_view file_name);

// What a drawn scene of the final stage shows, in one line; the name itself
// for a scene the game does not know.
std::string_view scene_description(std::string_view name);

// "Going on with the game of 13:17, stage 2.": a kept game going on, begun
// at `began` (empty when not known), at the highest stage it reached (0
// before the first battle).
std::string going_on_line(std::string_view began, int stage);

// What the narration ends a battle screen with, while the command line
// waits: the whole instruction the first time and on request, else the
// short prompt.
inline constexpr std::string_view command_help = "Type a command from 1 to 6 and press Enter.";
inline constexpr std::string_view command_prompt = "Command 1 to 6, then Enter.";

// The screen as it stands: the picture's line (or the picture the game could
// not find), every row that holds text, top to bottom, then what the game
// waits for.
std::vector<std::string> narration_lines(const platform::TextConsole& console);

// Whether leaving now would lose a game in progress: not before the first
// picture, on the title, on the ending or the defeat screen, or once the
// program has begun to end.
bool game_in_progress(const platform::Machine& m);

// What has been said so far, for a reader that only ever adds lines.
struct NarrationLog {
  std::uint32_t paintings = 0;  // the console's count when last read
  std::array<std::string, platform::text_rows> rows;
  std::string missing_picture;  // the last "not found" said
  std::uint32_t key_waits = 0;  // the console's count of waits for any key said
  bool prompt_said = false;     // on this screen
  bool menu_said = false;       // once, in full
  bool repeat = false;          // the whole screen again, at the next reading
  std::uint32_t scenes = 0;     // the console's count of drawn scenes when last read
  // The picture's line of the screen last read, and whether the screen now
  // read is that picture painted again: said only once its text shows it
  // to be another screen than the one before.
  std::string picture_line;
  bool held = false;
  bool muted = false;              // a kept game played again, unseen
  std::string first;               // said before the next reading's news
  std::vector<std::string> notes;  // said after the screen, once the game waits for a key
  // The last battle screen's hit points (tank, cannon, enemy), of which
  // picture, so that the next one says what the turn changed.
  std::string battle_picture;
  std::array<int, 3> hit_points{};
};

// The lines to add since `log` was last brought up to date: the picture's
// line and all its text after a new picture or a cleared screen, else the
// rows whose text has changed, and the line of each drawn scene as it
// begins. A battle screen starts with what the turn changed ("The armoured
// car loses 200 hit points; your cannon gains 100"), and gives its menu in
// full only the first time. A screen drawn again just as it was is said
// once, and so is a battle picture shown without its text before a scene.
std::vector<std::string> narration_news(const platform::TextConsole& console, NarrationLog& log);

// On the player's request (a key of the host's own): the next reading says
// the whole screen again, the menu and the instruction in full.
void repeat_screen(NarrationLog& log);

// While a kept game is played again to where it stopped, nothing is said
// (`muted`); unmuted, the game goes on from a new start.
void mute_narration(NarrationLog& log, bool muted);

// The kept game has reached where it stopped: the next reading says so
// (going_on_line), then the whole screen.
void narrate_going_on(NarrationLog& log, std::string_view began, int stage);

// A line the host shows beside the game (a note held over the picture),
// said after the screen at the next reading where the game waits for a key.
void narrate_note(NarrationLog& log, std::string line);

// The first start's warning, held over the picture until a key answers it:
// the note's words, then what that key does.
std::string held_note_line(std::string_view note);

}  // namespace game
