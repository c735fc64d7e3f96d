#pragma once
// A note over the window's picture for a few seconds (F12's file, F9's
// setting, the replay's turn, the first start's flashing warning): drawn
// after the screen on each present, never into the framebuffer, so that
// screenshots, recordings and digests stay the game's. The title says the
// same (window_title.h); a full screen has no title.

#include <SDL.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/sdl/presenter.h"

namespace hosts::sdl {

using NoteClock = std::chrono::steady_clock;

inline constexpr auto note_length = std::chrono::seconds(4);
// The last part of a note's time, in which it fades out.
inline constexpr auto note_fade = std::chrono::milliseconds(600);

// The note's colours: light text on an opaque dark strip, so that it reads
// over any picture.
inline constexpr std::uint32_t note_ink = 0xFFFFFF;
inline constexpr std::uint32_t note_paper = 0x182050;

struct Notes {
  bool enabled = true;  // --no-notes: the title alone
  std::string text;     // the note; empty while none shows
  bool held = false;    // kept until the player dismisses it, whatever the time
  NoteClock::time_point until{};
  int drawn_alpha = 0;  // as last drawn, so that a change is drawn again
  SDL_Texture* texture = nullptr;
  std::string texture_text;  // what the texture holds
  int texture_columns = 0;
};

// Shows `text` from `now` on for `length`, in place of any note but a held one.
void show_note(Notes& notes, std::string_view text, NoteClock::time_point now,
               NoteClock::duration length = note_length);

// Shows `text` until dismiss_held_note.
void hold_note(Notes& notes, std::string_view text);

// Ends a held note; true when there was one.
bool dismiss_held_note(Notes& notes);

// 0 while no note shows, 255 while one shows in full, between as it fades.
int note_alpha(const Notes& notes, NoteClock::time_point now);

// True when what the note looks like has changed since it was last drawn.
bool note_changed(const Notes& notes, NoteClock::time_point now);

// Where a note goes in an output of this size: a strip across the output
// whose top and bottom fall between rows of the game's text, so that no
// half of a letter shows above or below it, and in it the text in the
// window's font (text_font.h) at a whole scale, broken between words into
// lines that fit the output.
struct NoteLayout {
  int scale = 1;        // each dot `scale` output pixels square
  int columns = 1;      // the characters a line holds at most
  int line_height = 0;  // in dots, from a line's top to the next's
  std::vector<std::u32string> lines;
  SDL_Rect box{};   // the strip, in output pixels
  SDL_Rect text{};  // the lines, in output pixels: whole dots from the first line's top left
};
NoteLayout note_layout(Size output, std::string_view text);

// Draws the note, if one shows, over the renderer's output; the caller has
// drawn the frame and presents.
void draw_note(Notes& notes, SDL_Renderer* renderer, NoteClock::time_point now);

void destroy_notes(Notes& notes);

}  // namespace hosts::sdl
