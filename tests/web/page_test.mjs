// The game's page in headless Chromium, against the headless runner's
// snapshots of the same keys.
//   node page_test.mjs SITE VOLDRAM_REPLAY [PACK]
// Exit status 0 when every test passed.
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import {
  axeViolations, canvasPixels, firstDifference, launch, openPage, replaySnapshots, runTests, serve,
  settled, state,
} from './harness.mjs';

const [site, replay, pack] = process.argv.slice(2).map((p) => resolve(p));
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

// axe-core's audit of the page as it is at `where`: nothing to report.
async function expectAccessible(page, where) {
  const found = await axeViolations(page);
  if (found.length) fail(`axe at ${where}:\n  ${found.join('\n  ')}`);
}

// The page's live region as lines.
const narrated = (page) => page.evaluate(() =>
  [...document.getElementById('narration').children].map((p) => p.textContent));
const focusedId = (page) => page.evaluate(() => document.activeElement.id);
// The buttons the page's message offers.
const messageButtons = (page) => page.evaluate(() => [...document.querySelectorAll('#message button')]
  .filter((b) => !b.hidden).map((b) => b.textContent));

// Each key pressed once the game has settled after the one before.
async function pressEach(page, ...keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await settled(page);
  }
}

const linkRefused = 'This link is cut short or was changed: it cannot be played. Ask for the link again.';

// The page's end messages, by the ending the game gives.
const endings = {
  won: 'You won: the enemy\u2019s fortress has fallen.',
  lost: 'You lost: one of your units fell.',
  'broken-off': 'The game was broken off.',
  error: 'The game stopped on an error.',
};

async function expectEnded(page, ending, detail = '') {
  const s = await settled(page);
  if (!s.ended || s.ending !== ending || s.message !== endings[ending] || s.detail !== detail) {
    fail(`the end as ${ending} (${detail}) is not shown: ${JSON.stringify(s)}`);
  }
  const screen = await canvasPixels(page);
  if (screen.some((v) => v !== 0)) fail('the screen is not back to black at the end');
}

