// voldram.js and voldram.wasm: the game on a web page. The page calls the
// exported functions below from its event handlers, between the game's
// waits.

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "game/narration.h"
#include "hosts/web/gamepad.h"
#include "hosts/web/key_map.h"
#include "hosts/web/web_host.h"
#include "main.h"
#include "platform/machine.h"
#include "recording/heading.h"
#include "recording/keeper.h"
#include "recording/playback.h"

namespace {

// What the page's handlers reach: the page calls in with no context of its
// own. Set once before the game starts.
struct PageGame {
  hosts::web::WebHost host;
  // Every game played here, into recording_file: new, gone on with, or
  // taken over from a recording watched.
  std::unique_ptr<recording::KeptGame> keeper;
  recording::Playback* playback = nullptr;  // the recording watched
  bool watching = false;                    // the viewer has the keys
  std::unique_ptr<platform::Machine> machine;
  hosts::web::PageFrame frame;
  std::string narration;
  hosts::web::PagePads pads;
  std::string viewer_status;
  bool replay_calm = false;  // the recording watched was made with reduced flashing
};
PageGame* page_game = nullptr;

// A press for the game from the keyboard, the keypad or a pad: held by the
// recorder until the game looks.
void deliver(const platform::KeyPress& press) { page_game->keeper->hold(press); }

int deliver_pad(const platform::PadPresses& p) {
  // A recording watched takes no presses of the viewer's.
  if (page_game->watching) return 0;
  for (int i = 0; i < p.count; ++i) deliver(p.presses[static_cast<std::size_t>(i)]);
  return p.count;
}

// Where the page's game is recorded as it goes, in the game's file system:
// "Save recording" and "Copy link" read it there.
constexpr const char* recording_file = "/voldram.rec";

std::string recording_heading(bool calm) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return recording::recording_heading(local, "on the page", calm);
}

std::string read_text(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  std::string text = recording::read_script_text(file);
  if (file != nullptr) std::fclose(file);
  return text;
}

// The game on the page's host, kept in recording_file: a new one, the kept
// game in `go_on` going on, or the recording `replay` watched; the viewer
// may start at a turn (`turn`, reached at full speed) and paused.
void start_game(PageGame& game, const std::string& replay, const std::string& go_on, int turn,
                bool paused, bool calm) {
  game.keeper = std::make_unique<recording::KeptGame>(
      game.host, [] { return std::fopen(recording_file, "w"); }, recording_heading(calm));
  game.machine = std::make_unique<platform::Machine>(*game.keeper);
  game.keeper->bind(*game.machine);
  game.host.bind(game.keeper->inbox());
  recording::ScriptError error;
  if (!go_on.empty()) {
    const recording::KeptText kept = recording::read_kept_text(read_text(go_on));
    auto events = recording::parse_recording(kept.whole, error, &game.replay_calm);
    if (!events) {
      // The page sets the kept game aside at this end (voldram-keep.js).
      game.host.report("the kept game cannot go on: " + recording::error_text(error));
      game.host.exit_process(recording::astray_status);
    }
    // The same recording goes on, from its last whole line.
    std::FILE* file = std::fopen(recording_file, "w");
    if (file != nullptr) std::fputs(kept.whole.c_str(), file);
    recording::GoingOn going;
    going.events = std::move(*events);
    going.file = file;
    going.calm = game.replay_calm;
    going.began = recording::heading_began(kept.whole.substr(0, kept.whole.find('\n')));
    game.keeper->go_on(std::move(going));
    return;
  }
  if (replay.empty()) {
    game.keeper->record_to(std::fopen(recording_file, "w"));
    return;
  }
  auto events = recording::parse_recording(read_text(replay), error, &game.replay_calm);
  if (!events) {
    game.host.report(recording::error_text(error));
    game.host.exit_process(recording::astray_status);
  }
  game.keeper->watch(std::move(*events));
  game.playback = game.keeper->viewer();
  game.watching = true;
  game.playback->seek(turn);
  if (paused) game.playback->toggle_pause();
}

}  // namespace

