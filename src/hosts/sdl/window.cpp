#include "hosts/sdl/window.h"

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "hosts/sdl/beep.h"
#include "hosts/sdl/gamepad.h"
#include "hosts/sdl/key_map.h"
#include "hosts/sdl/message_box.h"
#include "hosts/sdl/note.h"
#include "hosts/sdl/presenter.h"
#include "hosts/sdl/screenshot.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/settings.h"
#include "hosts/sdl/system.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/window_title.h"
#include "platform/machine.h"
#include "recording/keeper.h"
#include "recording/playback.h"

namespace hosts::sdl {

// The platform's records and services, which this host serves.
using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto frame = std::chrono::microseconds(16'667);
// How soon after a key the screen is looked at again, to catch the game's answer.
constexpr auto after_key = std::chrono::milliseconds(3);
// How long after the window first shows its frame is looked for.
constexpr auto frame_wait = std::chrono::seconds(3);

// After a change of the window, a few frames are drawn whatever the screen
// does: a driver may resize its buffers a frame or two after the window's
// events, and a frame drawn before that would stay on show.
constexpr int redraws_after_change = 3;

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool vsync = false;
  bool shown = false;
  bool fullscreen = false;
  int stale = redraws_after_change;  // frames to draw whether or not the screen changed
  bool framed = false;               // fitted to the desktop with the window manager's frame
  Clock::time_point shown_at{};
  TitleNote title_note;      // where F12's screenshot went, for a few seconds
  Notes notes;               // the same over the picture
  bool noted_start = false;  // the first showing's note has been shown
  bool narrate = false;      // the kept games' notes are said on standard output too
};

// As long as a note stands while what it says holds (the offer, until the
// player plays on): ended by the window, not by its time.
constexpr auto standing = std::chrono::hours(24 * 365);

[[noreturn]] void cannot_open(const char* reason) {
  report_start_failure(std::string("voldram: cannot open a window: ") + reason);
  end_process_now(1);
}

[[noreturn]] void cannot_open() { cannot_open(SDL_GetError()); }

// SDL falls back to a driver that shows nothing when no display answers;
// only a player who asked for such a driver by name gets it.
void check_display() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0') return;
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver != nullptr ? driver : "";
  if (name != "offscreen" && name != "dummy") return;
  auto described = [](const char* variable) {
    const char* value = SDL_getenv(variable);
    return std::string(variable) + (value != nullptr && *value != '\0'
                                        ? " is \"" + std::string(value) + "\""
                                        : " is not set");
  };
  const std::string reason =
      "no display found (" + described("DISPLAY") + ", " + described("WAYLAND_DISPLAY") + ")";
  SDL_Quit();
  cannot_open(reason.c_str());
}

[[noreturn]] void end_process(SdlGate& gate, Beeper& beeper, int status) {
  std::string reported;
  {
    // From here on the game thread makes no SDL call.
    const std::lock_guard guard(gate.lock);
    gate.closed = true;
    reported = gate.last_report;
  }
  close_beeper(beeper);
  // A failure's last report is why the game stopped (the fatal error's line).
  if (status != 0 && !reported.empty()) show_error_box(stopped_title, stopped_text(reported));
  SDL_Quit();
  end_process_now(status);
}

Size usable_size() {
  SDL_Rect usable{0, 0, 1280, 960};
  SDL_GetDisplayUsableBounds(0, &usable);
  return Size{usable.w, usable.h};
}

