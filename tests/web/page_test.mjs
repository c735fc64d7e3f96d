// The game's page in headless Chromium, against the headless runner's
// snapshots of the same keys.
//   node page_test.mjs SITE VOLDRAM_REPLAY
// Exit status 0 when every test passed.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import {
  canvasPixels, firstDifference, launch, openPage, replaySnapshots, serve, settled, state,
} from './harness.mjs';

const [site, replay] = process.argv.slice(2).map((p) => resolve(p));
const fuzzSeconds = Number(process.env.VOLDRAM_WEB_FUZZ_SECONDS || 60);
const pictures = join(site, 'pictures');

const tests = [];
const test = (name, body) => tests.push({ name, body });
const fail = (what) => { throw new Error(what); };

// The canvas must show exactly what the runner's snapshot holds.
async function expectScreen(page, snapshot, what) {
  const difference = firstDifference(await canvasPixels(page), snapshot);
  if (difference) fail(`${what}: the page's screen differs from the runner's at ${difference}`);
}

// Pixel rows first to last of two screens equal.
function sameRows(a, b, first, last) {
  return a.subarray(first * 960, (last + 1) * 960).equals(b.subarray(first * 960, (last + 1) * 960));
}

function noErrors(errors) {
  if (errors.length) fail(`the page reported errors:\n  ${errors.join('\n  ')}`);
}

async function expectEnded(page) {
  const s = await settled(page);
  if (!s.ended || s.message !== 'The game has ended') fail(`the end is not shown: ${JSON.stringify(s)}`);
  const screen = await canvasPixels(page);
  if (screen.some((v) => v !== 0)) fail('the screen is not back to black at the end');
}

const browser = await launch();
const server = await serve(site);
const url = server.url;

test('the title, the first map and the first battle screen are the runner\'s, pixel for pixel', async () => {
  const snaps = replaySnapshots(replay, pictures,
    'snap title\nkey Space\nsnap map\nkey Space\nsnap battle\ntype 1\nsnap typed\n');
  const { page, errors } = await openPage(browser, url);
  const title = await settled(page);
  if (!title.shown) fail('the screen never showed');
  await expectScreen(page, snaps.title, 'the title');
  // The canvas on the page shows those pixels, sharp, at every size.
  for (const [width, height] of [[1024, 800], [700, 1000], [1500, 700]]) {
    await page.setViewport({ width, height });
    await page.waitForFunction((w) => document.getElementById('stage').clientWidth === w, {}, width);
    await new Promise((r) => setTimeout(r, 100));
    const difference = firstDifference(await canvasPixels(page, { shown: true }), snaps.title);
    if (difference) fail(`the title as the ${width}×${height} page shows it differs at ${difference}`);
  }
  await page.keyboard.press('Space');
  await settled(page);
  await expectScreen(page, snaps.map, 'the first map');
  await page.keyboard.press('Space');
  await settled(page);
  await expectScreen(page, snaps.battle, 'the first battle screen');
  // A typed digit is echoed on the command line.
  await page.keyboard.type('1');
  await settled(page);
  await expectScreen(page, snaps.typed, 'the command line after typing 1');
  // Enter carries the command out: the enemy has lost the tank's attack (the
  // enemy's answer, drawn from the clock, leaves that row alone).
  const before = await canvasPixels(page);
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => Module.page.waits > n, {}, (await state(page)).waits);
  await settled(page);
  const after = await canvasPixels(page);
  const turn = replaySnapshots(replay, pictures,
    'key Space\nkey Space\ntype 1\nkey Enter\nsnap turn\n').turn;
  if (sameRows(after, before, 16, 23)) fail('the enemy\'s row did not change after command 1');
  if (!sameRows(after, turn, 16, 23)) fail('the enemy\'s row after command 1 is not the runner\'s');
  noErrors(errors);
  await page.close();
});