extern "C" {

// One key-down event of the page; 1 when the game takes it, so that the
// browser does nothing more with it.
EMSCRIPTEN_KEEPALIVE int voldram_key_down(const char* key, int character, const char* code,
                                          int modifiers) {
  using hosts::web::KeyDownKind;
  const hosts::web::KeyModifiers mods{(modifiers & 1) != 0, (modifiers & 2) != 0,
                                      (modifiers & 4) != 0, (modifiers & 8) != 0};
  const auto down =
      hosts::web::classify_key_down(key, static_cast<char32_t>(character), code, mods);
  // A recording watched takes only the viewer's keys, which the page handles.
  if (down.kind == KeyDownKind::browser || !page_game || page_game->watching) return 0;
  const platform::KeyPress press{down.kind == KeyDownKind::queue, down.key};
  platform::note_other_press(page_game->pads.line, press);
  deliver(press);
  return 1;
}

// A gamepad's button pressed or let go, its axis moved (-32768 to 32767),
// or the pad gone; the number of presses the game was sent.
EMSCRIPTEN_KEEPALIVE int voldram_pad_button(int pad, int button, int standard, int down) {
  if (!page_game) return 0;
  return deliver_pad(
      hosts::web::page_pad_button_change(page_game->pads, pad, button, standard != 0, down != 0));
}

EMSCRIPTEN_KEEPALIVE int voldram_pad_axis(int pad, int axis, int value) {
  if (!page_game) return 0;
  return deliver_pad(hosts::web::page_pad_axis(page_game->pads, pad, axis, value));
}

EMSCRIPTEN_KEEPALIVE void voldram_pad_gone(int pad) {
  if (page_game) hosts::web::page_pad_gone(page_game->pads, pad);
}

// The viewer's controls of a recording watched: 0 pause or go on, 1
// faster, 2 slower, 3 the next turn, 4 take over (the player plays on from
// the turn on show). (The page goes a turn back by playing the recording
// again from its start: it starts the game anew.)
EMSCRIPTEN_KEEPALIVE void voldram_viewer(int control) {
  if (!page_game || !page_game->watching) return;
  auto& playback = *page_game->playback;
  switch (control) {
    case 0: playback.toggle_pause(); break;
    case 1: playback.faster(); break;
    case 2: playback.slower(); break;
    case 3: playback.next_turn(); break;
    case 4:
      playback.take_over();
      page_game->watching = false;
      break;
    default: break;
  }
}

// Where a recording watched stands, "turn 3 of 40, 2x, paused", and
// "over" on a line of its own once it has run out; empty for a game played.
EMSCRIPTEN_KEEPALIVE const char* voldram_viewer_status() {
  if (!page_game || !page_game->watching) return "";
  const recording::ViewerStatus status = page_game->playback->status();
  page_game->viewer_status = recording::viewer_text(status) + (status.over ? "\nover" : "");
  return page_game->viewer_status.c_str();
}

// The screen's pixels when they changed since the last call, else null.
EMSCRIPTEN_KEEPALIVE const void* voldram_frame() {
  if (!page_game) return nullptr;
  auto& g = *page_game;
  return hosts::web::refresh_page_frame(g.frame, g.machine->display) ? g.frame.pixels.data()
                                                                     : nullptr;
}

// What the narration has said since the page's live region last asked, a
// line a line (empty: nothing new); `whole` (F2) adds the whole screen.
EMSCRIPTEN_KEEPALIVE const char* voldram_narration(int whole) {
  if (!page_game) return "";
  auto& text = page_game->narration;
  text.clear();
  const char* between = "";
  for (const std::string& line : page_game->host.take_news(whole != 0)) {
    text += between;
    text += line;
    between = "\n";
  }
  return text.c_str();
}

// 1 when closing the page now would lose a game in progress; a recording
// watched loses nothing.
EMSCRIPTEN_KEEPALIVE int voldram_in_progress() {
  return page_game && !page_game->watching && game::game_in_progress(*page_game->machine) ? 1 : 0;
}

// The "reduce flashing" switch, which the final stage's scenes read as they play.
EMSCRIPTEN_KEEPALIVE void voldram_set_calm(int calm) {
  if (page_game) page_game->machine->calm = calm != 0;
}

}  // extern "C"

int main(int argc, char** argv) {
  auto game = std::make_unique<PageGame>();
  // The page passes its switch and the recording to watch as the program's arguments.
  bool calm = false;
  bool paused = false;
  std::string replay;
  std::string go_on;
  int turn = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--calm") calm = true;
    if (arg == "--paused") paused = true;
    if (arg == "--replay" && i + 1 < argc) replay = argv[++i];
    if (arg == "--continue" && i + 1 < argc) go_on = argv[++i];
    if (arg == "--turn" && i + 1 < argc) turn = std::atoi(argv[++i]);
  }
  page_game = game.get();
  start_game(*game, replay, go_on, turn, paused, calm);
  game->host.narrate(game->machine->console);
  game->machine->calm = calm || game->replay_calm;
  // The site's pack, which voldram-pack.js has put there.
  std::error_code ec;
  if (std::filesystem::is_directory("pack", ec)) game->machine->pack_folder = "pack";
  run_program(*game->machine);
}
