// The campaign map on old paper: four numbered places joined by a dotted
// route, drawn on as far as the next place, which is ringed in red. Places
// already taken fly the player's flag; the fortress grows darker when it is next.

#include "lettering.h"
#include "pictures.h"
#include "scenery.h"

namespace picgen {

namespace {

// Paints one full-screen picture whose look depends only on which place comes next. The entry
// point at the end registers the colour ramps first, because the helpers receive nothing but
// palette entries through the shared ink set. It then paints from back to front: paper, land,
// storm, frame, route, icons, markers and lettering. Later steps simply overwrite earlier pixels,
// so the order of calls decides what stays visible. The place coordinates are shared by the land,
// icons, route and storm, so moving a place shifts all of these. Random details come from fixed
// seeds, so the same argument gives the same map.
struct MapInks {
  Ramp paper, ink, sand, forest, rock, snow, water, scorched, red, green, glow;
};

// The top band holds the caption and the foot the key prompt, so the places
// keep to the middle.
constexpr std::array<Point, 4> kPlaces{{{58, 158}, {138, 124}, {212, 98}, {272, 64}}};
// The first leg of the route sets out from here. It is not a place, so it gets no icon or badge.
constexpr Point kStart{12, 192};

// Each ramp lists its colours from dark to light, so low indices and low tones give shadow.
// Together the ramps ask for 72 palette entries.
MapInks map_palette(Palette& p) {
  MapInks m;
  m.paper =
      add_ramp(p, {rgb(96, 64, 34), rgb(176, 142, 96), rgb(222, 200, 152), rgb(244, 232, 196)}, 16);
  m.ink = add_ramp(p, {rgb(40, 24, 14), rgb(86, 56, 32), rgb(128, 90, 56)}, 6);
  m.sand = add_ramp(p, {rgb(176, 128, 64), rgb(216, 174, 106), rgb(236, 206, 144)}, 6);
  m.forest =
      add_ramp(p, {rgb(24, 46, 22), rgb(56, 90, 40), rgb(100, 136, 64), rgb(150, 168, 96)}, 8);
  m.rock = add_ramp(p, {rgb(70, 60, 54), rgb(124, 110, 96), rgb(170, 156, 136)}, 6);
  m.snow = add_ramp(p, {rgb(190, 200, 214), rgb(250, 252, 255)}, 4);
  m.water = add_ramp(p, {rgb(52, 84, 112), rgb(96, 134, 156), rgb(150, 180, 190)}, 5);
  m.scorched = add_ramp(p, {rgb(34, 24, 24), rgb(72, 50, 44), rgb(118, 90, 72)}, 6);
  m.red = add_ramp(p, {rgb(110, 14, 10), rgb(196, 36, 24), rgb(246, 90, 60)}, 5);
  m.green = add_ramp(p, {rgb(26, 70, 30), rgb(60, 140, 56), rgb(150, 210, 120)}, 4);
  m.glow = add_ramp(p, {rgb(80, 10, 10), rgb(190, 40, 20), rgb(255, 120, 40)}, 6);
  return m;
}

// The share of a pixel that lies in a region blob with a ragged edge, 0 or 1.
bool in_blob(int x, int y, Point c, float rx, float ry, std::uint32_t seed) {
  // Distance from the centre is measured in radii, so 1 is the plain ellipse. Noise moves that
  // limit: a value of 0.5 leaves it at 1, while 0.7 pushes it out to 1.09. The noise depends on
  // position and seed but not on the radii, so two blobs with the same centre and seed share one
  // ragged shape and the smaller nests inside the larger.
  const float dx = (static_cast<float>(x) - c.x) / rx, dy = (static_cast<float>(y) - c.y) / ry;
  return std::sqrt(dx * dx + dy * dy) < 1.0f + 0.45f * (fbm(x * 0.04f, y * 0.04f, seed, 3) - 0.5f);
}

// Covers the whole canvas, so it has to run before anything else is drawn.
void paper(Scene& s, const MapInks& m) {
  // Error diffusion gives the paper its grain.
  diffuse_fill(s.canvas, 0, 0, kScreenWidth, kScreenHeight, m.paper, [](int x, int y) {
    // Distance to the nearest edge, scaled so that 1 is reached 40 columns or 30 rows in.
    const float ex = std::min(x, kScreenWidth - 1 - x) / 40.0f,
                ey = std::min(y, kScreenHeight - 1 - y) / 30.0f;
    // This is 1 at the border and 0 in the middle. Squaring it below keeps the darkening close to
    // the edge: halfway in, at 0.5, the paper loses only about 0.11 of its tone.
    const float vignette = 1.0f - std::min(1.0f, std::min(ex, ey));
    float t = 0.8f - 0.45f * vignette * vignette + 0.16f * (fbm(x * 0.03f, y * 0.03f, 7, 4) - 0.5f);
    if (x == 160 || y == 100) t -= 0.1f;  // the folds
    // A light line right beside the dark one makes the fold look like a crease. Where the two
    // cross, as at (161, 100), both apply and the net change is -0.04.
    if (x == 161 || y == 101) t += 0.06f;
    return t;
  });
}

// Layers go down as water, desert, forest, mountains and then the fortress land, which covers any
// mountain it reaches. The flag changes only the ramp and tone of that last layer, so the rest of
// the land is identical on all maps.
void terrain(Scene& s, const MapInks& m, bool menacing) {
  // A lake, and the river that runs from it down the map.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (in_blob(x, y, {44, 60}, 24, 14, 21))
        s.canvas.set(x, y, tone(m.water, y < 58 ? 0.75f : 0.5f, x, y));
  // The first point lies at about 0.8 of the lake's radius, inside its plain ellipse, so the river
  // joins the lake without a gap.
  constexpr std::array<Point, 8> kRiver{
      {{62, 64}, {82, 72}, {98, 88}, {92, 110}, {84, 130}, {96, 154}, {112, 176}, {118, 194}}};
  for (std::size_t i = 0; i + 1 < kRiver.size(); ++i) {
    // The river widens downstream, from 2.5 for the first of its seven pieces to 5.5 for the last.
    const float w = 2.5f + static_cast<float>(i) * 0.5f;
    fill_band(s.canvas, kRiver[i], kRiver[i + 1], w,
              [&](int x, int y) { return tone(m.water, 0.5f, x, y); });
    // A disc at the end of each piece covers the joint where two straight bands meet at an angle.
    fill_ellipse(s.canvas, kRiver[i + 1].x, kRiver[i + 1].y, w / 2, w / 2,
                 [&](int x, int y) { return tone(m.water, 0.5f, x, y); });
  }
  // Desert in the south-west, with dune marks.
  for (int y = 100; y < kScreenHeight; ++y)
    for (int x = 0; x < 150; ++x)
      if (in_blob(x, y, {64, 160}, 62, 34, 22) && s.canvas.get(x, y) >= m.paper.base)
        s.canvas.set(x, y,
                     tone(m.sand, 0.55f + 0.3f * (fbm(x * 0.08f, y * 0.08f, 23, 3) - 0.5f), x, y));
  // Desert, forest and mountains each have their own generator, so changing the number of tries in
  // one does not reshuffle the others.
  Rng rng{24};
  for (int i = 0; i < 26; ++i) {
    const int x = range(rng, 20, 120), y = range(rng, 134, 186);
    // Same centre and seed as the desert but smaller radii, so each mark starts well inside the
    // sand.
    if (!in_blob(x, y, {64, 160}, 52, 28, 22)) continue;
    // Integer division gives rises of 2, 1, 0, 0, 0, 1, 2 rows, a shallow curve with its ends
    // turned up. The tone is taken at the mark's own x and y, not at each pixel, so the whole mark
    // has one colour.
    for (int k = -3; k <= 3; ++k) s.canvas.set(x + k, y - (k * k) / 4, tone(m.sand, 0.0f, x, y));
  }
  // Forest in the middle: little round crowns, shaded to the lower right.
  Rng trees{25};
  // These are tries, not trees: positions outside the blob or in the clearing are dropped.
  for (int i = 0; i < 130; ++i) {
    const float x = uniform(trees, 84, 200), y = uniform(trees, 92, 158);
    if (!in_blob(static_cast<int>(x), static_cast<int>(y), {140, 124}, 56, 30, 26)) continue;
    if (std::hypot(x - kPlaces[1].x, y - kPlaces[1].y) < 9) continue;  // the clearing
    // The dark disc goes down first, one pixel right and down, so only its rim shows past the
    // crown painted over it.
    fill_ellipse(s.canvas, x + 1, y + 1, 3.2f, 2.8f,
                 [&](int px, int py) { return tone(m.forest, 0.0f, px, py); });
    fill_ellipse(s.canvas, x, y, 3.0f, 2.6f, [&](int px, int py) {
      // Grows towards the lower right: an offset sum of -3 gives tone 1.06 and +3 gives 0.34.
      const float d = (static_cast<float>(px) - x) + (static_cast<float>(py) - y);
      return tone(m.forest, 0.7f - 0.12f * d, px, py);
    });
  }
  // Mountains to the north-east, the pass between them.
  Rng peaks{27};
  for (int i = 0; i < 16; ++i) {
    const float x = uniform(peaks, 172, 262), y = uniform(peaks, 70, 122);
    // Keeps mountain centres off the pass. The height is drawn only after this test, so a rejected
    // try uses two random numbers instead of three, and moving the place can alter the mountains
    // that follow.
    if (std::hypot(x - kPlaces[2].x, y - kPlaces[2].y) < 12) continue;
    // Here w is half the base, so a mountain 15 high is 24 wide.
    const float h = uniform(peaks, 10, 17), w = h * 0.8f;
    const std::array<Point, 3> lit_face{{{x - w, y}, {x, y - h}, {x, y}}};
    const std::array<Point, 3> dark_face{{{x, y}, {x, y - h}, {x + w, y}}};
    fill_polygon(s.canvas, lit_face, [&](int px, int py) {
      // Snow takes the top two fifths: with h 15 and its foot at row 100, rows 85 to 90 are white.
      return static_cast<float>(py) < y - h * 0.6f ? tone(m.snow, 0.9f, px, py)
                                                   : tone(m.rock, 0.7f, px, py);
    });
    fill_polygon(s.canvas, dark_face, [&](int px, int py) {
      return static_cast<float>(py) < y - h * 0.62f ? tone(m.snow, 0.2f, px, py)
                                                    : tone(m.rock, 0.25f, px, py);
    });
    draw_line(s.canvas, static_cast<int>(x - w), static_cast<int>(y), static_cast<int>(x + w),
              static_cast<int>(y), solid(m.ink.at(2)));
  }
  // Scorched land around the fortress.
  for (int y = 8; y < 108; ++y)
    for (int x = 220; x < 314; ++x)
      if (in_blob(x, y, {274, 62}, 40, 30, 28))
        s.canvas.set(
            x, y,
            tone(menacing ? m.scorched : m.rock,
                 (menacing ? 0.25f : 0.55f) + 0.3f * (fbm(x * 0.1f, y * 0.1f, 29, 3) - 0.5f), x,
                 y));
}

// Takes a zero-based index, unlike the one-based number of the next place. Only the fortress looks
// at the menacing flag.
void place_icon(Scene& s, const MapInks& m, int index, bool menacing) {
  const Point c = kPlaces[static_cast<std::size_t>(index)];
  const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
  const int ink = m.ink.base;
  switch (index) {
    case 0:  // the desert outpost: a walled square with a tower
      // The right and bottom bounds are exclusive, so this covers thirteen columns centred on x.
      fill_rect(s.canvas, x - 6, y - 4, x + 7, y + 4, solid(m.sand.at(1)));
      fill_rect(s.canvas, x - 2, y - 9, x + 3, y + 4, solid(m.sand.at(3)));
      // Every second pixel just above the wall makes battlements. The tower is already painted, so
      // three of the dots fall across it.
      for (int i = -6; i <= 6; i += 2) s.canvas.set(x + i, y - 5, ink);
      draw_line(s.canvas, x - 6, y + 4, x + 6, y + 4, solid(ink));
      draw_line(s.canvas, x - 7, y - 4, x - 7, y + 4, solid(ink));
      draw_line(s.canvas, x + 7, y - 4, x + 7, y + 4, solid(ink));
      break;
    case 1:  // the forest camp: two tents
      for (int k = 0; k < 2; ++k) {
        // The tent centres lie 4 left and right of the place, and each tent is 8 wide, so they
        // meet in the middle.
        const float tx = c.x - 4 + static_cast<float>(k) * 8;
        const std::array<Point, 3> tent{{{tx - 4, c.y + 3}, {tx, c.y - 4}, {tx + 4, c.y + 3}}};
        fill_polygon(s.canvas, tent, [&](int px, int) {
          return static_cast<float>(px) < tx ? m.paper.top() : m.rock.at(3);
        });
        draw_line(s.canvas, static_cast<int>(tx), y - 4, static_cast<int>(tx), y + 3, solid(ink));
      }
      break;
    case 2:  // the pass: a hut and a barrier
      fill_rect(s.canvas, x - 4, y - 3, x + 4, y + 3, solid(m.rock.at(4)));
      {
        const std::array<Point, 3> roof{{{c.x - 6, c.y - 3}, {c.x, c.y - 8}, {c.x + 6, c.y - 3}}};
        fill_polygon(s.canvas, roof, solid(m.snow.top()));
      }
      // Halving the column gives stripes two pixels wide: columns 202 and 203 are red, 204 and 205
      // paper.
      draw_line(s.canvas, x - 10, y + 4, x + 10, y + 4,
                [&](int px, int) { return ((px / 2) & 1) ? m.red.at(2) : m.paper.top(); });
      break;
    default: {  // the fortress
      const int stone = menacing ? m.scorched.at(1) : m.rock.at(2);
      const int light = menacing ? m.scorched.at(3) : m.rock.at(4);
      fill_rect(s.canvas, x - 11, y - 6, x + 12, y + 6, solid(stone));
      fill_rect(s.canvas, x - 13, y - 12, x - 7, y + 6, solid(light));
      fill_rect(s.canvas, x + 8, y - 12, x + 14, y + 6, solid(light));
      fill_rect(s.canvas, x - 3, y - 16, x + 4, y + 6, solid(light));
      // Offsets beyond 6 go one row above the side towers, whose top is y - 12; the others go one
      // row above the wall, whose top is y - 6.
      for (int i = -13; i <= 13; i += 2) s.canvas.set(x + i, y - (std::abs(i) > 6 ? 13 : 7), stone);
      fill_rect(s.canvas, x - 1, y + 1, x + 2, y + 6, solid(ink));
      if (menacing) {
        fill_rect(s.canvas, x - 1, y - 12, x + 2, y - 9, solid(m.glow.top()));
        // One lit window in each side tower, to match the one in the keep.
        for (int i : {-10, 11}) s.canvas.set(x + i, y - 8, m.glow.top());
      }
      // The keep covers x - 3 up to but not including x + 4, so its middle is x + 0.5. The spire's
      // tip sits there and its eaves overhang by one on both sides.
      const std::array<Point, 3> spire{
          {{c.x - 4, c.y - 16}, {c.x + 0.5f, c.y - 24}, {c.x + 5, c.y - 16}}};
      fill_polygon(s.canvas, spire, solid(stone));
      break;
    }
  }
}

// Draws a quadratic curve whose control point lies lift pixels above the middle of the leg. The
// curve reaches only half that height, so a lift of 10 bows it by 5.
void route(Scene& s, const MapInks& m, Point a, Point b, float lift) {
  const float len = std::hypot(b.x - a.x, b.y - a.y) + lift;
  // About two steps per pixel of estimated length; the first leg gets 134. The lifts passed in are
  // all positive, which keeps this above zero for the division below.
  const int steps = static_cast<int>(len * 2);
  for (int i = 0; i <= steps; ++i) {
    // Five steps drawn, five skipped, which makes the dots.
    if ((i / 5) % 2 == 1) continue;
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const Point mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f - lift};
    const float u = 1 - t;
    const float x = u * u * a.x + 2 * u * t * mid.x + t * t * b.x,
                y = u * u * a.y + 2 * u * t * mid.y + t * t * b.y;
    fill_rect(s.canvas, static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 2,
              static_cast<int>(y) + 2, solid(m.red.at(1)));
  }
}

void badge(Scene& s, const MapInks& m, int index, bool taken) {
  const Point c = kPlaces[static_cast<std::size_t>(index)];
  const Point b{c.x + 14, c.y - 14};
  fill_ellipse(s.canvas, b.x + 1, b.y + 1, 8, 8, solid(m.ink.at(1)));
  // The disc of radius 7 painted over this one leaves a one-pixel rim, green for a place already
  // taken.
  fill_ellipse(s.canvas, b.x, b.y, 8, 8, solid(taken ? m.green.at(1) : m.ink.base));
  fill_ellipse(s.canvas, b.x, b.y, 7, 7, solid(m.paper.top()));
  // One character plus the terminating zero, so only indices 0 to 8 would give a digit.
  const char digit[2] = {static_cast<char>('1' + index), 0};
  const float h = 10;
  const float w = block_text_width(digit, h);
  const Ramp ink_face{m.ink.base, 2};
  LetterStyle style{ink_face, ink_face, m.paper.top(), -1, 0, 0, 1};
  draw_block_text(s.canvas, digit, b.x - w / 2 + 0.5f, b.y - h / 2, h, style);
}

void flag(Scene& s, const MapInks& m, Point c) {
  const int x = static_cast<int>(c.x) - 8, y = static_cast<int>(c.y);
  draw_line(s.canvas, x, y + 2, x, y - 14, solid(m.ink.base));
  const std::array<Point, 4> cloth{{{static_cast<float>(x + 1), static_cast<float>(y - 14)},
                                    {static_cast<float>(x + 11), static_cast<float>(y - 12)},
                                    {static_cast<float>(x + 10), static_cast<float>(y - 7)},
                                    {static_cast<float>(x + 1), static_cast<float>(y - 8)}}};
  // The sine makes upright folds about seven pixels apart, and the last term darkens the cloth
  // from its top downwards.
  fill_polygon(s.canvas, cloth, [&](int px, int py) {
    return tone(m.green, 0.6f + 0.3f * std::sin(px * 0.9f) - 0.05f * (py - y + 14), px, py);
  });
  s.canvas.set(x + 5, y - 11, m.paper.top());
}

void next_marker(Scene& s, const MapInks& m, Point c) {
  for (float r : {13.0f, 16.0f}) {
    // On the larger ring 160 steps lie less than a pixel apart, so the line has no gaps. The
    // second pixel at x + 1 thickens it.
    for (int i = 0; i < 160; ++i) {
      const float a = static_cast<float>(i) * 6.2832f / 160;
      const int x = static_cast<int>(c.x + std::cos(a) * r),
                y = static_cast<int>(c.y + std::sin(a) * r * 0.8f);
      s.canvas.set(x, y, m.red.at(r < 14 ? 3 : 1));
      s.canvas.set(x + 1, y, m.red.at(r < 14 ? 3 : 1));
    }
  }
}

void compass(Scene& s, const MapInks& m, Point c) {
  for (int k = 0; k < 4; ++k) {
    // Rows count downwards, so the quarter turns run east, south, west and north; k == 3 is the
    // north arm, picked out in red.
    const float a = static_cast<float>(k) * 1.5708f;
    const Point tip{c.x + std::cos(a) * 12, c.y + std::sin(a) * 12};
    const Point l{c.x + std::cos(a + 0.785f) * 3, c.y + std::sin(a + 0.785f) * 3};
    const Point r{c.x + std::cos(a - 0.785f) * 3, c.y + std::sin(a - 0.785f) * 3};
    const std::array<Point, 3> half_a{{c, tip, l}}, half_b{{c, tip, r}};
    fill_polygon(s.canvas, half_a, solid(k == 3 ? m.red.at(2) : m.ink.base));
    fill_polygon(s.canvas, half_b, solid(m.paper.top()));
  }
  // N for north, drawn as three strokes.
  const int x = static_cast<int>(c.x) - 2, y = static_cast<int>(c.y) - 22;
  draw_line(s.canvas, x, y + 5, x, y, solid(m.ink.base));
  draw_line(s.canvas, x, y, x + 4, y + 5, solid(m.ink.base));
  draw_line(s.canvas, x + 4, y + 5, x + 4, y, solid(m.ink.base));
}

void storm(Scene& s, const MapInks& m) {
  // Dark clouds and a red glare gather over the fortress.
  for (int y = 34; y < 118; ++y)
    for (int x = 200; x < kScreenWidth - 9; ++x) {
      // Normalised so that 1 is the storm's edge, 62 pixels to the side but only about 48 up or
      // down.
      const float d = std::hypot(static_cast<float>(x) - kPlaces[3].x,
                                 (static_cast<float>(y) - kPlaces[3].y) * 1.3f) /
                      62;
      if (d >= 1) continue;
      const float n = fbm(x * 0.05f, y * 0.07f, 41, 4);
      const float cloud = (1 - d) * 1.6f * n;
      // Keeps a window clear round the fortress. It starts 26 rows above the place, just enough
      // for the spire, which rises 24.
      const bool near_castle = std::abs(static_cast<float>(x) - kPlaces[3].x) < 17 &&
                               static_cast<float>(y) > kPlaces[3].y - 26 &&
                               static_cast<float>(y) < kPlaces[3].y + 8;
      if (near_castle) continue;
      // Clouds with a body only: thin dither at their fringes reads as dirt on the paper.
      if (n > 0.5f && cloud > 0.35f && dither_on(cloud, x, y))
        s.canvas.set(x, y, tone(m.scorched, 0.1f + 0.4f * (n - 0.5f), x, y));
      else if (d < 0.45f && dither_on((0.45f - d) * 1.5f, x, y))
        s.canvas.set(x, y, tone(m.glow, 0.5f - d, x, y));
    }
  // A fork of lightning.
  Point p{kPlaces[3].x + 30, 34};
  Rng rng{42};
  // Each piece drops at least 4 rows, so the fork ends after six pieces at most, above the middle
  // of the fortress.
  while (p.y < kPlaces[3].y - 6) {
    // Braces fix the order of evaluation, so x takes its random number before y and the fork keeps
    // its shape.
    const Point q{p.x + uniform(rng, -6, 3), p.y + uniform(rng, 4, 8)};
    draw_line(s.canvas, static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(q.x),
              static_cast<int>(q.y), solid(kInkWhite));
    draw_line(s.canvas, static_cast<int>(p.x) + 1, static_cast<int>(p.y), static_cast<int>(q.x) + 1,
              static_cast<int>(q.y), solid(m.glow.top()));
    p = q;
  }
}

constexpr std::array<std::string_view, 4> kStageNames{{"STAGE 1: DESERT OUTPOST", "STAGE 2: FOREST",
                                                       "STAGE 3: SNOW PASS",
                                                       "FINAL STAGE: THE FORTRESS"}};

// The next stage's name on a paper label across the top, and the key prompt
// at the foot; the final stage is written in red.
void captions(Scene& s, const MapInks& m, int next_place) {
  // The number is one-based and must be 1 to 4; zero would wrap round to a huge index.
  const std::string_view name = kStageNames[static_cast<std::size_t>(next_place - 1)];
  constexpr float kHeight = 14, kTop = 15;
  const float half = block_text_width(name, kHeight) / 2 + 10;
  const float left = 160 - half, right = 160 + half;
  // The corners run in order round the outline, and the two points set in by 5 notch the ends like
  // a ribbon. The 10 pixels added to half the text width keep the letters clear of the notches.
  const std::array<Point, 6> label{
      {{left, 12}, {right, 12}, {right - 5, 22}, {right, 32}, {left, 32}, {left + 5, 22}}};
  fill_polygon(s.canvas, label, [&](int x, int y) {
    return tone(m.paper, 0.95f - 0.004f * static_cast<float>(y - 12), x, y);
  });
  for (std::size_t i = 0; i < label.size(); ++i) {
    // The remainder joins the last corner back to the first.
    const Point a = label[i], b = label[(i + 1) % label.size()];
    draw_line(s.canvas, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
              static_cast<int>(b.y), solid(m.ink.base));
  }
  // Uses only the four darkest of the six ink entries for the ordinary stages.
  const Ramp face = next_place == 4 ? m.red : Ramp{m.ink.base, 4};
  LetterStyle style{face, face, m.paper.top(), -1, 0, 0, 1};
  draw_block_caption(s.canvas, name, 160, kTop, kHeight, style);
  draw_key_prompt(s.canvas, 160, 180, m.ink.base, m.paper.top());
}

}  // namespace

