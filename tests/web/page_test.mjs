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
  const packed = await page.evaluate(async (text) => {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    return btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }, campaign);
  const link = `${url}#recording=${packed}`;
  console.log(`    (a whole campaign, ${campaign.length} bytes of recording: a link of ${link.length} characters)`);
  if (link.length > 8192) fail(`the campaign's link is ${link.length} characters`);
  const screens = (campaign.match(/^screen /gm) || []).length;
  const last = replaySnapshots(replay, pictures, atWaits(campaign, [screens], false))[`wait${screens}`];
  noErrors(errors);
  await page.close();
  // At full speed to the ending's last wait, held there; then on to the end.
  const watched = await openPage(browser, `${link}&turn=${screens}&paused`);
  await viewerAt(watched.page, screens);
  await expectScreen(watched.page, last, 'the ending of the window\'s recording on the page');
  await watched.page.keyboard.press(' ');
  await expectEnded(watched.page);
  noErrors(watched.errors);
  await watched.page.close();

  for (const [fragment, said] of [
    ['AAAA-not-a-recording', 'The recording cannot be played: '],
    [packed.slice(0, 40), 'The recording cannot be played: '],
  ]) {
    const damaged = await openPage(browser, `${url}#recording=${fragment}`);
    const s = await settled(damaged.page);
    if (!s.ended || !s.message.startsWith(said)) fail(`a damaged link: ${JSON.stringify(s)}`);
    noErrors(damaged.errors);
    await damaged.page.close();
  }
  const other = campaign.replace(/^file [0-9a-f]{16} intro1\.gif$/m, 'file 0123456789abcdef intro1.gif');
  const otherPage = await openPage(browser, url);
  const otherLink = await otherPage.page.evaluate(async (text) => {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    return btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }, other);
  await otherPage.page.close();
  const otherWatched = await openPage(browser, `${url}#recording=${otherLink}`);
  const s = await settled(otherWatched.page);
  if (!s.ended || !s.message.includes('"intro1.gif" is not the recording\'s picture')) {
    fail(`other pictures: ${JSON.stringify(s)}`);
  }
  noErrors(otherWatched.errors);
  await otherWatched.page.close();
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
