#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/effects.h"
#include "platform/machine.h"

using namespace platform;
using namespace game;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

using Screen = std::array<std::uint8_t, visible_bytes>;

// FNV-1a over the screen's bytes.
std::uint64_t digest(const Screen& s) {
  std::uint64_t h = 14695981039346656037u;
  for (const std::uint8_t b : s) h = (h ^ b) * 1099511628211u;
  return h;
}

// A fill held for this long was on the screen for a 60 Hz frame.
constexpr microseconds display_frame{16'667};

// A host that keeps what the scenes do with time: every pause, with the one
// colour of the screen while it lasts (when the screen is all one colour) and
// a digest of the screen, and a copy of the screen at every wait for a key,
// which runs out at once.
class SceneHost final : public Host {
 public:
  struct PauseSeen {
    microseconds length;
    int whole_screen_colour;  // -1 when the screen is not all one colour
    std::size_t wait_count;   // waits for a key before this pause
    std::uint64_t screen;     // digest of the screen
    friend bool operator==(const PauseSeen&, const PauseSeen&) = default;
  };

  void open_display(const Display&) override {}
  void close_display() override {}
  std::uint64_t ticks() override { return clock_; }
  std::uint32_t centiseconds_of_day() override { return 0; }
  void wait_event(std::uint32_t, std::optional<std::uint64_t> deadline) override {
    if (!deadline) throw std::logic_error("a scene waited for a key without a limit");
    waits.push_back(screen());
    clock_ = std::max(clock_, *deadline);
  }
  void wait_tick() override { ++clock_; }
  void beep() override {}
  void pause(microseconds length) override {
    pauses.push_back({length, whole_screen_colour(), waits.size(), digest(screen())});
  }
  void trace(std::string_view line) override { traces.emplace_back(line); }
  [[noreturn]] void exit_process(int status) override {
    throw std::runtime_error("the program ended with status " + std::to_string(status));
  }

  Screen screen() const {
    Screen s;
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = load_byte(display->framebuffer.bytes[i]);
    return s;
  }

  const Display* display = nullptr;
  std::vector<PauseSeen> pauses;
  std::vector<Screen> waits;
  std::vector<std::string> traces;

 private:
  int whole_screen_colour() const {
    const auto& bytes = display->framebuffer.bytes;
    const std::uint8_t first = load_byte(bytes[0]);
    for (const std::uint32_t probe : {63999u, 32160u, 100u, 50u + 320u * 150u}) {
      if (load_byte(bytes[probe]) != first) return -1;
    }
    for (std::uint32_t i = 1; i < visible_bytes; ++i) {
      if (load_byte(bytes[i]) != first) return -1;
    }
    return first;
  }

  std::uint64_t clock_ = 0;
};

// Never a colour the checked pixels are drawn in.
constexpr std::uint8_t background = 250;

struct SceneFixture {
  SceneFixture() : machine(std::make_unique<Machine>(host)) {
    host.display = &machine->display;
    for (std::uint8_t& b : machine->display.framebuffer.bytes) store_byte(b, background);
    start = host.screen();
  }
  std::uint8_t pixel(int x, int y) const {
    return load_byte(machine->display.framebuffer.bytes[x + screen_width * y]);
  }
  // The pauses, all of them or those between two waits for a key.
  microseconds paused(std::size_t after_waits = 0, std::size_t before_waits = 1000) const {
    microseconds total{0};
    for (const auto& p : host.pauses) {
      if (p.wait_count >= after_waits && p.wait_count < before_waits) total += p.length;
    }
    return total;
  }
  // The colours of the screen during the pauses in which it was all one colour.
  std::vector<int> whole_screen_colours() const {
    std::vector<int> out;
    for (const auto& p : host.pauses) {
      if (p.whole_screen_colour >= 0) out.push_back(p.whole_screen_colour);
    }
    return out;
  }

  SceneHost host;
  std::unique_ptr<Machine> machine;
  EffectCounters fx;
  Screen start{};
};

std::uint8_t at(const Screen& s, int x, int y) { return s[x + screen_width * y]; }

bool same(const EffectCounters& a, const EffectCounters& b) {
  return a.sweep == b.sweep && a.flash == b.flash && a.trail == b.trail && a.pulse == b.pulse;
}

std::string text(const EffectCounters& c) {
  return std::to_string(c.sweep) + " " + std::to_string(c.flash) + " " + std::to_string(c.trail) +
         " " + std::to_string(c.pulse);
}

// The values of the step counter at the fan's lines, in order: odd ones up
// to `reset - 1`, even ones up to `reset - 2`, then every second one from
// `reset` to `last`.
std::vector<int> fan_steps(int reset, int last) {
  std::vector<int> out;
  for (int i = 1; i < reset; i += 2) out.push_back(i);
  for (int i = 2; i < reset - 1; i += 2) out.push_back(i);
  for (int i = reset; i <= last; i += 2) out.push_back(i);
  return out;
}

}  // namespace

