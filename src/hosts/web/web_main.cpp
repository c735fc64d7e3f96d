// voldram.js and voldram.wasm: the game on a web page. The page calls the
// exported functions below from its event handlers, between the game's
// waits.

#include <emscripten.h>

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

namespace {

// What the page's handlers reach: the page calls in with no context of its
// own. Set once before the game starts.
struct PageGame {
  hosts::web::WebHost host;
  std::unique_ptr<platform::Machine> machine;
  hosts::web::PageFrame frame;
  std::string narration;
  hosts::web::PagePads pads;
};
PageGame* page_game = nullptr;

int deliver_pad(const platform::PadPresses& p) {
  for (int i = 0; i < p.count; ++i)
    platform::deliver_press(page_game->machine->keyboard, p.presses[static_cast<std::size_t>(i)]);
  return p.count;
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
  if (down.kind == KeyDownKind::browser || !page_game) return 0;
  const bool queues = down.kind == KeyDownKind::queue;
  const platform::KeyPress press{queues, down.key};
  platform::note_other_press(page_game->pads.line, press);
  platform::deliver_press(page_game->machine->keyboard, press);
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

// The screen's pixels when they changed since the last call, else null.
EMSCRIPTEN_KEEPALIVE const void* voldram_frame() {
  if (!page_game) return nullptr;
  auto& g = *page_game;
  return hosts::web::refresh_page_frame(g.frame, g.machine->display) ? g.frame.pixels.data()
                                                                     : nullptr;
}

// The screen in words for the page's live region: the console's count of
// wiped screens on the first line, then the narration's lines.
EMSCRIPTEN_KEEPALIVE const char* voldram_narration() {
  if (!page_game) return "";
  auto& text = page_game->narration;
  text = std::to_string(page_game->machine->console.paintings);
  for (const std::string& line : game::narration_lines(page_game->machine->console)) {
    text += '\n';
    text += line;
  }
  return text.c_str();
}

// 1 when closing the page now would lose a game in progress.
EMSCRIPTEN_KEEPALIVE int voldram_in_progress() {
  return page_game && game::game_in_progress(*page_game->machine) ? 1 : 0;
}

// The "reduce flashing" switch, which the final stage's scenes read as they play.
EMSCRIPTEN_KEEPALIVE void voldram_set_calm(int calm) {
  if (page_game) page_game->machine->calm = calm != 0;
}

}  // extern "C"

int main(int argc, char** argv) {
  auto game = std::make_unique<PageGame>();
  game->machine = std::make_unique<platform::Machine>(game->host);
  game->host.bind(game->machine->keyboard);
  // The page passes its switch as the program's argument.
  game->machine->calm = argc > 1 && std::string_view(argv[1]) == "--calm";
  // The site's pack, which voldram-pack.js has put there.
  std::error_code ec;
  if (std::filesystem::is_directory("pack", ec)) game->machine->pack_folder = "pack";
  page_game = game.get();
  run_program(*game->machine);
}
