#include "platform/pad_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "platform/line_input.h"
#include "platform/machine.h"
#include "test_machine.h"

using namespace platform;
using testing_support::TestMachine;

namespace {

struct NamedButton {
  std::string_view name;
  PadButton button;
};
constexpr NamedButton buttons[] = {
    {"a", PadButton::a},
    {"b", PadButton::b},
    {"x", PadButton::x},
    {"y", PadButton::y},
    {"back", PadButton::back},
    {"start", PadButton::start},
    {"guide", PadButton::guide},
    {"lb", PadButton::left_shoulder},
    {"rb", PadButton::right_shoulder},
    {"ls", PadButton::left_stick},
    {"rs", PadButton::right_stick},
    {"up", PadButton::up},
    {"down", PadButton::down},
    {"left", PadButton::left},
    {"right", PadButton::right},
    {"other", PadButton::other},
};

// Space-separated pad events: "+NAME" presses a button, "-NAME" lets it go,
// "NAME" does both, "stick=Y" moves the left stick; "keyboard=KEY" is a key
// typed elsewhere. Gives the presses sent, by their key names.
std::string play(std::string_view events, PadLine& line) {
  PadState pad;
  std::string sent;
  auto add = [&](const PadPresses& p) {
    for (int i = 0; i < p.count; ++i)
      sent += (sent.empty() ? "" : " ") + name_of_press(p.presses[static_cast<std::size_t>(i)]);
  };
  std::istringstream in{std::string(events)};
  for (std::string e; in >> e;) {
    if (e.starts_with("stick=")) {
      add(pad_stick(line, pad, std::stoi(e.substr(6))));
      continue;
    }
    if (e.starts_with("keyboard=")) {
      note_other_press(line, *press_from_name(e.substr(9)));
      continue;
    }
    const bool press = e[0] != '-', release = e[0] != '+';
    const std::string name = e[0] == '+' || e[0] == '-' ? e.substr(1) : e;
    PadButton b = PadButton::other;
    bool found = false;
    for (const NamedButton& n : buttons) {
      if (n.name == name) {
        b = n.button;
        found = true;
      }
    }
    EXPECT_TRUE(found) << name;
    if (press) add(pad_button(line, pad, b, true));
    if (release) add(pad_button(line, pad, b, false));
  }
  return sent;
}

std::string play(std::string_view events) {
  PadLine line;
  return play(events, line);
}

}  // namespace

// Every control of the pad, and what it types; "Shift" is a press that
// types nothing, as the keypad's Next.
TEST(PadMap, EachControlTypesWhatTheMappingSays) {
  const struct {
    const char* events;
    const char* sent;
  } cases[] = {
      // Any button leaves a waiting screen; with nothing chosen, A and Start
      // type nothing that would reach the next command line.
      {"a", "Shift"},
      {"start", "Shift"},
      {"x y lb rb ls rs guide left right other back",
       "Shift Shift Shift Shift Shift Shift Shift "
       "Shift Shift Shift Shift"},
      // They go on with a number on the line too, and leave it there.
      {"down x y lb rb ls rs guide left right other back a",
       "Esc 1 Shift Shift Shift Shift Shift Shift Shift Shift Shift Shift Shift Enter"},
      // Buttons of no known place are each a button of their own.
      {"+other +other -other -other", "Shift Shift"},
      // Down and up step the one number on the line through 1 to 6, round.
      {"down", "Esc 1"},
      {"down down down", "Esc 1 Esc 2 Esc 3"},
      {"up", "Esc 6"},
      {"up up", "Esc 6 Esc 5"},
      {"down up up", "Esc 1 Esc 6 Esc 5"},
      {"down down down down down down down", "Esc 1 Esc 2 Esc 3 Esc 4 Esc 5 Esc 6 Esc 1"},
      // A or Start is Enter once a number is on the line; the line is empty after.
      {"down a a", "Esc 1 Enter Shift"},
      {"up start down", "Esc 6 Enter Esc 1"},
      // B clears the line: the next step starts afresh.
      {"down down b down", "Esc 1 Esc 2 Esc Esc 1"},
      {"down b a", "Esc 1 Esc Shift"},
      // The stick steps once as it is pushed, again only after the middle.
      {"stick=-20000 stick=-32768 stick=-12000 stick=-20000", "Esc 6"},
      {"stick=-20000 stick=0 stick=-20000", "Esc 6 Esc 5"},
      {"stick=20000 stick=-20000 stick=0 stick=16384", "Esc 1 Esc 6 Esc 1"},
      {"stick=16383 stick=-16383", ""},
      // A button held is one press however often it is reported.
      {"+down +down -down -down", "Esc 1"},
      // Start and Back act as they are let go.
      {"+start", ""},
      {"down +start", "Esc 1"},
      {"down +start -start", "Esc 1 Enter"},
      // Held together, in either order, they are the break, and nothing else.
      {"+back +start -start -back", "Ctrl+C"},
      {"down +start +back -back -start a", "Esc 1 Ctrl+C Shift"},
      {"+back +start -back +back -back -start", "Ctrl+C"},
      {"+back +start -back -start back", "Ctrl+C Shift"},
      // Any other button may be held meanwhile.
      {"+a +back +start", "Shift Ctrl+C"},
  };
  for (const auto& c : cases) EXPECT_EQ(play(c.events), c.sent) << c.events;
}