TEST(Effects, CountersCarryOnFromSceneToScene) {
  struct Case {
    const char* name;
    void (*scene)(Machine&, EffectCounters&);
    EffectCounters start;
    EffectCounters end;
  };
  const Case cases[] = {
      {"tank attack", effect_tank_attack, {200, 150, 1000, 8}, {200, 150, 1000, 8}},
      {"cannon attack", effect_cannon_attack, {0, 0, 0, 0}, {200, 0, 0, 0}},
      {"cannon attack after the combo",
       effect_cannon_attack,
       {3200, 150, 1000, 8},
       {3400, 150, 1000, 8}},
      {"tank special", effect_tank_special, {200, 0, 0, 0}, {460, 0, 0, 0}},
      {"cannon special", effect_cannon_special, {460, 0, 0, 0}, {785, 0, 0, 0}},
      {"cannon special after the combo",
       effect_cannon_special,
       {3000, 150, 1000, 8},
       {3325, 150, 1000, 8}},
      {"combo", effect_combo, {0, 0, 0, 0}, {3000, 150, 1000, 8}},
      {"combo after the other commands", effect_combo, {785, 0, 0, 0}, {3785, 150, 1000, 8}},
      {"enemy attack", effect_enemy_attack, {1234, 150, 1000, 8}, {1234, 150, 1000, 8}},
      {"enemy special", effect_enemy_special, {1234, 150, 1000, 8}, {1234, 150, 1000, 8}},
  };
  for (const Case& c : cases) {
    SceneFixture f;
    f.fx = c.start;
    c.scene(*f.machine, f.fx);
    EXPECT_TRUE(same(f.fx, c.end)) << c.name << ": " << text(f.fx);
  }
}

TEST(Effects, OnlyCommandsFourAndFiveWaitForAKeyForUpToASecond) {
  struct Case {
    const char* name;
    void (*scene)(Machine&, EffectCounters&);
    std::vector<std::string> traces;
  };
  const Case cases[] = {
      {"tank attack", effect_tank_attack, {}},
      {"cannon attack", effect_cannon_attack, {}},
      {"tank special", effect_tank_special, {}},
      {"cannon special", effect_cannon_special, {"wait_for_key 1"}},
      {"combo", effect_combo, {"wait_for_key 1"}},
      {"enemy attack", effect_enemy_attack, {}},
      {"enemy special", effect_enemy_special, {}},
  };
  for (const Case& c : cases) {
    SceneFixture f;
    c.scene(*f.machine, f.fx);
    EXPECT_EQ(f.host.traces, c.traces) << c.name;
  }
}