test('Ctrl+C gives the break, and a key then ends the game with the end shown on the page', async () => {
  const snaps = replaySnapshots(replay, pictures, 'key Space\nkey Space\ntype 12\nkey Ctrl+C\nsnap break\n');
  const { page, errors } = await openPage(browser, url);
  await settled(page);
  await page.keyboard.press('Space');
  await settled(page);
  await page.keyboard.press('Space');
  await settled(page);
  await page.keyboard.type('12');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  await settled(page);
  await expectScreen(page, snaps.break, 'the break');
  await page.keyboard.press('x');
  await expectEnded(page);
  noErrors(errors);
  // Play again starts the game afresh.
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  const again = await settled(page);
  if (again.ended || !again.shown) fail('Play again did not start the game');
  await page.close();
});

test('the touch keypad plays a command', async () => {
  const snaps = replaySnapshots(replay, pictures, 'key Shift\nkey Shift\ntype 21\nkey Backspace\nsnap typed\n');
  const { page, errors } = await openPage(browser, url, { width: 400, height: 700 });
  await page.click('#keypad-switch');
  await settled(page);
  const tap = async (key) => {
    await page.tap(`#keypad button[data-key="${key}"]`);
    await settled(page);
  };
  await tap('Shift');
  await tap('Shift');
  await tap('2');
  await tap('1');
  await tap('Backspace');
  await expectScreen(page, snaps.typed, 'the command line typed on the keypad');
  const before = await canvasPixels(page);
  const waits = (await state(page)).waits;
  await page.tap('#keypad button[data-key="Enter"]');
  await page.waitForFunction((n) => Module.page.waits > n, {}, waits);
  await settled(page);
  if (sameRows(await canvasPixels(page), before, 16, 23)) fail('the command was not carried out');
  noErrors(errors);
  await page.close();
});

// A pad of the standard layout behind a stubbed navigator.getGamepads, as
// the browser shows one once a button of it is pressed (`held`, if any).
async function stubPad(page, held = -1) {
  await page.evaluate((held) => {
    const pad = {
      index: 0, id: 'Voldram test pad', mapping: 'standard', connected: true, timestamp: 0,
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
      axes: [0, 0, 0, 0],
    };
    if (held >= 0) pad.buttons[held].pressed = true;
    window.testPads = [pad, null, null, null];
    Object.defineProperty(navigator, 'getGamepads', { configurable: true, value: () => window.testPads.slice() });
    window.dispatchEvent(new Event('gamepadconnected'));
  }, held);
  await nextFrames(page);
}
const nextFrames = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
// The pad's button `index` pressed or let go, or its stick moved, seen by
// the page's next polls.
async function padChange(page, change) {
  await page.evaluate(change);
  await nextFrames(page);
}
const padButton = (page, index, pressed) => padChange(page, new Function(
  `window.testPads[0].buttons[${index}].pressed = ${pressed};`));
const padStick = (page, y) => padChange(page, new Function(`window.testPads[0].axes[1] = ${y};`));
const pad = { a: 0, b: 1, x: 2, back: 8, start: 9, up: 12, down: 13 };

test('the first stage played to its victory picture with a gamepad, every wait the runner\'s screen', async () => {
  // The pad's mapping types these keys; the enemy's two moves in this stage
  // do the same damage, so every screen is the same whichever it drew.
  const steps = [
    ['title', []],
    ['map', ['Shift']],
    ['battle', ['Shift']],
    ['six', ['Esc', '6']],
    ['five', ['Esc', '5']],
    ['turn2', ['Enter']],
    ['one', ['Esc', '1']],
    ['cleared', ['Esc']],
    ['d1', ['Esc', '1']],
    ['d2', ['Esc', '2']],
    ['d3', ['Esc', '3']],
    ['turn3', ['Enter']],
    ['typed', ['3']],
    ['victory', ['Enter']],
  ];
  const snaps = replaySnapshots(replay, pictures,
    steps.map(([name, keys]) => keys.map((k) => `key ${k}\n`).join('') + `snap ${name}\n`).join(''));
  const { page, errors } = await openPage(browser, url);
  await settled(page);
  await stubPad(page);
  const click = async (index) => {
    await padButton(page, index, true);
    await padButton(page, index, false);
  };
  const actions = {
    map: () => click(pad.a),
    battle: () => click(pad.x),
    six: async () => { await padStick(page, -1); await padStick(page, 0); },
    five: () => click(pad.up),
    turn2: () => click(pad.start),
    one: () => click(pad.down),
    cleared: () => click(pad.b),
    d1: () => click(pad.down),
    d2: () => click(pad.down),
    d3: () => click(pad.down),
    turn3: () => click(pad.a),
    typed: () => page.keyboard.type('3'),
    victory: () => click(pad.a),  // the keyboard's line: A is Enter
  };
  for (const [name] of steps) {
    if (actions[name]) await actions[name]();
    await settled(page);
    await expectScreen(page, snaps[name], `the pad's ${name}`);
  }
  noErrors(errors);
  await page.close();
});