// The break typed, then a key: the game ends, broken off.
async function breakOff(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  await settled(page);
  await page.keyboard.press('x');
  await expectEnded(page, 'broken-off');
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

test('Ctrl+C gives the break, a key then ends the game with the end shown on the page, and Play again takes no key of the game\'s', async () => {
  const snaps = replaySnapshots(replay, pictures, 'key Space\nkey Space\ntype 12\nkey Ctrl+C\nsnap break\n');
  const { page, errors } = await openPage(browser, url);
  await settled(page);
  await pressEach(page, 'Space', 'Space');
  await page.keyboard.type('12');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  await settled(page);
  await expectScreen(page, snaps.break, 'the break');
  // Enter ends the game and is held on: it and its repeats stay the game's.
  await page.evaluate(() => { window.sameGame = true; });
  await page.keyboard.down('Enter');
  await expectEnded(page, 'broken-off');
  const focused = await focusedId(page);
  if (focused !== 'again') fail(`Play again is not focused but '${focused}'`);
  // The end message is what a screen reader says, not the last screen's words.
  const words = await narrated(page);
  if (words.length) fail(`the live region still says ${JSON.stringify(words)} at the end`);
  await expectAccessible(page, 'the end message');
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  // A reload would come within the same task as the key's events.
  await new Promise((r) => setTimeout(r, 0));
  const same = await page.evaluate(() => window.sameGame === true).catch(() => false);
  if (!same) fail('the game\'s Enter pressed Play again');
  noErrors(errors);
  // A fresh key press, and a click, start the game afresh.
  await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
  const again = await settled(page);
  if (again.ended || !again.shown) fail('Enter on Play again did not start the game');
  await pressEach(page, 'Space', 'Space');
  await breakOff(page);
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  if ((await settled(page)).ended) fail('a click on Play again did not start the game');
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
const pad = { a: 0, b: 1, x: 2, rb: 5, back: 8, start: 9, up: 12, down: 13 };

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
  for (const k of ['Backspace', 'ArrowDown', 'F1', 'F5', 'F10', 'PageDown', ' ', 'Escape']) {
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
  // The "reduce flashing" switch starts the next game calm, after a reload
  // too (the Space above left the title: the page asks before it goes).
  await page.click('#calm');
  page.once('dialog', (d) => d.accept());
  await page.reload({ waitUntil: 'load' });
  await settled(page);
  const calm = await page.evaluate(() => [document.getElementById('calm').checked, Module.arguments]);
  if (!calm[0] || calm[1][0] !== '--calm') fail(`the switch was not remembered: ${JSON.stringify(calm)}`);
  noErrors(errors);
  await page.close();
});

test('a phone held sideways: the keypad beside a screen of 330 of the 390 pixels, keys of 44×44, the bar in a menu, a tap on the picture goes on, zoom allowed, the game\'s icon on the tab', async () => {
  const snaps = replaySnapshots(replay, pictures, 'key Shift\nsnap map\n');
  const { page, errors } = await openPage(browser, url);
  await page.emulate({
    viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
    userAgent: await browser.userAgent(),
  });
  // With the flashing warning, as at the first visit.
  await page.evaluate(() => {
    localStorage.removeItem('voldram.flashingWarned');
    localStorage.removeItem('voldram.calm');
  });
  await page.reload({ waitUntil: 'load' });
  await settled(page);
  const layout = await page.evaluate(() => {
    const c = document.getElementById('screen').getBoundingClientRect();
    const k = document.getElementById('keypad').getBoundingClientRect();
    const keys = [...document.querySelectorAll('#keypad button')].map((b) => b.getBoundingClientRect());
    return { keypad: document.body.classList.contains('keypad'), w: c.width, h: c.height, right: c.right,
      warning: !document.getElementById('flashing-warning').hidden,
      smallest: [Math.min(...keys.map((r) => r.width)), Math.min(...keys.map((r) => r.height))],
      keypadLeft: k.left, keypadWidth: k.width, keypadBottom: k.bottom,
      viewport: document.querySelector('meta[name=viewport]').content,
      icon: document.querySelector('link[rel=icon]').href };
  });
  if (!layout.keypad || !layout.keypadWidth) fail(`no keypad on the phone: ${JSON.stringify(layout)}`);
  if (!layout.warning || layout.h < 330) fail(`the screen is ${layout.w}×${layout.h} beside the warning, below 330 high`);
  if (Math.min(...layout.smallest) < 44) fail(`the keypad's keys are as small as ${layout.smallest.join('×')}`);
  if (layout.keypadLeft < layout.right - 1 || layout.keypadBottom > 391) fail(`the keypad is not beside the screen: ${JSON.stringify(layout)}`);
  if (/user-scalable\s*=\s*(no|0)|maximum-scale/.test(layout.viewport)) fail(`zoom is switched off: ${layout.viewport}`);
  const icon = await page.evaluate(async (href) => {
    const r = await fetch(href);
    const bytes = new Uint8Array(await r.arrayBuffer());
    return [r.ok, Array.from(bytes.subarray(1, 4)).map((b) => String.fromCharCode(b)).join('')];
  }, layout.icon);
  if (!icon[0] || icon[1] !== 'PNG') fail(`the tab's icon ${layout.icon}: ${JSON.stringify(icon)}`);
  // The bar's controls in the menu, which a choice closes.
  await page.tap('#menu');
  await page.tap('#keypad-switch');
  const folded = await page.evaluate(() => [document.body.classList.contains('keypad'),
    document.getElementById('fullscreen').getClientRects().length]);
  if (folded[0] || folded[1]) fail(`the menu's Keypad: ${JSON.stringify(folded)}`);
  await page.tap('#menu');
  await page.tap('#keypad-switch');
  await page.tap('#screen');
  await settled(page);
  await expectScreen(page, snaps.map, 'the first map after a tap on the title');
  noErrors(errors);
  await page.close();
});

test('on a touch screen every control is a finger\'s target of 44×44 CSS pixels at least: the bar, its menu held sideways, the warning, the viewer, the end message', async () => {
  // The controls that show and are smaller, each as 'id W×H'; a box is
  // measured with its label, which takes the same tap.
  const tooSmall = (page) => page.evaluate(() => [...document.querySelectorAll('button, select, input')]
    .filter((c) => c.type !== 'file' && c.getClientRects().length > 0)
    .map((c) => {
      const target = c.type === 'checkbox' ? c.closest('label') : c;
      const r = target.getBoundingClientRect();
      return [c.id || c.textContent, r.width, r.height];
    })
    .filter(([, w, h]) => w < 44 || h < 44).map(([id, w, h]) => `${id} ${Math.round(w)}×${Math.round(h)}`));
  const { link } = await playedLink();
  const phones = [
    ['held upright', { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
    ['held sideways', { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true }],
  ];
  for (const [held, viewport] of phones) {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.emulate({ viewport, userAgent: await browser.userAgent() });
      await page.goto(url, { waitUntil: 'load' });
      await settled(page);
      if (await page.evaluate(() => document.getElementById('flashing-warning').hidden)) fail('no warning at the first visit');
      if (held === 'held sideways') await page.tap('#menu');
      const seen = [];
      seen.push(...(await tooSmall(page)).map((c) => `the game's page: ${c}`));
      await page.goto(link, { waitUntil: 'load' });
      await viewerAt(page, 1);
      if (held === 'held sideways') await page.tap('#menu');
      seen.push(...(await tooSmall(page)).map((c) => `the viewer: ${c}`));
      await page.evaluate(() => window.voldramEnd.show('watched', ''));
      seen.push(...(await tooSmall(page)).map((c) => `the end message: ${c}`));
      if (seen.length) fail(`on a phone ${held}, controls smaller than 44×44:\n  ${seen.join('\n  ')}`);
    } finally {
      await context.close();
    }
  }
});

test('while the tab is hidden the game\'s pauses hold, and go on once it shows', async () => {
  const snaps = replaySnapshots(replay, pictures, 'key Space\nkey Space\ntype 12\nkey Ctrl+C\nsnap break\n');
  const { page, errors } = await openPage(browser, url);
  await settled(page);
  await pressEach(page, 'Space', 'Space');
  await page.keyboard.type('12');
  const visibility = (state) => page.evaluate((v) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => v });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  await visibility('hidden');
  // The break's report pauses before it waits for its last key.
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  await new Promise((r) => setTimeout(r, 1500));
  if ((await state(page)).waitingForKeys) fail('the report\'s pause ended while the tab was hidden');
  await visibility('visible');
  await settled(page);
  await expectScreen(page, snaps.break, 'the break once the tab shows');
  noErrors(errors);
  await page.close();
});

test('the flashing warning stays until OK or the switch puts it away', async () => {
  const warned = (page) => page.evaluate(() => {
    const w = document.getElementById('flashing-warning');
    return w.hidden ? '' : w.textContent;
  });
  // Each way of putting the warning away, in a browser of its own.
  for (const [put, away] of [['OK', (page) => page.click('#flashing-ok')],
    ['the switch', (page) => page.click('#calm')], ['F9', (page) => page.keyboard.press('F9')]]) {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.goto(url, { waitUntil: 'load' });
      await settled(page);
      const first = await warned(page);
      if (!/flashes the whole screen.*Reduce flashing.*Keys\s+still\s+play\s+the\s+game/s.test(first)) fail(`the first visit's warning: '${first}'`);
      // An alert: a screen reader says it as it shows, apart from the game's narration.
      const role = await page.evaluate(() => document.getElementById('flashing-warning').getAttribute('role'));
      if (role !== 'alert') fail(`the warning is not said as it shows: role ${role}`);
      if (await focusedId(page) !== 'screen') fail(`the warning took the keyboard's focus to '${await focusedId(page)}'`);
      // Shown but not dismissed: there again at the next visit.
      await page.reload({ waitUntil: 'load' });
      await settled(page);
      if (!(await warned(page))) fail('the warning went without being dismissed');
      await away(page);
      if (await warned(page)) fail(`${put} did not put the warning away`);
      await page.reload({ waitUntil: 'load' });
      await settled(page);
      if (await warned(page)) fail(`the warning again after ${put}`);
    } finally {
      await context.close();
    }
  }
});

test('a missing picture is named in the bar, a damaged one under the end message after the report', async () => {
  const copy = mkdtempSync(join(tmpdir(), 'voldram-site-'));
  try {
    cpSync(site, copy, { recursive: true });
    rmSync(join(copy, 'pictures', 'map1.gif'));
    const missing = await serve(copy);
    const opened = await openPage(browser, missing.url);
    await settled(opened.page);
    await opened.page.keyboard.press('Space');
    const s = await settled(opened.page);
    const bar = await opened.page.evaluate(() => document.getElementById('status').textContent);
    if (s.reports.join() !== 'map1.gif: File Not Found' || bar !== 'map1.gif: File Not Found') {
      fail(`the missing picture: reports ${JSON.stringify(s.reports)}, the bar '${bar}'`);
    }
    const said = await narrated(opened.page);
    if (!said.includes('Picture map1.gif not found.')) fail(`with map1.gif missing the live region says\n  ${said.join('\n  ')}`);
    await opened.page.close();
    await missing.close();
    cpSync(join(site, 'pictures', 'map1.gif'), join(copy, 'pictures', 'map1.gif'));
    const title = join(copy, 'pictures', 'intro1.gif');
    const whole = readFileSync(title);
    writeFileSync(title, whole.subarray(0, whole.length >> 1));
    const snaps = replaySnapshots(replay, join(copy, 'pictures'), 'snap report\n');
    const copied = await serve(copy);
    const { page, errors } = await openPage(browser, copied.url);
    await settled(page);
    await expectScreen(page, snaps.report, 'the fatal error report');
    await page.keyboard.press('Enter');
    await expectEnded(page, 'error', 'intro1.gif: Illegal function call (error 5)');
    noErrors(errors);
    await page.close();
    await copied.close();
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
});

if (pack) {
  test('a pack in the site\'s pack/ stands in for the pictures it lists, and only those', async () => {
    const copy = mkdtempSync(join(tmpdir(), 'voldram-site-'));
    const mixed = mkdtempSync(join(tmpdir(), 'voldram-mixed-'));
    try {
      cpSync(site, copy, { recursive: true });
      cpSync(join(pack, 'battle1.gif'), join(copy, 'pack', 'battle1.gif'));
      cpSync(join(pack, 'battle2.gif'), join(copy, 'pack', 'battle2.gif'));
      // battle2.gif is in the folder but not on the list; the last line is
      // no picture name and is never asked for.
      writeFileSync(join(copy, 'pack', 'pictures.txt'), '# by night\nbattle1.gif\n../pictures/intro1.gif\n');
      // The runner's screens of the same pictures: the game's own, battle1.gif the pack's.
      cpSync(pictures, mixed, { recursive: true });
      cpSync(join(pack, 'battle1.gif'), join(mixed, 'battle1.gif'));
      const snaps = replaySnapshots(replay, mixed, 'snap title\nkey Space\nkey Space\nsnap battle\n');
      const copied = await serve(copy);
      const { page, errors } = await openPage(browser, copied.url);
      await settled(page);
      await expectScreen(page, snaps.title, 'the title, the game\'s own');
      await pressEach(page, 'Space', 'Space');
      await expectScreen(page, snaps.battle, 'the first battle screen, the pack\'s');
      // The live region says the pack's picture as one, the game's own by its line.
      const said = await narrated(page);
      if (!said.includes('A picture of the pack, battle1.gif.') || !said.some((l) => l.startsWith('Voldram.'))) {
        fail(`with a pack the live region says\n  ${said.join('\n  ')}`);
      }
      noErrors(errors);
      await page.close();
      await copied.close();
    } finally {
      rmSync(copy, { recursive: true, force: true });
      rmSync(mixed, { recursive: true, force: true });
    }
  });
}

// Every line added to the live region, kept in window.said from before the
// game starts: the region itself keeps only the last few dozen.
const keepSaid = () => {
  window.said = [];
  // The whole document, watched before it is parsed: the game may speak
  // before the page has finished loading.
  new MutationObserver((changes) => {
    for (const c of changes) {
      if (c.target.id === 'narration') for (const n of c.addedNodes) window.said.push(n.textContent);
    }
  }).observe(document, { childList: true, subtree: true });
};
const saidSince = (page, from) => page.evaluate((n) => window.said.slice(n), from);

test('the live region adds at each wait what the runner\'s narration says: the battle\'s menu once, then each turn\'s damage and the short prompt; F2 the whole screen', async () => {
  const steps = [['title', null], ['map', 'Space'], ['battle', 'Space'], ['typed', '1'],
    ['turn', 'Enter'], ['typed2', '1'], ['turn2', 'Enter'], ['break', 'Ctrl+C']];
  const script = steps.map(([name, key]) => (key === null ? '' : key === '1' ? 'type 1\n' : `key ${key}\n`) +
    `snap ${name}\n`).join('');
  const snaps = replaySnapshots(replay, pictures, script);
  const { page, errors } = await openPage(browser, url, { beforeLoad: keepSaid });
  const live = await page.evaluate(() => document.getElementById('narration').getAttribute('aria-live'));
  if (live !== 'polite') fail(`the narration is not a live region: ${live}`);
  let heard = 0;
  for (const [name, key] of steps) {
    if (key === '1') await page.keyboard.type(key);
    else if (key === 'Ctrl+C') {
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC');
      await page.keyboard.up('Control');
    } else if (key) {
      const waits = (await state(page)).waits;
      await page.keyboard.press(key === 'Space' ? ' ' : key);
      await page.waitForFunction((n) => Module.page.waits > n, {}, waits);
    }
    await settled(page);
    const said = await saidSince(page, heard);
    heard += said.length;
    const want = snaps.news[name];
    // The enemy's answer is drawn from the clock: after a turn its lines and
    // what it did to the tank and the cannon may not be the runner's.
    const fixed = (lines) => lines.filter((l) => !/^(Tank|Cannon) Hp|^Enemy (?!Hp)/.test(l)).map((l) => l.replace(/;.*/, ''));
    const same = name.startsWith('turn') ? JSON.stringify(fixed(said)) === JSON.stringify(fixed(want))
      : JSON.stringify(said) === JSON.stringify(want);
    if (!same) fail(`${name}: the live region adds\n  ${said.join('\n  ')}\nnot the runner's\n  ${want.join('\n  ')}`);
    if (name === 'battle') {
      // F2, the page's own key: the whole screen again, and the game waits on.
      const waits = (await state(page)).waits;
      const whole = snaps.words[name];
      await page.keyboard.press('F2');
      await page.waitForFunction((n) => document.getElementById('narration').children.length === n, {}, whole.length);
      const again = await narrated(page);
      if (JSON.stringify(again) !== JSON.stringify(whole)) fail(`F2 says\n  ${again.join('\n  ')}`);
      if ((await state(page)).waits !== waits) fail('F2 reached the game');
      heard = await page.evaluate(() => window.said.length);
    }
  }
  const [title, map, battle, , turn, , turn2, broken] = steps.map(([n]) => snaps.news[n]);
  if (!/^Voldram\./.test(title[0]) || title[title.length - 1] !== 'Press any key.') fail(`the title's lines: ${title}`);
  if (map.join('|') !== 'Map. Stage 1: the desert outpost.|Press any key.') fail(`the map's lines: ${map}`);
  if (!battle[0].startsWith('Battle, stage 1') || !battle.includes('Use repair kit = 6') ||
      battle[battle.length - 1] !== 'Type a command from 1 to 6 and press Enter.') fail(`the battle's lines: ${battle}`);
  for (const lines of [turn, turn2]) {
    if (!lines.some((l) => /^The armoured car loses \d+ hit points/.test(l)) || lines.includes('Chose command:') ||
        lines[lines.length - 1] !== 'Command 1 to 6, then Enter.') fail(`a turn's lines: ${lines}`);
  }
  if (broken[broken.length - 1] !== 'Hit any key to return to system') fail(`the break's lines: ${broken}`);
  noErrors(errors);
  await page.close();
});

test('closing the page asks first in a game, not on the title, after a break or at the end', async () => {
  const { page, errors } = await openPage(browser, url);
  let asked = 0;
  page.on('dialog', (d) => { asked += d.type() === 'beforeunload' ? 1 : 0; d.accept(); });
  const reload = async (what, ask) => {
    // The browser asks only after the player has done something on the
    // page: a click on the bar's empty right end, where nothing reacts.
    const bar = await page.evaluate(() => {
      const r = document.getElementById('bar').getBoundingClientRect();
      return [r.right - 4, r.top + r.height / 2];
    });
    await page.mouse.click(bar[0], bar[1]);
    const before = asked;
    await page.reload({ waitUntil: 'load' });
    if ((asked > before) !== ask) fail(`${what}: the page ${ask ? 'did not ask' : 'asked'} before leaving`);
    await settled(page);
  };
  await settled(page);
  await reload('on the title', false);
  await page.keyboard.press('Space');
  await settled(page);
  await reload('on the first map', true);
  const toTheBreak = async () => {
    await pressEach(page, 'Space', 'Space');
    await reload('on the battle screen', true);
    await pressEach(page, 'Space', 'Space');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await settled(page);
  };
  await toTheBreak();
  await reload('after a break', false);
  await toTheBreak();
  await page.keyboard.press('x');
  await expectEnded(page, 'broken-off');
  await reload('after the end', false);
  noErrors(errors);
  await page.close();
});

test('the page loads with its progress shown, keeps keys typed meanwhile from harm, and names what failed to load', async () => {
  // Each in a context of its own, where no offline copy answers before the
  // network.
  let context = await browser.createBrowserContext();
  // The game's code held back: the page says it loads, and keys go nowhere.
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.setRequestInterception(true);
  let release;
  const held = new Promise((r) => { release = r; });
  page.on('request', async (r) => {
    if (r.url().includes('voldram.wasm')) await held;
    r.continue();
  });
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  const shown = await page.evaluate(() => [!document.getElementById('loading').hidden,
    document.getElementById('loading-text').textContent]);
  if (!shown[0] || !/Loading/.test(shown[1])) fail(`no loading shown: ${JSON.stringify(shown)}`);
  for (const k of ['Space', 'Enter', '1', 'a', 'Backspace', 'Shift', 'F1']) await page.keyboard.press(k);
  release();
  const s = await settled(page);
  if (!s.shown || s.ended) fail(`the game did not start after the held load: ${JSON.stringify(s)}`);
  if (!(await page.evaluate(() => document.getElementById('loading').hidden))) fail('the loading stays shown');
  noErrors(errors);
  await page.close();

  // A load that fails, and a browser without WebAssembly: the player's words.
  const cases = [
    ['voldram.wasm', (p) => p.setRequestInterception(true).then(() => p.on('request', (r) =>
      (r.url().includes('voldram.wasm') ? r.abort() : r.continue()))), /voldram\.wasm did not arrive/],
    ['voldram.js', (p) => p.setRequestInterception(true).then(() => p.on('request', (r) =>
      (/voldram\.js\b/.test(r.url()) ? r.respond({ status: 404 }) : r.continue()))), /voldram\.js did not arrive/],
    ['voldram-page.js', (p) => p.setRequestInterception(true).then(() => p.on('request', (r) =>
      (r.url().includes('voldram-page.js') ? r.respond({ status: 404 }) : r.continue()))), /voldram-page\.js did not arrive/],
    ['WebAssembly', (p) => p.evaluateOnNewDocument(() => { delete window.WebAssembly; }), /lacks WebAssembly/],
  ];
  for (const [what, spoil, words] of cases) {
    await context.close();
    context = await browser.createBrowserContext();
    const p = await context.newPage();
    const thrown = [];
    p.on('pageerror', (e) => thrown.push(String(e)));
    await spoil(p);
    await p.goto(url, { waitUntil: 'load' });
    await p.waitForFunction(() => document.getElementById('message').classList.contains('shown'), { timeout: 30000 })
      .catch(() => fail(`${what}: no message`));
    const text = await p.evaluate(() => document.getElementById('message-text').textContent);
    if (!words.test(text) || /abort|undefined|TypeError/i.test(text)) fail(`${what}: the message is "${text}"`);
    if (thrown.length) fail(`${what}: the page threw ${thrown.join('; ')}`);
    await p.close();
  }
  await context.close();
});

test('the game starts before the pictures, and a read of one not yet there waits for it', async () => {
  const snaps = replaySnapshots(replay, pictures, 'key Space\nsnap map\n');
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setRequestInterception(true);
  let release;
  const held = new Promise((r) => { release = r; });
  page.on('request', async (r) => {
    if (r.url().includes('map1.gif')) await held;
    r.continue();
  });
  await page.goto(url, { waitUntil: 'load' });
  await settled(page);
  await page.keyboard.press('Space');
  // The game reads the map as soon as the title is left, and waits there
  // however long it takes.
  await new Promise((r) => setTimeout(r, 300));
  const waiting = await state(page);
  if (waiting.waitingForKeys) fail('the game went on without its picture');
  release();
  await settled(page);
  await expectScreen(page, snaps.map, 'the first map, once it arrived');
  noErrors(errors);
  await context.close();
});

test('from a subfolder, the page is installable and plays offline after one visit', async () => {
  const root = mkdtempSync(join(tmpdir(), 'voldram-host-'));
  try {
    cpSync(site, join(root, 'games', 'voldram'), { recursive: true });
    const snaps = replaySnapshots(replay, pictures, 'snap title\nkey Space\nsnap map\nkey Space\nsnap battle\n');
    const host = await serve(root);
    const where = host.url + 'games/voldram/';
    const { page, errors } = await openPage(browser, where);
    await settled(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null || true);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length) fail(`not installable: ${JSON.stringify(installabilityErrors)}`);
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    const sizes = manifest.icons.map((i) => `${i.sizes} ${i.purpose}`);
    for (const want of ['192x192 any', '512x512 any', '512x512 maskable']) {
      if (!sizes.includes(want)) fail(`the manifest has no ${want} icon: ${JSON.stringify(sizes)}`);
    }
    // The network gone: the browser's own offline mode, and no server either.
    await host.close();
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await settled(page);
    await expectScreen(page, snaps.title, 'the title offline');
    await page.keyboard.press('Space');
    await settled(page);
    await expectScreen(page, snaps.map, 'the first map offline');
    await page.keyboard.press('Space');
    await settled(page);
    await expectScreen(page, snaps.battle, 'the first battle screen offline');
    // Every picture of the game is there for the rest of it.
    const missing = await page.evaluate(async () => {
      const lost = [];
      for (const name of voldramPictures) {
        const r = await fetch(voldramFile('pictures/' + name)).catch(() => null);
        if (!r || !r.ok) lost.push(name);
      }
      return lost;
    });
    if (missing.length) fail(`offline, these pictures are not there: ${missing.join(', ')}`);
    noErrors(errors.filter((e) => !e.startsWith('request failed')));
    await page.close();
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});

test('a new build is what the next ordinary visit plays, from a host that lets the browser keep its files, with the worker and without, and then offline', async () => {
  for (const withWorker of [true, false]) {
    const root = mkdtempSync(join(tmpdir(), 'voldram-host-'));
    const context = await browser.createBrowserContext();
    try {
      cpSync(site, root, { recursive: true });
      // Files two days old, sent with their time and no Cache-Control: the
      // browser may keep each for hours without asking.
      const old = new Date(Date.now() - 2 * 86400 * 1000);
      for (const f of readdirSync(root, { recursive: true })) utimesSync(join(root, f), old, old);
      const host = await serve(root, { lastModified: true });
      // A visit as a player makes one: a new tab, the address typed; without
      // the worker, as on a plain http:// host.
      const visit = async () => {
        const page = await context.newPage();
        if (!withWorker) await page.evaluateOnNewDocument(() => { delete Navigator.prototype.serviceWorker; });
        await page.goto(host.url, { waitUntil: 'load' });
        await settled(page);
        // Stayed for the pictures to arrive: no file is kept cut short.
        await page.waitForFunction(() => performance.getEntriesByName('voldram-pictures-fetched').length > 0,
          { timeout: 120000 });
        return page;
      };
      const builds = (page) => page.evaluate(async () => [voldramBuild,
        window.caches ? (await caches.keys()).map((k) => k.split(' ').pop()) : [],
        performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.includes('?v=') && !n.includes(voldramBuild))]);
      const first = await visit();
      const before = await first.evaluate(async () => {
        if (navigator.serviceWorker) await navigator.serviceWorker.ready;
        return voldramBuild;
      });
      await first.close();
      await (await visit()).close();
      // The next build: every file named anew, as a change of any file does.
      const renamed = 'a1b2c3d4e5f60718';
      for (const file of ['index.html', 'service-worker.js']) {
        writeFileSync(join(root, file), readFileSync(join(root, file), 'utf8').replaceAll(before, renamed));
      }
      const page = await visit();
      await page.waitForFunction((b) => voldramBuild === b && Module.page.shown, { timeout: 60000 }, renamed)
        .catch(async () => fail(`the next visit ${withWorker ? 'with' : 'without'} the worker is still build ${(await builds(page))[0]}`));
      const [, , mixed] = await builds(page);
      if (mixed.length) fail(`files of another build: ${mixed.join(', ')}`);
      if (withWorker) {
        // Once the new worker has its copy, the old one is gone.
        await page.waitForFunction((b) => caches.keys().then((k) => k.length === 1 && k[0].endsWith(b)), { timeout: 60000 }, renamed)
          .catch(async () => fail(`the caches are ${JSON.stringify(await builds(page))}`));
        await host.close();
        await page.setOfflineMode(true);
        await page.reload({ waitUntil: 'load' });
        const s = await settled(page);
        const [offline, , used] = await builds(page);
        if (offline !== renamed || !s.shown) fail(`offline, the page is build ${offline}: ${JSON.stringify(s)}`);
        if (used.length) fail(`offline, files of another build: ${used.join(', ')}`);
      } else {
        await host.close();
      }
    } finally {
      await context.close();
      rmSync(root, { recursive: true, force: true });
    }
  }
});

// The keys of the whole table, as the player's fingers would hit them; Tab
// leaves the game's screen for the page's controls and has its own test, and
// F5 loads the page again to go on with a kept game (the keep test's).
const named = ['Enter', 'Backspace', 'Escape', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
  'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'F1', 'F2', 'F3',
  'F4', 'F6', 'F7', 'F8', 'F9', 'F10', 'Shift', 'Control', 'Alt', 'Space'];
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
      if (!Object.values(endings).includes(s.message) || endings[s.ending] !== s.message) {
        fail(`ended without the end shown: ${JSON.stringify(s)}`);
      }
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
      let key = pick(letters.concat(digits, ['Minus', 'Equal', 'BracketLeft', 'Backslash', 'BracketRight', 'ArrowLeft', 'ArrowRight', 'End', 'Home', 'F3']));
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

// The recording with the runner's snapshot of the screen at each of the
// given waits (1 the first), and for a recording cut short its last.
function atWaits(text, waits, cutShort = true) {
  let n = 0;
  return text.split('\n').map((line) => {
    if (!line.startsWith('screen ')) return line;
    n += 1;
    return (waits.includes(n) ? `snap wait${n}\n` : '') + line;
  }).join('\n') + (cutShort ? '\nsnap last\n' : '\n');
}

async function viewerAt(page, turn) {
  await page.waitForFunction((t) => (Module.page.viewerStatus || '').startsWith(`turn ${t} of `),
    { timeout: 120000, polling: 20 }, turn);
  // The screen of the wait is drawn by the next animation frame.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

test('a game played on the page is recorded, saved as the window\'s text, and replays the same in the runner and from its link', async () => {
  const { page, errors } = await openPage(browser, url);
  await settled(page);
  for (const key of ['Space', 'Space']) {
    await page.keyboard.press(key);
    await settled(page);
  }
  await page.keyboard.type('1');
  const waits = (await state(page)).waits;
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => Module.page.waits > n, {}, waits);
  await settled(page);
  // Save recording downloads the text the game wrote.
  await page.evaluate(() => {
    window.savedRecordings = [];
    const made = URL.createObjectURL;
    URL.createObjectURL = (blob) => { window.savedRecordings.push(blob); return made(blob); };
  });
  await page.click('#save-recording');
  const saved = await page.evaluate(() => window.savedRecordings[0].text());
  const written = await page.evaluate(() => Module.FS.readFile('/voldram.rec', { encoding: 'utf8' }));
  if (saved !== written || !/^format 2 Voldram /m.test(saved) || !/^file [0-9a-f]{16} intro1\.gif$/m.test(saved)) {
    fail(`the saved recording:\n${saved.slice(0, 400)}`);
  }
  // Every wait's screen checked by the runner on its way to the end.
  const screens = (saved.match(/^screen /gm) || []).length;
  const snaps = replaySnapshots(replay, pictures, atWaits(saved, [2, 3]));
  await page.click('#copy-link');
  const link = await page.evaluate(() => Module.page.recordingLink());
  noErrors(errors);
  await page.close();

  // The link plays it back: to its end at full speed, and a turn back and
  // forth gives the screens met in order.
  const watched = await openPage(browser, `${link}&turn=${screens}`);
  await viewerAt(watched.page, screens);
  await expectScreen(watched.page, snaps.last, 'the end of the recording from its link');
  noErrors(watched.errors);
  await watched.page.close();
  // A page of its own: a new fragment alone does not load the page again.
  const seeking = await openPage(browser, `${link}&turn=2&paused`);
  const watchedPage = seeking.page;
  await viewerAt(watchedPage, 2);
  await expectScreen(watchedPage, snaps.wait2, 'the second wait, reached at full speed');
  await watchedPage.keyboard.press('ArrowRight');
  await viewerAt(watchedPage, 3);
  await expectScreen(watchedPage, snaps.wait3, 'the third wait, a turn on');
  await Promise.all([watchedPage.waitForNavigation(), watchedPage.keyboard.press('ArrowLeft')]);
  await viewerAt(watchedPage, 2);
  await expectScreen(watchedPage, snaps.wait2, 'the second wait, a turn back');
  const shown = await watchedPage.evaluate(() => Module.page.viewerStatus);
  if (shown !== `turn 2 of ${screens}, 1x, paused`) fail(`the viewer's status: ${shown}`);
  noErrors(seeking.errors);
  await watchedPage.close();
});

test('a whole campaign recorded in the window fits a link of 8 KB and plays on the page to its end; a damaged link or other pictures give the message', async () => {
  const campaign = readFileSync(new URL('../fuzz/corpus/script/whole_campaign', import.meta.url), 'utf8');
  const { page, errors } = await openPage(browser, url);
  const packRecording = (on, text) => on.evaluate((t) => Module.page.packRecording(t), text);
  const link = `${url}#recording=${await packRecording(page, campaign)}`;
  // As the page made its links before they had a check: the deflate alone.
  const packed = await page.evaluate(async (text) => {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    return btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }, campaign);
  console.log(`    (a whole campaign, ${campaign.length} bytes of recording: a link of ${link.length} characters)`);
  if (link.length > 8192) fail(`the campaign's link is ${link.length} characters`);
  const screens = (campaign.match(/^screen /gm) || []).length;
  const snaps = replaySnapshots(replay, pictures, atWaits(campaign, [screens], false));
  const last = snaps[`wait${screens}`];
  noErrors(errors);
  await page.close();
  // At full speed to the ending's last wait, held there, every line said on
  // the way as the runner's narration says it; then on to the end.
  const watched = await openPage(browser, `${link}&turn=${screens}&paused`, { beforeLoad: keepSaid });
  await viewerAt(watched.page, screens);
  await expectScreen(watched.page, last, 'the ending of the window\'s recording on the page');
  const said = await saidSince(watched.page, 0);
  const news = snaps.news[`wait${screens}`];
  if (JSON.stringify(said) !== JSON.stringify(news) || !news.some((l) => l.startsWith('Enemy attack'))) {
    fail(`at full speed the live region added ${said.length} lines, the runner's narration ${news.length}: ${said.find((l, i) => l !== news[i])}`);
  }
  await watched.page.keyboard.press(' ');
  await expectEnded(watched.page, 'won');
  const offered = await messageButtons(watched.page);
  if (JSON.stringify(offered) !== '["Watch again","Play a new game"]') fail(`the recording's ending offers ${offered}`);
  noErrors(watched.errors);
  await watched.page.close();

  // A link of the page's older ones plays still.
  const older = await openPage(browser, `${url}#recording=${packed}`);
  await viewerAt(older.page, 1);
  noErrors(older.errors);
  await older.page.close();
  // One of those cut short, one with a wrong check, or no link at all: said
  // in the player's words, before any game starts.
  for (const fragment of ['AAAA-not-a-recording', packed.slice(0, 40), `${packed}.00000000`]) {
    const damaged = await openPage(browser, `${url}#recording=${fragment}`);
    const s = await settled(damaged.page);
    if (!s.ended || s.message !== linkRefused || s.waits !== 0) fail(`a damaged link: ${JSON.stringify(s)}`);
    noErrors(damaged.errors);
    await damaged.page.close();
  }
  const other = campaign.replace(/^file [0-9a-f]{16} intro1\.gif$/m, 'file 0123456789abcdef intro1.gif');
  const otherPage = await openPage(browser, url);
  const otherLink = await packRecording(otherPage.page, other);
  await otherPage.page.close();
  const otherWatched = await openPage(browser, `${url}#recording=${otherLink}`);
  const s = await settled(otherWatched.page);
  if (!s.ended || !s.message.includes('"intro1.gif" is not the recording\'s picture')) {
    fail(`other pictures: ${JSON.stringify(s)}`);
  }
  noErrors(otherWatched.errors);
  await otherWatched.page.close();
});

test('the keyboard reaches every control by Tab and leaves the game alone there: Enter and Space work each, F9 switches reduced flashing, the focus shows', async () => {
  const { page, errors } = await openPage(browser, url);
  const title = (await settled(page)).waits;
  const controls = await page.evaluate(() => Module.page.controls().map((c) => c.id));
  // Forward from the screen through every control and back, then the other way.
  const walk = async (shift) => {
    const met = [];
    for (let i = 0; i < 3 * controls.length; ++i) {
      if (shift) await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      if (shift) await page.keyboard.up('Shift');
      const [id, outline] = await page.evaluate(() => {
        const e = document.activeElement;
        return [e === document.body ? '' : e.id, getComputedStyle(e).outlineStyle];
      });
      if (id === 'screen') break;
      if (id && outline === 'none') fail(`no focus shows on '${id}'`);
      if (id) met.push(id);
    }
    return met;
  };
  const forward = await walk(false);
  if (JSON.stringify([...forward].sort()) !== JSON.stringify(controls.filter((c) => c !== 'screen').sort())) {
    fail(`Tab met ${JSON.stringify(forward)}, not every control of ${JSON.stringify(controls)}`);
  }
  const back = await walk(true);
  if (JSON.stringify(back) !== JSON.stringify([...forward].reverse())) fail(`Shift+Tab met ${JSON.stringify(back)}`);
  if ((await state(page)).waits !== title) fail('Tab or Shift+Tab moved the game on');
  await page.evaluate(() => {
    window.saved = 0;
    URL.createObjectURL = () => { window.saved += 1; return 'data:,'; };
    // The switch off, whatever an earlier test left.
    const calm = document.getElementById('calm');
    if (calm.checked) calm.click();
  });
  // Each key on a control does the control's work, and nothing in the game.
  const cases = [
    ['save-recording', 'Enter', () => window.saved === 1],
    ['save-recording', ' ', () => window.saved === 2],
    ['calm', ' ', () => document.getElementById('calm').checked],
    ['calm', 'Enter', () => !document.getElementById('calm').checked],
    ['keypad-switch', 'Enter', () => document.body.classList.contains('keypad')],
    ['keypad-switch', ' ', () => !document.body.classList.contains('keypad')],
    ['calm', 'F9', () => document.getElementById('calm').checked && localStorage.getItem('voldram.calm') === '1'],
    ['screen', 'F9', () => !document.getElementById('calm').checked && localStorage.getItem('voldram.calm') === '0'],
  ];
  for (const [id, key, done] of cases) {
    await page.focus(`#${id}`);
    await page.keyboard.press(key);
    if (!(await page.evaluate(done))) fail(`${key} on '${id}' did not do its work`);
    if (await focusedId(page) !== id) fail(`${key} on '${id}' moved the focus to '${await focusedId(page)}'`);
  }
  if ((await state(page)).waits !== title) fail('a key on a control moved the game on');
  const label = await page.evaluate(() => document.getElementById('calm').parentElement.textContent);
  if (!label.includes('F9')) fail(`the switch does not name its key: '${label}'`);
  // A click on the screen gives the game the keys again.
  await page.click('#save-recording');
  await page.click('#screen');
  if (await focusedId(page) !== 'screen') fail(`a click on the screen left the focus on '${await focusedId(page)}'`);
  await page.keyboard.press(' ');
  const map = (await settled(page)).waits;
  if (map === title) fail('the screen did not take Space after a click on it');
  // The keypad's keys from the keyboard: Next goes on.
  await page.evaluate(() => document.body.classList.add('keypad'));
  await page.focus('#keypad button[data-key="Shift"]');
  await page.keyboard.press('Enter');
  if ((await settled(page)).waits === map) fail('Enter on the keypad\'s Next did not go on');
  noErrors(errors);
  await page.close();
});

// Enter held on a control: its first press does the control's work, its
// repeats reach nothing, once the control has handed the keyboard on.
async function holdEnter(page, handedOn) {
  await page.keyboard.down('Enter');
  await page.waitForFunction(handedOn, { timeout: 30000 }).catch(() => fail(`Enter on a control: ${handedOn}`));
  for (let i = 0; i < 5; ++i) await page.keyboard.down('Enter');  // repeats, as a held key sends them
  await page.keyboard.up('Enter');
  // A repeat the game took has ended its wait by now: settled waits for the next.
  await settled(page);
}

test('full screen from the keyboard: the keyboard on the screen, a held Enter\'s repeats go nowhere and the next Enter plays; the bar folds into Menu there, reached and worked by keys', async () => {
  const snaps = replaySnapshots(replay, pictures, 'key Enter\nsnap map\n');
  const { page, errors } = await openPage(browser, url,
    { beforeLoad: () => localStorage.setItem('voldram.flashingWarned', '1') });
  const title = (await settled(page)).waits;
  await page.focus('#fullscreen');
  await holdEnter(page, () => document.fullscreenElement === document.documentElement &&
    document.activeElement.id === 'screen');
  if ((await state(page)).waits !== title) fail('the repeats of the Enter that pressed Full screen reached the game');
  const shown = (id) => page.evaluate((i) => {
    const r = document.getElementById(i).getBoundingClientRect();
    return r.width > 0 && r.height > 0 && r.bottom <= innerHeight && r.right <= innerWidth;
  }, id);
  if (!(await shown('menu')) || (await shown('fullscreen'))) fail('in full screen the bar is not folded into Menu');
  // The next Enter plays, once.
  await page.keyboard.press('Enter');
  await settled(page);
  await expectScreen(page, snaps.map, 'the map after Enter in full screen');

  // Shift+Tab from the screen reaches Menu; Enter opens it, and Tab goes
  // through every control of the bar, each shown, and out to the screen,
  // which folds the menu again.
  const bar = await page.evaluate(() => [...document.querySelectorAll('#controls button, #controls input, #controls select')]
    .filter((c) => !c.hidden && !c.closest('[hidden]') && c.tabIndex >= 0).map((c) => c.id));
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  if (await focusedId(page) !== 'menu') fail(`Shift+Tab from the screen in full screen went to '${await focusedId(page)}'`);
  await page.keyboard.press('Enter');
  if (await page.evaluate(() => document.getElementById('menu').getAttribute('aria-expanded')) !== 'true') fail('Enter did not open Menu');
  await expectAccessible(page, 'the menu open in full screen');
  const met = [];
  for (let i = 0; i < 2 * bar.length; ++i) {
    await page.keyboard.press('Tab');
    const id = await focusedId(page);
    if (id === 'screen') break;
    if (!(await shown(id))) fail(`Tab reached '${id}', which does not show in full screen`);
    met.push(id);
  }
  if (JSON.stringify(met) !== JSON.stringify(bar)) fail(`Tab in the open menu met ${JSON.stringify(met)}, not ${JSON.stringify(bar)}`);
  if (await page.evaluate(() => document.getElementById('top').classList.contains('open'))) fail('the menu stayed open with the keyboard back on the screen');
  // A control worked from the keyboard there: the menu folds, the keyboard
  // back on Menu; Leave full screen gives it to the screen.
  const choose = async (id) => {
    await page.focus('#menu');
    await page.keyboard.press('Enter');
    await page.focus(`#${id}`);
    await page.keyboard.press('Enter');
  };
  await choose('keypad-switch');
  const after = await page.evaluate(() => [document.body.classList.contains('keypad'), document.activeElement.id,
    document.getElementById('top').classList.contains('open')]);
  if (JSON.stringify(after) !== '[true,"menu",false]') fail(`Keypad from the menu in full screen: ${JSON.stringify(after)}`);
  await choose('fullscreen');
  await page.waitForFunction(() => !document.fullscreenElement && document.activeElement.id === 'screen', { timeout: 30000 })
    .catch(() => fail('Leave full screen did not leave it with the keyboard on the screen'));
  if (!(await shown('fullscreen')) || (await shown('menu'))) fail('out of full screen the bar is still folded');
  noErrors(errors);
  await page.close();
});

test('Enter held on the flashing warning\'s OK puts it away and reaches the game once at most: its repeats do not leave the title', async () => {
  const snaps = replaySnapshots(replay, pictures, 'key Enter\nsnap map\n');
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(url, { waitUntil: 'load' });
    const title = (await settled(page)).waits;
    // From the screen, as a player would reach it.
    for (let i = 0; i < 5 && (await focusedId(page)) !== 'flashing-ok'; ++i) {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
    }
    if (await focusedId(page) !== 'flashing-ok') fail('Shift+Tab did not reach the warning\'s OK');
    await holdEnter(page, () => document.getElementById('flashing-warning').hidden &&
      document.activeElement.id === 'screen');
    if ((await state(page)).waits !== title) fail('the repeats of the Enter held on OK reached the game');
    await page.keyboard.press('Enter');
    await settled(page);
    await expectScreen(page, snaps.map, 'the map after the next Enter');
  } finally {
    await context.close();
  }
});