TEST(Effects, TankAttackRingsInTheColourOfTheirRadius) {
  SceneFixture f;
  effect_tank_attack(*f.machine, f.fx);
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(f.pixel(50 + i, 150), i) << i;
  EXPECT_EQ(f.pixel(50, 150 - 83), 100);  // top of the last ring
  EXPECT_EQ(f.pixel(50, 150), background);
  EXPECT_EQ(f.host.pauses.size(), 100u);
  EXPECT_EQ(f.paused(), milliseconds(1000));
}

TEST(Effects, SweepRingsColoursWrapPast255) {
  for (const std::int16_t sweep : {0, 200}) {
    SceneFixture f;
    f.fx.sweep = sweep;
    effect_cannon_attack(*f.machine, f.fx);
    for (int i = 1; i <= 100; ++i)
      ASSERT_EQ(f.pixel(50 + i, 150), (sweep + 2 * (i - 1)) & 255) << sweep << " " << i;
    EXPECT_EQ(f.host.pauses.size(), 100u);  // one busy pause per ring
  }
  SceneFixture f;
  f.fx.sweep = 200;
  sweep_rings(*f.machine, f.fx);
  EXPECT_EQ(f.pixel(78, 150), 254);
  EXPECT_EQ(f.pixel(79, 150), 0);
  EXPECT_EQ(f.pixel(150, 150), 142);
}

TEST(Effects, TankSpecialFanEndsOnePixelApart) {
  SceneFixture f;
  effect_tank_special(*f.machine, f.fx);
  const std::vector<int> steps = fan_steps(20, 100);
  ASSERT_EQ(steps.size(), 60u);
  // The lines of the first two runs cross each other near their ends; from
  // colour 20 on each end stays as drawn.
  for (std::size_t k = 19; k < steps.size(); ++k) {
    EXPECT_EQ(f.pixel(200 + static_cast<int>(k), steps[k]), steps[k]) << k;
  }
  EXPECT_EQ(f.pixel(200, 1), 1);
  EXPECT_EQ(f.pixel(259, 100), 100);
  EXPECT_EQ(f.pixel(150, 150), 198);  // the last ring stays where no line runs
}

