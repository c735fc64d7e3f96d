#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <cstddef>
#include <string>
#include <utility>

#include "platform/display.h"
#include "platform/timing.h"

// The page's side of the host lives in page/voldram-page.js as Module.page.

// clang-format off
EM_JS(double, page_now_ms, (), { return performance.now(); });

// Milliseconds since local midnight.
EM_JS(double, page_ms_of_day, (), {
  const d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 +
         d.getMilliseconds();
});

// Gives the page back to the browser until `ms` have passed (none: no
// limit) or, when `keys` is set, until a key press.
EM_ASYNC_JS(void, page_wait, (double ms, int keys), {
  await Module.page.wait(ms, keys !== 0);
});

// Whether the game may read the file now (1), or must wait for it in page_file_wanted.
EM_JS(int, page_file_ready, (const char* name), {
  return Module.page.fileReady(UTF8ToString(name)) ? 1 : 0;
});

// Until the page has fetched the file into the game's file system, or
// found that it cannot.
EM_ASYNC_JS(void, page_file_wanted, (const char* name), {
  await Module.page.fileWanted(UTF8ToString(name));
});

EM_JS(void, page_open, (), { Module.page.open(); });
EM_JS(void, page_close, (), { Module.page.close(); });
EM_JS(void, page_beep, (), { Module.page.beep(); });
// How the game ended ("won", "lost", "broken-off", "error") and the line
// that says why, when there is one.
EM_JS(void, page_ended, (int status, const char* how, const char* line), {
  Module.page.finish(status, UTF8ToString(how), UTF8ToString(line));
});
// The game as it is played, kept by the page (voldram-keep.js) at each wait
// and at the end.
EM_JS(void, page_keep, (int ending), {
  if (Module.page.keep) Module.page.keep(ending !== 0);
});
// A line for the player outside the screen, such as "map2.gif: File Not Found".
EM_JS(void, page_report, (const char* line), { Module.page.report(UTF8ToString(line)); });

// The end: the game is suspended for good, and the page stays.
EM_ASYNC_JS(void, page_stop, (), { await new Promise(() => {}); });
// clang-format on

namespace hosts::web {

// The platform's records and services, which this host serves.
using namespace platform;

namespace {

constexpr double ns_per_ms = 1e6;
// Pacing shorter than this is carried on to the next pause: browser timers
// do not fire sooner.
constexpr double shortest_sleep_ms = 4.0;
// The most lines kept for a page that does not take them: a whole campaign
// watched at full speed says fewer, and the live region keeps fewer still.
constexpr std::size_t most_news = 2000;

}  // namespace

WebHost::WebHost() : start_ms_(page_now_ms()) {}

double WebHost::ms_of_tick(std::uint64_t tick) const {
  return start_ms_ + static_cast<double>(start_of_tick(tick).count()) / ns_per_ms;
}

void WebHost::keep_news() {
  if (!narrated_) return;
  for (std::string& line : game::narration_news(*narrated_, narration_)) {
    news_.push_back(std::move(line));
  }
  if (news_.size() > most_news) {
    news_.erase(news_.begin(), news_.end() - static_cast<std::ptrdiff_t>(most_news));
  }
}

std::vector<std::string> WebHost::take_news(bool whole) {
  keep_news();
  if (whole && narrated_) {
    game::repeat_screen(narration_);
    keep_news();
  }
  return std::exchange(news_, {});
}

void WebHost::open_display(const Display&) { page_open(); }

void WebHost::close_display() { page_close(); }

std::uint64_t WebHost::ticks() {
  const double elapsed = page_now_ms() - start_ms_;
  return ticks_in(std::chrono::nanoseconds(static_cast<std::int64_t>(elapsed * ns_per_ms)));
}

std::uint32_t WebHost::centiseconds_of_day() {
  return centiseconds_at(
      std::chrono::nanoseconds(static_cast<std::int64_t>(page_ms_of_day() * ns_per_ms)));
}

void WebHost::wait_event(std::uint32_t seen_presses, std::optional<std::uint64_t> deadline) {
  keep_news();
  page_keep(0);
  if (platform::press_count(*keys_) != seen_presses) return;
  const double ms = deadline ? ms_of_tick(*deadline) - page_now_ms() : -1.0;
  if (deadline && ms <= 0) return;
  page_wait(ms, 1);
}

void WebHost::wait_tick() {
  const double ms = ms_of_tick(ticks() + 1) - page_now_ms();
  page_wait(ms > 0 ? ms : 0, 0);
}

void WebHost::beep() { page_beep(); }

void WebHost::file_wanted(std::string_view name) {
  const std::string terminated(name);
  // A picture already there costs no round through the browser.
  if (page_file_ready(terminated.c_str()) == 0) page_file_wanted(terminated.c_str());
}

void WebHost::pause(std::chrono::microseconds length) {
  keep_news();
  const double now = page_now_ms();
  if (paced_until_ms_ < now) paced_until_ms_ = now;
  paced_until_ms_ += static_cast<double>(length.count()) / 1000.0;
  if (paced_until_ms_ - now >= shortest_sleep_ms) page_wait(paced_until_ms_ - now, 0);
}

void WebHost::exit_process(int status) {
  // Deviation: a page has no process to end; the end is shown on the page,
  // with the status kept there, and the game stays suspended.
  const Ending how = ending_of(ending_, status);
  const std::string name(ending_name(how));
  const std::string line(ending_line(ending_, how));
  page_keep(1);
  page_ended(status, name.c_str(), line.c_str());
  for (;;) page_stop();
}

void WebHost::trace(std::string_view line) { watch_trace(ending_, line); }

void WebHost::report(std::string_view line) {
  watch_report(ending_, line);
  const std::string text(line);
  page_report(text.c_str());
}

bool refresh_page_frame(PageFrame& frame, const Display& display) {
  std::array<std::uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i) {
    // Red, green, blue and alpha in memory order; 6 bits widened to 8.
    std::uint32_t rgba = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t v = load_byte(display.palette.components[3 * i + c]) & 63u;
      rgba |= ((v << 2) | (v >> 4)) << (8 * c);
    }
    colours[i] = rgba;
  }
  bool changed = !frame.have_frame;
  const auto& bytes = display.framebuffer.bytes;
  for (std::uint32_t i = 0; i < visible_bytes; ++i) {
    const std::uint32_t rgba = colours[load_byte(bytes[i])];
    changed |= rgba != frame.pixels[i];
    frame.pixels[i] = rgba;
  }
  frame.have_frame = true;
  return changed;
}

}  // namespace hosts::web