test('axe finds nothing at the title, the map and the battle; the page has its landmarks and the screen is an application with a name', async () => {
  const { page, errors } = await openPage(browser, url);
  await settled(page);
  const parts = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [document.querySelectorAll('main').length, document.querySelector('h1')?.textContent,
      c.getAttribute('role'), c.getAttribute('aria-label')];
  });
  if (parts[0] !== 1 || parts[1] !== 'Voldram' || parts[2] !== 'application' || !/^Voldram/.test(parts[3])) {
    fail(`the page's landmarks and screen: ${JSON.stringify(parts)}`);
  }
  await expectAccessible(page, 'the title');
  await page.keyboard.press(' ');
  await settled(page);
  await expectAccessible(page, 'the map');
  await page.keyboard.press(' ');
  await settled(page);
  await expectAccessible(page, 'the battle');
  noErrors(errors);
  await page.close();
});

test('a file of the site missing: the message says which, the keyboard is on Try again, which tries the same page again', async () => {
  // One of them with a recording's link: Try again is no new game of one's own.
  for (const [missing, fragment] of [['voldram-page.js', ''], ['voldram.js', '#recording=AAAA'], ['voldram.wasm', '']]) {
    const copy = mkdtempSync(join(tmpdir(), 'voldram-site-'));
    try {
      cpSync(site, copy, { recursive: true });
      rmSync(join(copy, missing));
      const host = await serve(copy);
      const page = await browser.newPage();
      await page.goto(host.url + fragment, { waitUntil: 'load' });
      await page.waitForFunction(() => document.getElementById('message').classList.contains('shown'), { timeout: 60000 });
      const [text, focused, button, loading] = await page.evaluate(() => [document.getElementById('message-text').textContent,
        document.activeElement.id, document.getElementById('again').textContent, document.getElementById('loading').hidden]);
      if (!text.includes(`${missing} did not arrive`) || focused !== 'again' || button !== 'Try again' || !loading) {
        fail(`${missing} missing: ${JSON.stringify([text, focused, button, loading])}`);
      }
      await expectAccessible(page, `the message for ${missing} missing`);
      await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
      if (await page.evaluate(() => location.hash) !== fragment) fail(`Try again left ${fragment} for ${await page.evaluate(() => location.href)}`);
      await page.close();
      await host.close();
    } finally {
      rmSync(copy, { recursive: true, force: true });
    }
  }
});

