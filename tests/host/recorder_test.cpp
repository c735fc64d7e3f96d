// The window's recorder: a little game played on it, with keys typed ahead
// of a wait and during waits, is replayed by the headless host to the same
// readings of the keyboard and the clock.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "hosts/headless/script_host.h"
#include "hosts/sdl/recording_files.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/timing.h"
#include "recording/recorder.h"

using namespace platform;
using namespace hosts::sdl;
using recording::Recorder;
using namespace std::chrono_literals;

namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int lines_starting(const std::string& text, const std::string& start) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) n += line.starts_with(start) ? 1 : 0;
  return n;
}

// Presses `press` once the game waits for a key for the `block`-th time.
std::thread press_at_block(Recorder& recorder, const std::filesystem::path& file, int block,
                           KeyPress press) {
  return std::thread([&recorder, file, block, press] {
    while (lines_starting(read_text(file), "screen ") < block) std::this_thread::sleep_for(1ms);
    recorder.hold(press);
  });
}

// The game: a key typed before a wait begins, which must not end it; a wait
// ended by a key; the time of day; a limited wait that runs out; a changed
// screen and a wait ended by Shift alone. What the game saw, as text.
std::string play(Machine& m, Recorder* recorder, const std::filesystem::path& file) {
  std::thread typist;
  if (recorder) {
    recorder->hold(KeyPress{true, char_key('a')});
    typist = press_at_block(*recorder, file, 1, KeyPress{true, char_key('b')});
  }
  wait_for_key(m, 0);
  if (typist.joinable()) typist.join();
  const float time = time_of_day(m);
  const std::uint32_t before = press_count(m.keyboard);
  wait_for_key(m, 1);
  const bool ran_out = press_count(m.keyboard) == before;
  poke_pixel(m.display.framebuffer, 100, 7);
  if (recorder) typist = press_at_block(*recorder, file, 3, KeyPress{false, {}});
  wait_for_key(m, 0);
  if (typist.joinable()) typist.join();
  std::string seen = std::to_string(time) + (ran_out ? " ran out " : " ended ") +
                     std::to_string(press_count(m.keyboard)) + " presses, queue ";
  while (const auto key = pop_key(m.keyboard)) seen += static_cast<char>(key->character);
  return seen;
}

}  // namespace

TEST(Recorder, AGamePlayedReplaysToTheSameReadings) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("voldram-recorder-" + std::to_string(::getpid()) + ".rec");
  SdlGate gate;  // no window: the host's requests go nowhere
  Beeper beeper;
  SdlHost window(gate, beeper);
  auto recording = open_recording(file.string(), "");
  ASSERT_TRUE(recording && recording->record);
  Recorder recorder(window, recording->record, recording_heading());
  auto played_on = std::make_unique<Machine>(recorder);
  window.bind(recorder.inbox());
  recorder.bind(*played_on);
  const std::string played = play(*played_on, &recorder, file);
  EXPECT_EQ(played.substr(played.find(' ')), " ran out 3 presses, queue ab");

  const std::string text = read_text(file);
  EXPECT_TRUE(text.starts_with("# Voldram ")) << text;
  for (const char* line :
       {"\nahead a\n", "\nkey b\n", "\nclock ", "\ntimeout\n", "\nkey Shift\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  EXPECT_EQ(lines_starting(text, "screen "), 3) << text;

  recording::ScriptError error;
  auto events = recording::read_script_file(file, error);
  ASSERT_TRUE(events) << error.line << ": " << error.what;
  std::ostringstream err;
  hosts::headless::ScriptOptions options;
  options.err = &err;
  hosts::headless::ScriptHost host(std::move(*events), options);
  auto replayed_on = std::make_unique<Machine>(host);
  host.bind(*replayed_on);
  EXPECT_EQ(play(*replayed_on, nullptr, file), played);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(host.events_left(), 0u);
  std::filesystem::remove(file);
}