// A key from the keyboard or the keypad puts what the pads cannot know on
// the line: then A sends Enter; Enter and Esc leave it empty.
TEST(PadMap, KeysTypedElsewhereMakeTheLineUnknown) {
  const struct {
    const char* events;
    const char* sent;
  } cases[] = {
      {"keyboard=4 a", "Enter"},
      {"keyboard=Shift a", "Shift"},
      {"keyboard=4 keyboard=Enter a", "Shift"},
      {"down keyboard=Esc a", "Esc 1 Shift"},
      {"down keyboard=Shift a", "Esc 1 Enter"},
      {"keyboard=4 down", "Esc 1"},
      {"down keyboard=7 down", "Esc 1 Esc 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(play(c.events), c.sent) << c.events;
}

// Several pads share the line; each has its own buttons and stick.
TEST(PadMap, PadsShareTheLineButNotTheirButtons) {
  PadLine line;
  PadState first, second;
  EXPECT_EQ(pad_button(line, first, PadButton::down, true).count, 2);
  const PadPresses next = pad_button(line, second, PadButton::down, true);
  ASSERT_EQ(next.count, 2);
  EXPECT_EQ(name_of_press(next.presses[1]), "2");
  // Back on one pad and Start on the other are no chord.
  pad_button(line, first, PadButton::back, true);
  const PadPresses start = pad_button(line, second, PadButton::start, true);
  EXPECT_EQ(start.count, 0);
  const PadPresses enter = pad_button(line, second, PadButton::start, false);
  ASSERT_EQ(enter.count, 1);
  EXPECT_EQ(name_of_press(enter.presses[0]), "Enter");
}

// The pad's keys through the real line editor give the number the pad
// stepped to, whatever the line held before, and the break ends the program.
TEST(PadMap, TheLineEditorReadsThePadsNumber) {
  const struct {
    const char* before;  // typed on the keyboard first
    const char* events;
    int status;  // -1: the line was read
    int number;
  } cases[] = {
      {"", "down down down a", -1, 3}, {"", "up up start", -1, 5}, {"9 9 9", "down a", -1, 1},
      {"", "down b up a", -1, 6},      {"", "+back +start", 0, 0},
  };
  for (const auto& c : cases) {
    PadLine line;
    std::string script;
    std::istringstream typed{std::string(c.before)};
    for (std::string k; typed >> k;) {
      note_other_press(line, *press_from_name(k));
      script += "key " + k + "\n";
    }
    std::istringstream sent{play(c.events, line)};
    for (std::string k; sent >> k;) script += "key " + k + "\n";
    script += "key Enter\n";  // for the break's last key
    TestMachine t(script);
    int number = -1;
    const int status = t.run([&](Machine& m) { number = read_integer_line(m); });
    EXPECT_EQ(status, c.status) << c.events;
    if (c.status == -1) {
      EXPECT_EQ(number, c.number) << c.events;
    }
  }
}