TEST(Effects, CannonSpecialFanThenTwentyFills) {
  struct Case {
    const char* name;
    EffectCounters start;
  };
  const Case cases[] = {{"before the combo", {0, 0, 0, 0}},
                        {"after the combo", {3000, 150, 1000, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFixture f;
    f.fx = c.start;
    effect_cannon_special(*f.machine, f.fx);
    ASSERT_EQ(f.host.waits.size(), 1u);
    const Screen& fan = f.host.waits[0];
    // The four lines of a step meet at (sweep, i); the fan's ends run from
    // x 200 (or 3200) on, and from colour 50 on no later line crosses them.
    const std::vector<int> steps = fan_steps(50, 200);
    ASSERT_EQ(steps.size(), 125u);
    const int first_x = c.start.sweep + 200;
    for (std::size_t k = 49; k < steps.size(); ++k) {
      const int x = first_x + static_cast<int>(k);
      if (x <= 319) {
        EXPECT_EQ(at(fan, x, steps[k]), steps[k]) << k;
      }
    }
    // The fifth line of every step runs from (40, 150) to (flash, trail),
    // last in colour 200; after the combo it is cut at the bottom edge.
    SceneFixture rings_only;
    rings_only.fx = c.start;
    sweep_rings(*rings_only.machine, rings_only.fx);
    const Screen rings = rings_only.host.screen();
    std::vector<int> fan_on_bottom_row;  // the left part: the others end far to the right
    for (int x = 0; x < 160; ++x) {
      if (at(fan, x, 199) != at(rings, x, 199)) fan_on_bottom_row.push_back(x);
    }
    EXPECT_EQ(at(fan, 40, 150), 200);
    if (c.start.flash == 0) {
      EXPECT_EQ(at(fan, 0, 0), 200);
      EXPECT_EQ(at(fan, 20, 75), 200);
      EXPECT_EQ(fan_on_bottom_row, std::vector<int>{});
    } else {
      EXPECT_EQ(at(fan, 0, 0), background);
      EXPECT_EQ(at(fan, 46, 199), 200);
      EXPECT_EQ(fan_on_bottom_row, std::vector<int>{46});
    }
    // Each fill twice, each staying on the screen for a frame.
    std::vector<int> expected;
    for (int i = 1; i <= 20; ++i) expected.insert(expected.end(), {i, i});
    EXPECT_EQ(f.whole_screen_colours(), expected);
    for (const auto& p : f.host.pauses) {
      if (p.whole_screen_colour >= 0) {
        EXPECT_GE(p.length, display_frame);
      }
    }
    const Screen end = f.host.screen();
    EXPECT_TRUE(std::all_of(end.begin(), end.end(), [](std::uint8_t v) { return v == 20; }));
  }
}

TEST(Effects, CombosTrailReachesTheScreenOnlyWhileSweepIsSmall) {
  struct Case {
    std::int16_t sweep;
    int circles_on_screen;
    int last_x;  // where the last of them touches row 150 on the right
  };
  // Sweep 1 is never met in play: its last circle on the screen has no more
  // than its left end there, at x 319.
  const Case cases[] = {{0, 107, 318},  {1, 107, 319}, {200, 39, 318},
                        {260, 17, 318}, {325, 0, 0},   {785, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("sweep " + std::to_string(c.sweep));
    SceneFixture f;
    f.fx.sweep = c.sweep;
    effect_combo(*f.machine, f.fx);
    ASSERT_GE(f.host.waits.size(), 1u);
    const Screen& trail = f.host.waits[0];
    // Circle k is drawn in colour k.
    int highest = -1;
    for (const std::uint8_t v : trail) {
      if (v != background) highest = std::max(highest, static_cast<int>(v));
    }
    EXPECT_EQ(highest, c.circles_on_screen - 1);
    if (c.circles_on_screen > 0) {
      EXPECT_EQ(at(trail, c.last_x, 150), c.circles_on_screen - 1);
    }
    if (c.sweep == 0) {
      EXPECT_EQ(at(trail, 10, 150), 0);  // radius 0: one pixel
    }
    // A pause after each circle that reaches the screen and after no other:
    // every pause finds the screen changed, and after the last one nothing
    // changes before the wait.
    std::uint64_t before = digest(f.start);
    int paced = 0;
    for (const auto& p : f.host.pauses) {
      if (p.wait_count > 0) break;
      ++paced;
      EXPECT_NE(p.screen, before) << "pause " << paced;
      before = p.screen;
    }
    EXPECT_EQ(paced, c.circles_on_screen);
    EXPECT_EQ(digest(trail), before);
  }
}

TEST(Effects, CombosFlashesAndRings) {
  SceneFixture f;
  effect_combo(*f.machine, f.fx);
  // Each flash's fill of 14 is painted over at once; its fill of 15 is held
  // for a display frame, then the busy pause follows: the screen is never
  // all 14 during a pause.
  std::vector<SceneHost::PauseSeen> flashes;
  for (const auto& p : f.host.pauses) {
    if (p.wait_count >= 1 && flashes.size() < 60) flashes.push_back(p);
  }
  ASSERT_EQ(flashes.size(), 60u);
  for (std::size_t k = 0; k < 60; k += 2) {
    EXPECT_EQ(flashes[k].whole_screen_colour, 15) << k;
    EXPECT_GE(flashes[k].length, display_frame) << k;
    EXPECT_EQ(flashes[k + 1].whole_screen_colour, 15) << k;
  }
  EXPECT_EQ(f.whole_screen_colours(), std::vector<int>(60, 15));
  // The rings spread over colour 15; those of radius 208 on have no pixel on
  // the screen, but their pauses still come.
  for (int i = 1; i <= 169; ++i) ASSERT_EQ(f.pixel(150 + i, 100), i) << i;
  EXPECT_EQ(f.pixel(150, 100), 15);
  std::size_t after_trail = 0;
  for (const auto& p : f.host.pauses) after_trail += p.wait_count >= 1 ? 1 : 0;
  EXPECT_EQ(after_trail, 30u * 2 + 320);
}

TEST(Effects, EnemyRingsAroundTheirCentres) {
  {
    SceneFixture f;
    effect_enemy_attack(*f.machine, f.fx);
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(f.pixel(300 - i, 150), i) << i;
    EXPECT_EQ(f.pixel(300, 150), background);
  }
  {
    SceneFixture f;
    effect_enemy_special(*f.machine, f.fx);
    EXPECT_EQ(f.pixel(180, 130), 100);  // the last ring of the last step
    EXPECT_EQ(f.pixel(200, 160), 100);
    EXPECT_EQ(f.pixel(210, 150), 100);
    EXPECT_EQ(f.pixel(190, 140), 100);
    EXPECT_EQ(f.pixel(280, 130 - 83), 100);
  }
}

// On a fast machine the loops without busy pauses still last about a second.
TEST(Effects, UnpausedLoopsLastAboutASecond) {
  struct Case {
    const char* name;
    void (*scene)(Machine&, EffectCounters&);
  };
  const Case cases[] = {{"enemy attack", effect_enemy_attack},
                        {"enemy special", effect_enemy_special},
                        {"combo's trail", effect_combo}};
  for (const Case& c : cases) {
    SceneFixture f;
    c.scene(*f.machine, f.fx);
    const microseconds total = f.paused(0, 1);
    EXPECT_GE(total, milliseconds(300)) << c.name;
    EXPECT_LE(total, milliseconds(1500)) << c.name;
  }
}

// Calm keeps every scene's screens, at every wait, every pause left and the
// end, and drops only the holds after full-screen fills: the pauses of a
// display frame or more on a screen all one colour.
TEST(Effects, CalmDropsOnlyTheHoldsAfterFullScreenFills) {
  struct Case {
    const char* name;
    void (*scene)(Machine&, EffectCounters&);
    EffectCounters start;
    std::size_t holds;
  };
  const Case cases[] = {
      {"tank attack", effect_tank_attack, {}, 0},
      {"cannon attack", effect_cannon_attack, {}, 0},
      {"tank special", effect_tank_special, {200, 0, 0, 0}, 0},
      {"cannon special", effect_cannon_special, {460, 0, 0, 0}, 40},
      {"cannon special after the combo", effect_cannon_special, {3000, 150, 1000, 8}, 40},
      {"combo", effect_combo, {}, 30},
      {"combo after the other commands", effect_combo, {785, 0, 0, 0}, 30},
      {"enemy attack", effect_enemy_attack, {}, 0},
      {"enemy special", effect_enemy_special, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFixture normal;
    SceneFixture calm;
    calm.machine->calm = true;
    normal.fx = c.start;
    calm.fx = c.start;
    c.scene(*normal.machine, normal.fx);
    c.scene(*calm.machine, calm.fx);

    std::vector<SceneHost::PauseSeen> kept;
    std::size_t holds = 0;
    for (const auto& p : normal.host.pauses) {
      if (p.whole_screen_colour >= 0 && p.length >= display_frame) {
        ++holds;
      } else {
        kept.push_back(p);
      }
    }
    EXPECT_EQ(holds, c.holds);
    EXPECT_EQ(calm.host.pauses.size(), kept.size());
    EXPECT_TRUE(calm.host.pauses == kept);
    EXPECT_TRUE(calm.host.waits == normal.host.waits);
    EXPECT_TRUE(calm.host.screen() == normal.host.screen());
    EXPECT_EQ(calm.host.traces, normal.host.traces);
    EXPECT_TRUE(same(calm.fx, normal.fx)) << text(calm.fx);
  }
}