test('the touch keypad makes way for a gamepad and comes back at a touch', async () => {
  const { page, errors } = await openPage(browser, url, { width: 400, height: 700 });
  await page.click('#keypad-switch');
  await settled(page);
  const shown = () => page.evaluate(() => [document.body.classList.contains('keypad'),
    !document.getElementById('pad-hint').hidden]);
  if (!(await shown())[0]) fail('the keypad is not shown');
  // The button that shows the pad to the page is a press: the title goes.
  const title = (await state(page)).waits;
  await stubPad(page, pad.a);
  await padButton(page, pad.a, false);
  if ((await settled(page)).waits === title) fail('the press that showed the pad was lost');
  const [keypad, hint] = await shown();
  if (keypad) fail('the keypad stayed while the pad played');
  if (!hint) fail('no gamepad hint while a pad is connected');
  await page.tap('#screen');
  if (!(await shown())[0]) fail('a touch did not bring the keypad back');
  // The pad unplugged: its hint goes.
  await padChange(page, () => { window.testPads = [null, null, null, null]; });
  if ((await shown())[1]) fail('the gamepad hint stayed with no pad');
  noErrors(errors);
  await page.close();
});

test('the screen fills the window at 4:3, the game\'s keys stay the game\'s, the switch is remembered', async () => {
  const { page, errors } = await openPage(browser, url, { width: 1000, height: 500 });
  await settled(page);
  const place = () => page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    return { w: r.width, h: r.height, left: r.left - s.left, right: s.right - r.right,
      top: r.top - s.top, bottom: s.bottom - r.bottom, stage: s.height,
      focused: document.activeElement.id };
  });
  for (const [w, h] of [[1000, 500], [500, 1000]]) {
    await page.setViewport({ width: w, height: h });
    await page.waitForFunction((width) => document.getElementById('stage').clientWidth === width, {}, w);
    await new Promise((r) => setTimeout(r, 100));
    const p = await place();
    if (Math.abs(p.w * 3 - p.h * 4) > 4) fail(`the screen is ${p.w}×${p.h}, not 4:3`);
    if (Math.abs(p.left - p.right) > 1 || Math.abs(p.top - p.bottom) > 1) fail(`the screen is off centre: ${JSON.stringify(p)}`);
    if (Math.min(p.left, p.top) > 1) fail(`the screen could be larger: ${JSON.stringify(p)}`);
    if (p.focused !== 'screen') fail(`the keyboard's focus is on '${p.focused}'`);
  }
  // Keys the game takes do nothing more in the browser; the browser's own keep working.
  await page.evaluate(() => {
    window.prevented = [];
    window.addEventListener('keydown', (e) => window.prevented.push([e.key, e.defaultPrevented]));
  });
  for (const k of ['Backspace', 'Tab', 'ArrowDown', 'F1', 'F5', 'F10', 'PageDown', ' ', 'Escape']) {
    await page.keyboard.press(k);
  }
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyD');
  await page.keyboard.up('Control');
  await page.keyboard.press('F12');
  const prevented = await page.evaluate(() => window.prevented);
  const wrong = prevented.filter(([k, p]) => ['Control', 'F12'].includes(k) ? false : !p);
  if (wrong.length) fail(`the browser also acted on ${JSON.stringify(wrong)}`);
  if (prevented.find(([k]) => k === 'F12')[1]) fail(`F12 was kept from the browser: ${JSON.stringify(prevented)}`);
  // The "reduce flashing" switch starts the next game calm, after a reload too.
  await page.click('#calm');
  await page.reload({ waitUntil: 'load' });
  await settled(page);
  const calm = await page.evaluate(() => [document.getElementById('calm').checked, Module.arguments]);
  if (!calm[0] || calm[1][0] !== '--calm') fail(`the switch was not remembered: ${JSON.stringify(calm)}`);
  noErrors(errors);
  await page.close();
});