// Expects 1 to 4 and does not check it; the value indexes the places, lifts and stage names. Only
// 4 brings the storm and the scorched colours.
void draw_campaign_map(Scene& s, int next_place) {
  const MapInks m = map_palette(s.palette);
  const bool menacing = next_place == 4;
  paper(s, m);
  terrain(s, m, menacing);
  if (menacing) storm(s, m);
  // The frame, two ink lines.
  for (int inset : {5, 8}) {
    draw_line(s.canvas, inset, inset, kScreenWidth - 1 - inset, inset, solid(m.ink.base));
    draw_line(s.canvas, inset, kScreenHeight - 1 - inset, kScreenWidth - 1 - inset,
              kScreenHeight - 1 - inset, solid(m.ink.base));
    draw_line(s.canvas, inset, inset, inset, kScreenHeight - 1 - inset, solid(m.ink.base));
    draw_line(s.canvas, kScreenWidth - 1 - inset, inset, kScreenWidth - 1 - inset,
              kScreenHeight - 1 - inset, solid(m.ink.base));
  }
  compass(s, m, {288, 166});

  // The route as far as the next place.
  constexpr std::array<float, 4> kLift{{10, 14, 8, 10}};
  Point from = kStart;
  // Each leg starts where the last one ended, so for place 3 the legs are start to 1, 1 to 2 and 2
  // to 3.
  for (int i = 0; i < next_place; ++i) {
    const Point to = kPlaces[static_cast<std::size_t>(i)];
    route(s, m, from, to, kLift[static_cast<std::size_t>(i)]);
    from = to;
  }
  // Icons come after the route so that they cover the ends of its legs. All four places get an
  // icon and a badge, but with place 3 next only the first two get flags.
  for (int i = 0; i < 4; ++i) {
    place_icon(s, m, i, menacing);
    const bool taken = i + 1 < next_place;
    if (taken) flag(s, m, kPlaces[static_cast<std::size_t>(i)]);
    badge(s, m, i, taken);
  }
  // Drawn after the badges because the outer ring crosses the badge of its place.
  next_marker(s, m, kPlaces[static_cast<std::size_t>(next_place - 1)]);
  captions(s, m, next_place);
}

}  // namespace picgen