test('the picture pack\'s list not arriving leaves the game to play without a page error', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setRequestInterception(true);
  page.on('request', (r) => (r.url().includes('pack/pictures.txt') ? r.abort() : r.continue()));
  await page.goto(url, { waitUntil: 'load' });
  const s = await settled(page);
  if (!s.shown) fail(`the game did not start: ${JSON.stringify(s)}`);
  noErrors(errors);
  await page.close();
});

// A recording of a game on the page to its first battle screen, its link
// and its count of waits.
async function playedLink() {
  const { page, errors } = await openPage(browser, url);
  await settled(page);
  await pressEach(page, 'Space', 'Space');
  const link = await page.evaluate(() => Module.page.recordingLink());
  const text = await page.evaluate(() => Module.FS.readFile('/voldram.rec', { encoding: 'utf8' }));
  noErrors(errors);
  await page.close();
  return { link, text, screens: (text.match(/^screen /gm) || []).length };
}

test('recording links: a cut or changed one is refused in the player\'s words, the end is said with what comes next, a pasted one plays, one too large is refused and plays from its file, the link by hand without a clipboard', async () => {
  const { link, text, screens } = await playedLink();
  const code = link.slice(link.indexOf('#recording=') + 11);
  const changed = code.slice(0, 20) + (code[20] === 'A' ? 'B' : 'A') + code.slice(21);
  for (const [what, fragment] of [['cut', code.slice(0, code.length - 12)], ['changed', changed],
    ['cut in its check', code.slice(0, -1)]]) {
    const { page, errors } = await openPage(browser, `${url}#recording=${fragment}`);
    const s = await settled(page);
    const shown = await page.evaluate(() => [document.getElementById('loading').hidden, document.activeElement.id]);
    if (s.message !== linkRefused || !shown[0] || shown[1] !== 'again') fail(`a ${what} link: ${JSON.stringify([s, shown])}`);
    if (JSON.stringify(await messageButtons(page)) !== '["Play a new game"]') fail(`a ${what} link offers ${await messageButtons(page)}`);
    noErrors(errors);
    await page.close();
  }

  // Watched to its end: said, and the viewer's controls that no longer apply go.
  const { page, errors } = await openPage(browser, `${link}&turn=${screens}`);
  await viewerAt(page, screens);
  await expectAccessible(page, 'the recording watched');
  await page.waitForFunction(() => document.getElementById('message').classList.contains('shown'), { timeout: 60000 });
  const end = await page.evaluate(() => [document.getElementById('message-text').textContent,
    document.getElementById('viewer-status').textContent, document.getElementById('viewer-pause').hidden,
    document.getElementById('narration').children.length]);
  if (end[0] !== 'The recording has ended.' || !/^The recording has ended at turn \d+ of \d+$/.test(end[1]) || !end[2] || end[3]) {
    fail(`the recording's end: ${JSON.stringify(end)}`);
  }
  if (JSON.stringify(await messageButtons(page)) !== '["Watch again","Play a new game"]') fail(`the end offers ${await messageButtons(page)}`);
  await expectAccessible(page, 'the recording\'s end');
  await Promise.all([page.waitForNavigation(), page.click('#watch-again')]);
  await viewerAt(page, 1);
  if (await page.evaluate(() => location.hash.includes('turn='))) fail('Watch again did not start at the first turn');
  // Play a new game: the player's own, not the recording.
  await page.evaluate(() => window.voldramEnd.show('watched', ''));
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  await settled(page);
  const own = await page.evaluate(() => [location.hash, document.getElementById('viewer').hidden]);
  if (own[0] !== '' || !own[1]) fail(`Play a new game after a recording: ${JSON.stringify(own)}`);

  // A link put into the address of the tab plays.
  await Promise.all([page.waitForNavigation(), page.evaluate((l) => { location.href = l; }, link)]);
  await viewerAt(page, 1);
  // The speed from the keyboard: Enter steps it.
  await page.focus('#viewer-speed');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module.page.viewerStatus.includes(', 2x'))
    .catch(() => fail('Enter on the speed did not make it 2x'));
  // Back: the game again.
  await page.goBack();
  await page.waitForFunction(() => window.Module && Module.page.shown && !location.hash, { timeout: 60000 });
  if (!(await page.evaluate(() => document.getElementById('viewer').hidden))) fail('Back from the link left the viewer');

  // A file too large for a link: its size and the limit said, and played from the file.
  const dir = mkdtempSync(join(tmpdir(), 'voldram-rec-'));
  try {
    let seed = 7;
    const noise = () => {
      let line = '#';
      for (let i = 0; i < 70; ++i) {
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF;
        line += String.fromCharCode(33 + (seed >> 16) % 90);
      }
      return line;
    };
    const lines = [];
    for (let size = 0; size < 3e6; size += 72) lines.push(noise());
    const big = join(dir, 'big.rec');
    writeFileSync(big, lines.join('\n') + '\n' + text);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#watch-recording')]);
    await Promise.all([page.waitForNavigation({ timeout: 60000 }), chooser.accept([big])]);
    await viewerAt(page, 1);
    const said = await page.evaluate(() => [location.href, document.getElementById('status').textContent]);
    if (said[0].length > 1000 || !/too large for a link: its link would be [\d,]+ characters, and a link holds at most 32,000\. It plays here from the file\./.test(said[1])) {
      fail(`a file too large for a link: ${JSON.stringify([said[0].slice(0, 200), said[1]])}`);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  noErrors(errors);
  await page.close();

  // Copy link without the browser's clipboard.
  const own2 = await openPage(browser, url);
  await settled(own2.page);
  await own2.page.evaluate(() => Object.defineProperty(navigator, 'clipboard', { configurable: true, value: undefined }));
  await own2.page.click('#copy-link');
  await own2.page.waitForFunction(() => !document.getElementById('link-box').hidden);
  const box = await own2.page.evaluate(() => {
    const f = document.getElementById('link-text');
    return [f.value, document.activeElement === f, f.selectionStart === 0 && f.selectionEnd === f.value.length];
  });
  if (!box[0].startsWith(`${url}#recording=`) || !box[1] || !box[2]) fail(`the link by hand: ${JSON.stringify(box)}`);
  noErrors(own2.errors);
  await own2.page.close();
});

test('a recording file that cannot be played says what is wrong and what to do, with no raw bytes: a picture at once, a text that is none, one cut short, one of a newer Voldram, a damaged line', async () => {
  const { text } = await playedLink();
  const notRecording = 'This file is not a Voldram recording. Choose a file that Save recording (or voldram --record) wrote.';
  const cutShort = 'This recording is cut short: the file stops partway through. Copy or download the whole file again.';
  const unseen = /[\u0000-\u0008\u000B-\u001F\u007F-\u009F\u202E\uFFFD]/;
  const dir = mkdtempSync(join(tmpdir(), 'voldram-rec-'));
  const { page, errors } = await openPage(browser, url);
  const choose = async (name, bytes) => {
    const file = join(dir, name);
    writeFileSync(file, bytes);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#watch-recording')]);
    return chooser.accept([file]);
  };
  try {
    // A picture: refused at once, in the bar, and the game goes on.
    const title = (await settled(page)).waits;
    await choose('title.png', Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex'));
    await page.waitForFunction((t) => document.getElementById('status').textContent === t, { timeout: 30000 }, notRecording)
      .catch(() => fail('a picture chosen to watch was not refused in the bar'));
    const bar = await page.evaluate(() => [document.getElementById('status').textContent, location.hash]);
    const s = await state(page);
    if (bar[0] !== notRecording || bar[1] !== '' || s.ended || s.waits !== title) {
      fail(`a picture chosen to watch: ${JSON.stringify([bar, s])}`);
    }
    // Text files: the page opens them as it does a recording, and ends on
    // the message that says what is wrong.
    const lines = text.split('\n');
    const keyLine = lines.indexOf('key Space') + 1;
    const cut = text.slice(0, text.lastIndexOf('\nscreen ') + 12);
    const cases = [
      ['a shopping list', 'eggs\nmilk\n', notRecording, ''],
      ['an empty file', '', notRecording, ''],
      ['a recording cut short in a line', cut, cutShort, ''],
      ['a recording cut after its heading', `${lines.slice(0, 3).join('\n')}\n`, cutShort, ''],
      ['a recording of a newer format', text.replace(/^format 2 /m, 'format 9 '),
        /^This recording was made by a newer version of Voldram \(Voldram [^)]+\), which this page cannot play\. Watch it with that version or a newer one\.$/, ''],
      ['a recording with a damaged line', text.replace('\nkey Space\n', '\nkey Spa\u202Ece\n'),
        `This recording is damaged at line ${keyLine}, so it cannot be played. Copy or download the whole file again.`,
        `line ${keyLine}: "key Spa<U+202E>ce": unknown key name "Spa<U+202E>ce"`],
    ];
    for (const [what, content, message, detail] of cases) {
      // The page before ended too: the end looked for is the next page's.
      await page.evaluate(() => { window.before = true; });
      await choose('chosen.rec', content);
      await page.waitForFunction(() => !window.before && window.Module && Module.page && Module.page.ended,
        { timeout: 120000 }).catch(() => fail(`${what}: no end`));
      const end = await state(page);
      const said = message instanceof RegExp ? message.test(end.message) : end.message === message;
      if (!end.ended || !said || end.detail !== detail || unseen.test(end.message + end.detail)) {
        fail(`${what}: ${JSON.stringify([end.message, end.detail])}`);
      }
      if (JSON.stringify(await messageButtons(page)) !== '["Play a new game"]') fail(`${what} offers ${await messageButtons(page)}`);
    }
    await expectAccessible(page, 'the message of a damaged recording');
    // A link made of a picture's bytes (as the page before this check made
    // them) is no recording either, and its bytes are not shown.
    const packed = await page.evaluate((t) => Module.page.packRecording(t), '\uFFFDPNG\r\n\u001a\n\u0000\u0000\u0000\rIHDR');
    const linked = await openPage(browser, `${url}#recording=${packed}`);
    const end = await settled(linked.page);
    if (end.message !== notRecording || end.detail !== '') fail(`a picture's link: ${JSON.stringify([end.message, end.detail])}`);
    noErrors(linked.errors);
    await linked.page.close();
    noErrors(errors);
  } finally {
    await page.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a gamepad reaches the page\'s controls: the warning\'s OK, the viewer\'s Pause, Play again at the end', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(url, { waitUntil: 'load' });
    const title = (await settled(page)).waits;
    await stubPad(page);
    const click = async (index) => {
      await padButton(page, index, true);
      await padButton(page, index, false);
    };
    // RB until the control is chosen, then A.
    const reach = async (id) => {
      for (let i = 0; i < 40 && (await focusedId(page)) !== id; ++i) await click(pad.rb);
      if (await focusedId(page) !== id) fail(`RB never reached '${id}'`);
      await click(pad.a);
    };
    await reach('flashing-ok');
    if (!(await page.evaluate(() => document.getElementById('flashing-warning').hidden))) fail('A did not press OK');
    if ((await state(page)).waits !== title) fail('the pad moved the game on while on the page\'s controls');
    // Back on the screen, where OK leaves the keyboard, the pad plays.
    await click(pad.a);
    await settled(page);
    if ((await state(page)).waits === title) fail('the pad did not play once on the screen');
    await breakOff(page);
    await Promise.all([page.waitForNavigation(), page.evaluate(() => { window.testPads[0].buttons[0].pressed = true; })]);
    if ((await settled(page)).ended) fail('A at the end did not start a new game');
    await page.close();
  } finally {
    await context.close();
  }
  const { link, screens } = await playedLink();
  const { page, errors } = await openPage(browser, `${link}&turn=${screens - 1}&paused`);
  await viewerAt(page, screens - 1);
  await stubPad(page);
  for (let i = 0; i < 40 && (await focusedId(page)) !== 'viewer-pause'; ++i) {
    await padButton(page, pad.rb, true);
    await padButton(page, pad.rb, false);
  }
  await padButton(page, pad.a, true);
  await padButton(page, pad.a, false);
  await page.waitForFunction(() => !(Module.page.viewerStatus || '').endsWith('paused'))
    .catch(() => fail('A on Go on did not go on with the recording'));
  noErrors(errors);
  await page.close();
});

// VOLDRAM_PAGE_TESTS=REGEX runs only the tests whose names match.
await runTests(tests, 'page tests', async () => {
  await browser.close();
  await server.close();
});