test('a damaged picture gives the fatal error report', async () => {
  const copy = mkdtempSync(join(tmpdir(), 'voldram-site-'));
  try {
    cpSync(site, copy, { recursive: true });
    const title = join(copy, 'pictures', 'intro1.gif');
    const whole = readFileSync(title);
    writeFileSync(title, whole.subarray(0, whole.length >> 1));
    const snaps = replaySnapshots(replay, join(copy, 'pictures'), 'snap report\n');
    const copied = await serve(copy);
    const { page, errors } = await openPage(browser, copied.url);
    await settled(page);
    await expectScreen(page, snaps.report, 'the fatal error report');
    await page.keyboard.press('Enter');
    await expectEnded(page);
    noErrors(errors);
    await page.close();
    await copied.close();
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
});

// The keys of the whole table, as the player's fingers would hit them.
const named = ['Enter', 'Backspace', 'Tab', 'Escape', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
  'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'F1', 'F2', 'F3',
  'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'Shift', 'Control', 'Alt', 'Space'];
const letters = 'abcdefghijklmnopqrstuvwxyz'.split('');
const digits = '0123456789'.split('');

test(`${fuzzSeconds} seconds of random keys leave the page alive and the game playing or ended by its own paths`, async () => {
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF;
    return seed % n;
  };
  const pick = (list) => list[random(list.length)];
  const { page, errors } = await openPage(browser, url);
  await settled(page);
  const end = Date.now() + fuzzSeconds * 1000;
  let ends = 0;
  while (Date.now() < end) {
    const s = await state(page);
    if (s.ended) {
      if (s.message !== 'The game has ended') fail(`ended without the end shown: ${JSON.stringify(s)}`);
      ends += 1;
      await Promise.all([page.waitForNavigation(), page.click('#again')]);
      await settled(page);
      continue;
    }
    const kind = random(10);
    if (kind < 4) {
      // A typed line.
      const line = Array.from({ length: 1 + random(4) }, () => pick(digits.concat(['-', ' ', '.', 'e']))).join('');
      await page.keyboard.type(line);
      if (random(2)) await page.keyboard.press('Enter');
    } else if (kind < 7) {
      const k = pick(named);
      await page.keyboard.press(k === 'Space' ? ' ' : k);
    } else {
      const modifier = pick(['Control', 'Control', 'Alt', 'Shift']);
      // Ctrl+C only now and then, so that the game also gets far.
      let key = pick(letters.concat(digits, ['Minus', 'Equal', 'BracketLeft', 'Backslash', 'BracketRight', 'ArrowLeft', 'ArrowRight', 'End', 'Home', 'F3', 'Tab']));
      if (key === 'c' && random(4)) key = 'x';
      await page.keyboard.down(modifier);
      await page.keyboard.press(key.length === 1 && /[a-z]/.test(key) ? `Key${key.toUpperCase()}` : key.length === 1 ? `Digit${key}` : key);
      await page.keyboard.up(modifier);
    }
    await new Promise((r) => setTimeout(r, random(40)));
  }
  const alive = await page.evaluate(() => document.readyState);
  if (alive !== 'complete') fail('the page is gone');
  const s = await state(page);
  if (!s.shown && !s.ended) fail(`the game neither plays nor has ended: ${JSON.stringify(s)}`);
  noErrors(errors);
  console.log(`    (the game ended ${ends} times by its own paths and was played again)`);
  await page.close();
});

let failed = 0;
try {
  for (const t of tests) {
    const started = Date.now();
    try {
      await t.body();
      console.log(`ok   ${t.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed += 1;
      console.log(`FAIL ${t.name}\n     ${e.stack || e}`);
    }
  }
} finally {
  await browser.close();
  await server.close();
}
console.log(failed ? `${failed} of ${tests.length} page tests failed` : `all ${tests.length} page tests passed`);
process.exit(failed ? 1 : 0);