bool open_window(Window& w, const WindowStart& start) {
  const Size size = default_window_size(usable_size());
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (start.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w.fullscreen = start.fullscreen;
  w.window = SDL_CreateWindow("Voldram", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                              size.height, flags);
  if (!w.window) return false;
  SDL_SetWindowMinimumSize(w.window, minimum_width, minimum_height);
  w.renderer =
      SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (!w.renderer) return false;
  set_window_icon(w.window);
  SDL_RendererInfo info{};
  w.vsync =
      SDL_GetRendererInfo(w.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  return true;
}

// The window manager's frame is known only some time after the window is
// on the screen: then the window shrinks, if need be, so that it fits the
// desktop frame and all.
void fit_frame(Window& w) {
  if (w.framed || w.fullscreen) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w.window, &top, &left, &bottom, &right) != 0) return;
  if (top + left + bottom + right == 0) return;
  w.framed = true;
  const Size usable = usable_size();
  const Size fit =
      default_window_size(Size{usable.width - left - right, usable.height - top - bottom});
  Size now;
  SDL_GetWindowSize(w.window, &now.width, &now.height);
  if (fit.width < now.width || fit.height < now.height) {
    SDL_SetWindowSize(w.window, fit.width, fit.height);
    SDL_SetWindowPosition(w.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
}

void show_window(Window& w) {
  SDL_ShowWindow(w.window);
  // Given again once shown: SDL's X11 driver sets the size hints afresh as it maps the window.
  SDL_SetWindowMinimumSize(w.window, minimum_width, minimum_height);
  SDL_RaiseWindow(w.window);
  w.shown = true;
  w.shown_at = Clock::now();
  fit_frame(w);
}

// A replay's viewer: Space pauses, + and - change the speed, Right and
// Left go to the next and the previous turn. True for a key it took.
bool viewer_key(recording::Playback& playback, SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE: playback.toggle_pause(); return true;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: playback.faster(); return true;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: playback.slower(); return true;
    case SDLK_RIGHT: playback.next_turn(); return true;
    case SDLK_LEFT: playback.previous_turn(); return true;
    default: return false;
  }
}

// The window's title tells where a replay stands, and a note over the
// picture tells each change.
void show_viewer_status(Window& w, recording::Playback& playback, std::string& shown) {
  const std::string status = "replay (" + std::string(take_over_key_note) + "), " +
                             recording::viewer_text(playback.status());
  const std::string title = "Voldram - " + status;
  if (title == shown) return;
  shown = title;
  set_window_title(w.title_note, w.window, title);
  show_note(w.notes, status, Clock::now());
}

// Says `text` in the title and over the picture for a few seconds.
void tell(Window& w, std::string_view text, Clock::duration length = title_note_length) {
  const auto now = Clock::now();
  show_title_note(w.title_note, w.window, text, now, length);
  show_note(w.notes, text, now, length);
}

// A note of the kept games': in the title and over the picture, and to a
// listener (--narrate): at once when `said`, else the host says it with the
// first screen.
void tell_kept(Window& w, std::string_view text, bool said = true) {
  const auto now = Clock::now();
  show_title_note(w.title_note, w.window, text, now, warning_note_length);
  show_note(w.notes, text, now, warning_note_length);
  if (w.narrate && said) {
    const std::string line = std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
}

// The notes as the window first shows: a held one until a key, else the
// first note, else the start's note, else reduced flashing when it is on.
void first_notes(Window& w, const WindowStart& start, bool calm) {
  const auto now = Clock::now();
  if (!start.first_note.empty()) {
    show_title_note(w.title_note, w.window, start.first_note, now, warning_note_length);
  }
  if (!start.held_note.empty() && w.notes.enabled) {
    hold_note(w.notes, start.held_note);
  } else if (!start.first_note.empty()) {
    show_note(w.notes, start.first_note, now, warning_note_length);
  } else if (!start.start_note.empty()) {
    tell(w, start.start_note);
  } else if (calm) {
    tell(w, calm_note(true));
  }
}

void toggle_fullscreen(Window& w) {
  w.fullscreen = !w.fullscreen;
  SDL_SetWindowFullscreen(w.window, w.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  w.stale = redraws_after_change;
}

}  // namespace

// The class the desktop entry names, whatever the program's file is called;
// one set by the player stays.
void set_window_class() {
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", VOLDRAM_WM_CLASS, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", VOLDRAM_WM_CLASS, 0);
}

void run_window_host(const std::function<void(Machine&)>& game, const WindowHooks& hooks,
                     const WindowStart& start) {
  set_window_class();
  bool started = false;
  {
    // The Wayland library complains on standard error when it finds no
    // session; SDL says why it cannot start in its own error.
    const QuietStderr quiet;
    started = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  if (!started) cannot_open();
  // Without gamepads the game is still played from the keyboard.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  check_display();
  Window w;
  if (!open_window(w, start)) cannot_open();
  auto presenter = std::make_unique<Presenter>();
  if (!create_presenter(*presenter, w.renderer)) cannot_open();

  Beeper beeper;
  open_beeper(beeper);
  SdlGate gate;
  gate.request_event = SDL_RegisterEvents(1);
  SdlHost host(gate, beeper);
  // Every game goes through the keeper: kept as it is played, gone on
  // with, watched or taken over.
  recording::KeptGame kept(host, start.kept.create, recording_heading(start.calm), start.kept.here);
  kept.set_failure_line(start.kept.not_kept);
  kept.set_forget(start.kept.forget);
  if (start.recording.record) kept.record_to(start.recording.record);
  if (start.recording.replay) {
    kept.watch(*start.recording.replay);
  } else if (start.kept.go_on) {
    kept.go_on(*start.kept.go_on);
  }
  recording::Playback* const playback = kept.viewer();
  bool watching = playback != nullptr;  // the viewer has the keys
  // The kept games offered, until the player plays on; F5 goes on with
  // `offered` and steps to the next.
  std::vector<recording::KeptChoice> offers = start.kept.offers;
  std::size_t offered = 0;
  bool told_not_kept = false;
  bool told_refused = false;
  auto machine = std::make_unique<Machine>(kept);
  machine->calm = start.calm;
  machine->pack_folder = start.pack;
  w.notes.enabled = start.notes;
  w.narrate = start.narrate;
  // F9, in play and in a replay alike: the viewer's setting.
  const auto switch_calm = [&machine, &w, &start] {
    const bool calm = !machine->calm;
    machine->calm = calm;
    tell(w, calm_note(calm));
    if (start.calm_switched) start.calm_switched(calm);
  };
  // The key that ends a held note is the player's answer to it, not the game's.
  const PressSink dropped = [](const KeyPress&) {};
  std::string offer_note;  // the offer's note while it stands
  const auto answer_held_note = [&w, &start, &offer_note] {
    if (!dismiss_held_note(w.notes)) return false;
    if (start.held_note_seen) start.held_note_seen();
    // Under the warning the offer still stands.
    if (!offer_note.empty()) show_note(w.notes, offer_note, Clock::now(), standing);
    return true;
  };
  const auto ends_held_note = [&w, &answer_held_note](const SDL_Keysym& key) {
    if (!w.notes.held) return false;
    if (classify_key_down(key.sym, key.scancode, key.mod).kind == KeyDownKind::press_only) {
      return false;  // a modifier alone
    }
    return answer_held_note();
  };
  // The keeper holds the presses until the game looks: the window's waits
  // watch its inbox.
  host.bind(kept.inbox());
  kept.bind(*machine);
  if (start.narrate) {
    host.narrate(machine->console);
    // The first start's warning is held over the title, and takes the next key.
    if (!start.held_note.empty() && w.notes.enabled)
      host.narrate_note(game::held_note_line(start.held_note));
  }
  host.look_for_pictures_in(start.picture_folders);
  const PressSink game_sink([&kept](const KeyPress& p) { kept.hold(p); });
  // The offer is named in the title and over the picture, where a full
  // screen has no title; it stands until the player plays on in this game.
  // `now`: said to a listener at once (else with the first screen). What
  // the kept games need said as the window shows stands in the note before
  // the offer (`before`), so that a full screen shows both.
  const auto say_offer = [&w, &offer_note](const std::string& text, bool now,
                                           const std::string& before = {}) {
    offer_note = before.empty() ? text : before + ". " + text;
    set_window_title(w.title_note, w.window, "Voldram - " + text);
    if (!before.empty()) {
      show_title_note(w.title_note, w.window, before, Clock::now(), warning_note_length);
    }
    if (!w.notes.held) show_note(w.notes, offer_note, Clock::now(), standing);
    if (w.narrate && now) {
      const std::string line = text + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fflush(stdout);
    }
  };
  const auto offer_text = [&offers, &offered](bool again) {
    return std::string(again ? "F5 again: " : "F5 goes on with ") +
           recording::choice_name(offers[offered]);
  };
  const auto end_offer = [&offers, &w, &offer_note] {
    offers.clear();
    set_window_title(w.title_note, w.window, "Voldram");
    if (!offer_note.empty() && w.notes.text == offer_note) show_note(w.notes, "", Clock::now(), {});
    offer_note.clear();
  };
  const auto drop_offer = [&offers, &end_offer] {
    if (!offers.empty()) end_offer();
  };
  // F5 at the title, or at the wait a kept game went on into: that game,
  // and the next offered after it.
  const auto go_on_offered = [&]() {
    while (!offers.empty() && kept.may_go_on()) {
      const recording::KeptChoice choice = offers[offered];
      std::string why;
      std::optional<recording::GoingOn> game = start.kept.open(choice, why);
      if (!game) {
        // Taken by another window meanwhile, or gone: said, and not offered again.
        offers.erase(offers.begin() + static_cast<std::ptrdiff_t>(offered));
        if (offered >= offers.size()) offered = 0;
        tell_kept(w, recording::choice_name(choice) + " cannot go on: " + why);
        if (offers.empty()) end_offer();
        continue;
      }
      std::FILE* file = game->file;
      if (!kept.ask_go_on(std::move(*game))) {
        std::fclose(file);  // not now: the game is not at a wait the player has left alone
        return;
      }
      if (offers.size() == 1) {
        end_offer();
        return;
      }
      offered = (offered + 1) % offers.size();
      say_offer(offer_text(true), true);
      return;
    }
  };
  if (!offers.empty()) set_window_title(w.title_note, w.window, "Voldram - " + offer_text(false));
  if (start.narrate) {
    // What the kept games need said, and the offer, after the title's screen.
    if (!start.kept.note.empty()) host.narrate_note(start.kept.note);
    if (!offers.empty()) host.narrate_note(offer_text(false));
  }
  // The window closed: a game left before its first battle leaves no file.
  const auto leave = [&kept, &start, &gate, &beeper] {
    if (kept.empty_game() && start.kept.forget) start.kept.forget();
    end_process(gate, beeper, 0);
  };
  Gamepads pads;
  const PressSink sink = noted_by_pads(pads, game_sink);
  KeyInput input;
  SDL_StartTextInput();

  std::thread([&game, &machine, &host, &kept] {
    for (;;) {
      try {
        game(*machine);
        break;
      } catch (const recording::Restart&) {
        // The viewer went back a turn, or a game goes on in place of this one.
        kept.restart(*machine);
      }
    }
    host.exit_process(0);  // a game body that returns ends like the program
  }).detach();
  std::string viewer_title;

  auto next_look = Clock::now();
  for (;;) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_look - Clock::now());
    SDL_Event e;
    if (hooks.turn) hooks.turn();
    int got = SDL_WaitEventTimeout(&e, std::max<int>(0, static_cast<int>(wait.count())));
    bool keys = false;
    while (got) {
      switch (e.type) {
        case SDL_QUIT: leave(); break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) leave();
          if (w.shown) fit_frame(w);
          w.stale = redraws_after_change;
          break;
        case SDL_KEYDOWN: {
          keys = true;
          const bool answered = ends_held_note(e.key.keysym);
          if (watching) {
            // A replay's viewer has Esc, to end it, its own keys, and full screen.
            if (e.key.keysym.sym == SDLK_ESCAPE) end_process(gate, beeper, 0);
            if (viewer_key(*playback, e.key.keysym.sym)) break;
            const KeyDownKind kind =
                classify_key_down(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod).kind;
            if (kind == KeyDownKind::toggle_fullscreen) toggle_fullscreen(w);
            if (kind == KeyDownKind::toggle_calm) switch_calm();
            if (kind == KeyDownKind::repeat_narration) host.repeat_narration();
            if (kind == KeyDownKind::play_on) {
              // The player plays on from the turn on show.
              playback->take_over();
              watching = false;
              set_window_title(w.title_note, w.window, "Voldram");
            }
            break;
          }
          // Earlier keys of the batch still go to the game.
          if (answered) on_events_done(input, sink);
          switch (on_key_down(input, answered ? dropped : sink, e.key.keysym.sym,
                              e.key.keysym.scancode, e.key.keysym.mod)) {
            case WindowKey::none:
              // A key of the game's: this game is played, the offer is over.
              if (!answered) drop_offer();
              break;
            case WindowKey::play_on: go_on_offered(); break;
            case WindowKey::toggle_fullscreen: toggle_fullscreen(w); break;
            case WindowKey::toggle_calm: switch_calm(); break;
            case WindowKey::repeat_narration: host.repeat_narration(); break;
            case WindowKey::screenshot: {
              // What the window shows now, even if the game moved on since.
              const Screenshot shot = save_screenshot(presenter->pixels);
              tell(w, shot.line);
              if (shot.saved) {
                std::fprintf(stderr, "voldram: %s\n", shot.line.c_str());
              } else {
                report_failure(not_saved_title, "voldram: " + shot.line);
              }
              break;
            }
          }
          if (answered) {
            // Nor does the text it types.
            input.press_pending = false;
            input.drop_text = true;
          }
          break;
        }
        case SDL_KEYUP:
          if (!watching) on_key_up(input, sink, e.key.keysym.sym);
          break;
        case SDL_TEXTINPUT:
          keys = true;
          if (!watching) on_text_input(input, sink, e.text.text);
          break;
        default:
          if (!watching && on_pad_event(pads, e, game_sink)) {
            keys = true;
            drop_offer();
            // A pad's press answers a held note too, so that a player with
            // no keyboard sees it go; the press still goes to the game, as
            // the pads' line follows what they sent.
            answer_held_note();
          }
          if (e.type == gate.request_event) {
            switch (static_cast<WindowRequest>(e.user.code)) {
              case WindowRequest::show:
                show_window(w);
                w.stale = redraws_after_change;
                if (!w.noted_start) {
                  first_notes(w, start, machine->calm);
                  if (!offers.empty()) {
                    say_offer(offer_text(false), false, start.kept.note);
                  } else if (!start.kept.note.empty()) {
                    tell_kept(w, start.kept.note, false);
                  }
                }
                w.noted_start = true;
                break;
              case WindowRequest::close:
                SDL_HideWindow(w.window);
                w.shown = false;
                break;
              case WindowRequest::note: {
                std::string note;
                {
                  const std::lock_guard guard(gate.lock);
                  note = gate.note;
                }
                tell(w, note, warning_note_length);
                break;
              }
              case WindowRequest::exit: {
                int status = 0;
                {
                  const std::lock_guard guard(gate.lock);
                  status = gate.exit_status;
                }
                end_process(gate, beeper, status);
              }
            }
          }
          break;
      }
      got = SDL_PollEvent(&e);
    }
    if (!watching) on_events_done(input, sink);
    rest_beeper(beeper);

    const auto now = Clock::now();
    expire_title_note(w.title_note, w.window, now);
    if (!told_refused && kept.refused_game()) {
      told_refused = true;
      const std::string line = kept.refused_line();
      tell_kept(w, line.empty() ? std::string(astray_note) : line);
    }
    if (!told_not_kept && kept.not_kept()) {
      told_not_kept = true;
      tell_kept(w, kept.not_kept_line());
      // The title keeps saying it for as long as it holds: the rest of the game.
      set_window_title(w.title_note, w.window, "Voldram - " + std::string(not_kept_note));
    }
    if (now < next_look) {
      // Woken early by an event: look again at the planned time, or soon
      // after a key to show the game's answer.
      if (keys) next_look = std::min(next_look, now + after_key);
      continue;
    }
    // Some window managers tell the frame only after the last event of the
    // window's first showing.
    if (w.shown && !w.framed && now - w.shown_at < frame_wait) fit_frame(w);
    bool presented = false;
    if (watching && w.shown) show_viewer_status(w, *playback, viewer_title);
    if (w.shown) {
      const bool changed = refresh_frame(*presenter, machine->display);
      if (changed && hooks.changed) hooks.changed(*presenter);
      if (changed || w.stale > 0 || note_changed(w.notes, now)) {
        draw_frame(*presenter);
        draw_note(w.notes, w.renderer, now);
        SDL_RenderPresent(w.renderer);
        if (w.stale > 0) --w.stale;
        presented = true;
        if (changed && hooks.presented) hooks.presented(*presenter);
      }
    }
    // With vsync the present itself waits for the display; without it the
    // screen is looked at once a frame.
    next_look = (presented && w.vsync) ? Clock::now() + frame / 2 : now + frame;
    if (keys) next_look = std::min(next_look, Clock::now() + after_key);
  }
}

}  // namespace hosts::sdl
