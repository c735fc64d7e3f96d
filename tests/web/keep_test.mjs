// The kept games on the page, in headless Chromium, as a returning player
// meets them: a game played into stage 2 whose renderer crashes (DevTools'
// Page.crash) goes on in a browser started again on the same profile, at
// the very screen it showed, and finished, replays headless to the same end;
// a recording watched is taken over with F5, in its course and at its end; a
// stage-4 game outlives a stray key, reloads and 25 visits that see only the
// title; one that does not replay is set aside, one of another picture pack
// is left as it is; two tabs; a storage of 2,000 bytes.
//   node keep_test.mjs SITE VOLDRAM_REPLAY [PACK]
// VOLDRAM_PAGE_TESTS=REGEX runs only the tests whose names match.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import {
  canvasPixels, firstDifference, launch, openPage, replaySnapshots, runTests, serve, settled,
  state,
} from './harness.mjs';

const [site, replay, pack] = process.argv.slice(2).map((p) => resolve(p));
const pictures = join(site, 'pictures');
const fail = (what) => { throw new Error(what); };
const scratch = mkdtempSync(join(tmpdir(), 'voldram-kept-'));
const server = await serve(site);

// Each key once the game has settled after the one before; a command's
// Enter waits for the game's answer.
async function keys(page, ...pressed) {
  for (const key of pressed) {
    const waits = (await state(page)).waits;
    await page.keyboard.press(key);
    await page.waitForFunction((n) => Module.page.waits > n, {}, waits);
    await settled(page);
  }
}
async function commands(page, ...typed) {
  for (const c of typed) await keys(page, String(c), 'Enter');
}
const recording = (page) => page.evaluate(() => Module.FS.readFile('/voldram.rec', { encoding: 'utf8' }));
// The page's store holds the game as far as the game has written it.
const kept = (page) => page.waitForFunction(
  () => Module.page.kept === Module.FS.readFile('/voldram.rec', { encoding: 'utf8' }).length,
  { timeout: 60000 });
function replayed(text) {
  const file = join(scratch, 'game.rec');
  writeFileSync(file, text);
  try {
    execFileSync(replay, ['--script', file], { cwd: pictures, stdio: ['ignore', 'ignore', 'pipe'] });
    return 0;
  } catch (e) {
    if (e.status !== 3) console.log(String(e.stderr));
    return e.status;
  }
}

const bar = (page) => page.$eval('#status', (s) => s.textContent);
const listedGames = (page) => page.$eval('#kept-games', (s) => [...s.options].map((o) => o.textContent));
// The page's store as the page sees it, and a game put into it as the page
// would have kept it.
const storedGames = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const asked = indexedDB.open('voldram-kept', 1);
  asked.onsuccess = () => {
    const all = asked.result.transaction('games').objectStore('games').getAll();
    all.onsuccess = () => resolve(all.result);
    all.onerror = () => reject(all.error);
  };
  asked.onerror = () => reject(asked.error);
}));
const plant = (page, game) => page.evaluate((g) => new Promise((resolve, reject) => {
  const asked = indexedDB.open('voldram-kept', 1);
  asked.onupgradeneeded = () => asked.result.createObjectStore('games', { keyPath: 'id' });
  asked.onsuccess = () => {
    const t = asked.result.transaction('games', 'readwrite');
    t.objectStore('games').put(g);
    t.oncomplete = resolve;
    t.onabort = () => reject(t.error);
  };
  asked.onerror = () => reject(asked.error);
}), game);

// The window's whole campaign cut at the first command line of stage 4, as a
// kept file ends while the game waits there.
const campaign = readFileSync(new URL('../fuzz/corpus/script/whole_campaign', import.meta.url), 'utf8');
const stage4 = campaign.split('\n').slice(0, 219).join('\n') + '\n';
if (!stage4.endsWith('file 1bd90dcccea0b849 endbatt.gif\nscreen 2b1e44d139e02ac3\n')) fail('the campaign changed: cut it anew');
const stage4Game = () => ({ id: '2026-12-21T08:18:16.000Z-stage4', text: stage4, at: Date.now() - 60000, pack: '' });
// The runner's screen at that wait.
const stage4Screen = () => replaySnapshots(replay, pictures, stage4 + 'snap last\n').last;

// Continue offers the game of `stage`, and the bar says so at the title.
async function offers(page, stage) {
  await page.waitForSelector('#continue-game:not([hidden])', { timeout: 60000 });
  const label = await page.$eval('#continue-game', (b) => b.textContent);
  if (!new RegExp(`^Continue: stage ${stage}, (\\d+ \\w{3} )?\\d\\d:\\d\\d$`).test(label)) fail(`Continue says '${label}'`);
  const line = `A game is kept: stage ${stage}. Press F5 or Continue to go on.`;
  await page.waitForFunction((l) => document.getElementById('status').textContent === l, { timeout: 30000 }, line)
    .catch(async () => fail(`the bar says '${await bar(page)}'`));
}
// F5 at the title: the page again, going on with the game offered.
async function goOnWithF5(page) {
  await Promise.all([page.waitForNavigation(), page.keyboard.press('F5')]);
  await page.waitForFunction(() => Module.page && Module.page.running, { timeout: 60000 });
  return settled(page);
}

const tests = [];
const test = (name, body) => tests.push({ name, body });

test('a game into stage 2 whose renderer crashed goes on in a browser started again, at the same screen, and replays to its end; F5 takes a recording watched over', async () => {
  const profile = mkdtempSync(join(tmpdir(), 'voldram-kept-profile-'));
  let browser = null;
  try {
    browser = await launch({ profile });
    let { page, errors } = await openPage(browser, server.url);
    await settled(page);
    await keys(page, 'Space', 'Space');
    await commands(page, 5, 3, 3);
    await keys(page, 'Space', 'Space', 'Space');
    await commands(page, 5);
    if (!(await recording(page)).includes(' battle2.gif')) fail('stage 2 was not reached');
    await kept(page);
    const before = await canvasPixels(page);
    const killedAt = await recording(page);
    const session = await page.target().createCDPSession();
    // The crash answers nothing: its page says it has crashed.
    const crashed = new Promise((done) => page.once('error', done));
    session.send('Page.crash').catch(() => {});
    await crashed;
    // The browser goes the way of its renderer, at once (a close would wait
    // on the crashed page).
    const killed = browser.process();
    const gone = new Promise((done) => (killed.exitCode !== null ? done() : killed.once('exit', done)));
    killed.kill('SIGKILL');
    await gone;
    await browser.disconnect().catch(() => {});
    if (errors.some((e) => !/crash|Target closed|Session closed/i.test(e))) fail(`errors: ${errors}`);

    // A browser on the same profile offers the game; F5 goes on at the same screen.
    browser = await launch({ profile });
    ({ page, errors } = await openPage(browser, server.url));
    await settled(page);
    await offers(page, 2);
    // Named by when it began, as the narration names it going on.
    const began = killedAt.split('\n')[0].match(/ (\d\d:\d\d):\d\d/)[1];
    const label = await page.$eval('#continue-game', (b) => b.textContent);
    if (label !== `Continue: stage 2, ${began}`) fail(`Continue says '${label}'`);
    const listed = await listedGames(page);
    if (!listed.some((l) => l.endsWith('stage 2, not ended'))) fail(`the kept games listed: ${listed}`);
    const s = await goOnWithF5(page);
    if (s.ended) fail(`the continued game ended: ${JSON.stringify(s)}`);
    const difference = firstDifference(await canvasPixels(page), before);
    if (difference) fail(`the screen after continuing differs at ${difference}`);
    // The live region says where the game goes on, then that screen as the
    // runner says it, and nothing of the game before.
    const screen = replaySnapshots(replay, pictures, `${killedAt}snap last\n`).words.last;
    const expected = [`Going on with the game of ${began}, stage 2.`, ...screen];
    await page.waitForFunction((n) => document.getElementById('narration').children.length >= n,
      { timeout: 60000 }, expected.length);
    const said = await page.evaluate(() =>
      [...document.getElementById('narration').children].map((p) => p.textContent));
    if (JSON.stringify(said) !== JSON.stringify(expected)) {
      fail(`the live region going on:\n  ${said.join('\n  ')}\nnot:\n  ${expected.join('\n  ')}`);
    }
    if (await bar(page)) fail(`going on, the bar says '${await bar(page)}'`);
    await commands(page, 3);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await settled(page);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => Module.page.ended, { timeout: 60000 });
    const whole = await recording(page);
    if (!whole.includes('\n# exit 0\n')) fail('the continued game did not end with its break');
    if (replayed(whole) !== 0) fail('the continued game does not replay to its end');

    // F5 in a recording watched plays on from the turn on show.
    const link = await page.evaluate(() => Module.page.recordingLink());
    await page.goto('about:blank');
    await page.goto(link + '&turn=3&paused', { waitUntil: 'load' });
    await page.waitForFunction(() => /^turn 3 of .*paused$/.test(Module.page.viewerStatus || ''),
      { timeout: 60000 });
    await page.keyboard.press('F5');
    await page.waitForFunction(() => Module.page.takenOver, { timeout: 60000 });
    await settled(page);
    await keys(page, 'Space');
    await kept(page);
    // The taken-over game plays headless as far as it went: its start is the
    // watched recording's own.
    const taken = await recording(page);
    const status = replayed(taken);
    if (status !== 3) fail(`the taken-over game does not replay (status ${status}):\n${taken.slice(-700)}`);
    if (errors.length) fail(`the page reported errors:\n  ${errors.join('\n  ')}`);
  } finally {
    await browser?.close().catch(() => {});
    rmSync(profile, { recursive: true, force: true });
  }
});

test('a stage-4 kept game stays the offer through stray keys at the title, reloads and 25 visits that see only the title; F5 then goes on at stage 4', async () => {
  const browser = await launch();
  try {
    const { page, errors } = await openPage(browser, server.url);
    // A stray key starts the game: leaving it asks first, and is let go.
    page.on('dialog', (d) => d.accept());
    await settled(page);
    await plant(page, stage4Game());
    for (let visit = 0; visit < 26; ++visit) {
      if (visit % 3 === 0) await page.reload({ waitUntil: 'load' });
      else await page.goto(server.url, { waitUntil: 'load' });
      await settled(page);
      await offers(page, 4);
      if (visit % 2 === 0) await keys(page, 'Space');
    }
    const listed = await listedGames(page);
    if (listed.length !== 1 || !/stage 4, not ended$/.test(listed[0])) fail(`the kept games listed: ${listed}`);
    // The visits' games, none with a command line, are gone as their tabs went.
    const stored = await storedGames(page);
    if (!stored.some((g) => g.text === stage4) || stored.length > 3) {
      fail(`${stored.length} games stored: ${stored.map((g) => `${g.id} ${g.text.length}`)}`);
    }
    await page.reload({ waitUntil: 'load' });
    await settled(page);
    await offers(page, 4);
    const s = await goOnWithF5(page);
    if (s.ended) fail(`the stage-4 game ended going on: ${JSON.stringify(s)}`);
    const difference = firstDifference(await canvasPixels(page), stage4Screen());
    if (difference) fail(`going on at stage 4, the screen differs from the runner's at ${difference}`);
    if (!(await recording(page)).startsWith(stage4)) fail('the game going on is not the stage-4 game');
    // It plays on: a command and its answer.
    await commands(page, 3);
    await kept(page);
    if (errors.length) fail(`the page reported errors:\n  ${errors.join('\n  ')}`);
  } finally {
    await browser.close();
  }
});

test('the list beside Save recording goes on with any unended game chosen, Continue naming it; an ended one chosen leaves the offer', async () => {
  const browser = await launch();
  try {
    const { page, errors } = await openPage(browser, server.url);
    await settled(page);
    const stage2 = campaign.split('\n').slice(0, 78).join('\n') + '\n';
    if (!stage2.endsWith('battle2.gif\nscreen 5815fa3db1af3f43\n')) fail('the campaign changed: cut it anew');
    const older = { id: '2026-12-20T10:00:00.000Z-stage2', text: stage2, at: Date.now() - 120000, pack: '' };
    const won = { id: '2026-12-19T10:00:00.000Z-won', text: campaign, at: Date.now() - 180000, pack: '' };
    for (const game of [stage4Game(), older, won]) await plant(page, game);
    await page.reload({ waitUntil: 'load' });
    await settled(page);
    await offers(page, 4);
    const listed = await listedGames(page);
    if (listed.length !== 3 || !/stage 4, not ended$/.test(listed[0]) || !/stage 2, not ended$/.test(listed[1]) ||
        !/stage 4, victory$/.test(listed[2])) fail(`the kept games listed: ${listed}`);
    await page.select('#kept-games', won.id);
    await offers(page, 4);
    await page.select('#kept-games', older.id);
    await offers(page, 2);
    await Promise.all([page.waitForNavigation(), page.click('#continue-game')]);
    await page.waitForFunction(() => Module.page && Module.page.running, { timeout: 60000 });
    const s = await settled(page);
    if (s.ended || !(await recording(page)).startsWith(stage2)) fail(`the game chosen did not go on: ${JSON.stringify(s)}`);
    const difference = firstDifference(await canvasPixels(page), replaySnapshots(replay, pictures, stage2 + 'snap last\n').last);
    if (difference) fail(`going on at stage 2, the screen differs from the runner's at ${difference}`);
    if (errors.length) fail(`the page reported errors:\n  ${errors.join('\n  ')}`);
  } finally {
    await browser.close();
  }
});

test('pruning keeps the newest 20 games that reached a command line, whatever the number of empty ones, and every game set aside', async () => {
  const browser = await launch();
  try {
    const { page, errors } = await openPage(browser, server.url);
    await settled(page);
    const title = campaign.split('\n').slice(0, 6).join('\n') + '\n';
    const minute = 60000;
    const games = [];
    for (let i = 0; i < 23; ++i) games.push({ id: `2026-12-01T10:${String(i).padStart(2, '0')}:00.000Z-g`, text: stage4, at: Date.now() - (i + 2) * minute, pack: '' });
    for (let i = 0; i < 6; ++i) games.push({ id: `2026-12-02T10:0${i}:00.000Z-empty`, text: title, at: Date.now() - minute, pack: '' });
    games.push({ id: '2026-11-01T10:00:00.000Z-g-set-aside', text: stage4, at: Date.now() - 99 * minute, pack: '', setAside: true });
    for (const game of games) await plant(page, game);
    await page.reload({ waitUntil: 'load' });
    await settled(page);
    await kept(page);
    await page.waitForFunction(async () => (await new Promise((resolve) => {
      indexedDB.open('voldram-kept', 1).onsuccess = (e) => {
        e.target.result.transaction('games').objectStore('games').count().onsuccess = (c) => resolve(c.target.result);
      };
    })) === 22, { timeout: 30000, polling: 100 }).catch(() => {});
    const stored = (await storedGames(page)).map((g) => g.id).sort();
    const own = await page.evaluate(() => Module.FS.readFile('/voldram.rec', { encoding: 'utf8' }));
    const expected = games.slice(0, 20).map((g) => g.id).concat([games[29].id]).sort();
    const others = stored.filter((i) => !expected.includes(i));
    if (!expected.every((i) => stored.includes(i)) || others.length !== 1 || own.includes(' battle')) {
      fail(`stored after pruning: ${JSON.stringify(stored)}`);
    }
    if (errors.length) fail(`the page reported errors:\n  ${errors.join('\n  ')}`);
  } finally {
    await browser.close();
  }
});

// The page again, and again once the game asked for has sent it on to a new game.
async function newGameAfter(page, action) {
  await Promise.all([page.waitForNavigation(), action()]);
  const deadline = Date.now() + 60000;
  for (;;) {
    try {
      if (await page.evaluate(() => !location.hash.startsWith('#continue') && window.Module && Module.page.running)) break;
    } catch { /* between two pages */ }
    if (Date.now() > deadline) fail(`no new game: ${page.url()}`);
    await new Promise((r) => setTimeout(r, 100));
  }
  return settled(page);
}

test('a kept game that does not replay is set aside, said until the next screen, and offered no more', async () => {
  const browser = await launch();
  try {
    const { page, errors } = await openPage(browser, server.url);
    await settled(page);
    const damaged = { ...stage4Game(), text: stage4.replace('screen 2b1e44d139e02ac3', 'screen 0123456789abcdef') };
    await plant(page, damaged);
    await page.reload({ waitUntil: 'load' });
    await settled(page);
    await offers(page, 4);
    const s = await newGameAfter(page, () => page.keyboard.press('F5'));
    if (s.ended) fail(`the new game ended: ${JSON.stringify(s)}`);
    const line = await bar(page);
    if (!/^The kept game cannot go on \(.+\): it is set aside in the list of kept games, where Save kept game saves it, and a new game begins\.$/.test(line)) {
      fail(`after the damaged game the bar says '${line}'`);
    }
    const listed = await listedGames(page);
    if (listed.length !== 1 || !listed[0].endsWith('stage 4, not ended (set aside)')) fail(`the kept games listed: ${listed}`);
    if (!(await page.$eval('#continue-game', (b) => b.hidden))) fail('the game set aside is offered');
    const stored = (await storedGames(page)).filter((g) => g.setAside);
    if (stored.length !== 1 || stored[0].text !== damaged.text) fail(`set aside: ${JSON.stringify(stored.map((g) => g.id))}`);
    await keys(page, 'Space');
    if (await bar(page)) fail(`at the next screen the bar still says '${await bar(page)}'`);
    if (errors.length) fail(`the page reported errors:\n  ${errors.join('\n  ')}`);
  } finally {
    await browser.close();
  }
});

if (pack) {
  test('a game played with the site\'s picture pack keeps its name: without the pack it is named at the title and left as it is, with the pack again it goes on', async () => {
    const copy = mkdtempSync(join(tmpdir(), 'voldram-pack-site-'));
    cpSync(site, copy, { recursive: true });
    const withPack = () => {
      cpSync(join(pack, 'battle1.gif'), join(copy, 'pack', 'battle1.gif'));
      writeFileSync(join(copy, 'pack', 'pictures.txt'), '# pack night\nbattle1.gif\n');
    };
    withPack();
    const served = await serve(copy);
    const browser = await launch();
    try {
      const { page, errors } = await openPage(browser, 'about:blank');
      // The site changes under the same address: its worker keeps no copy.
      await page.setBypassServiceWorker(true);
      page.on('dialog', (d) => d.accept());
      await page.goto(served.url, { waitUntil: 'load' });
      await settled(page);
      await keys(page, 'Space', 'Space');
      await commands(page, 5);
      await kept(page);
      const before = await canvasPixels(page);
      const game = (await storedGames(page)).find((g) => g.pack === 'night' && g.text.includes(' battle1.gif'));
      if (!game) fail('the game kept does not name its pack');

      writeFileSync(join(copy, 'pack', 'pictures.txt'), '# no pack now\n');
      await page.goto('about:blank');
      await page.goto(served.url, { waitUntil: 'load' });
      await settled(page);
      const named = 'A game is kept: stage 1, played with the picture pack night, which this site does not have now: ' +
        'it stays kept, and goes on where the site has those pictures again.';
      await page.waitForFunction((l) => document.getElementById('status').textContent === l, { timeout: 30000 }, named)
        .catch(async () => fail(`without its pack the bar says '${await bar(page)}'`));
      if (!(await page.$eval('#continue-game', (b) => b.hidden))) fail('the game of the pack is offered without it');
      const listed = await listedGames(page);
      if (!listed.some((l) => l.endsWith('picture pack night (needs the picture pack night, which this site does not have)'))) {
        fail(`without its pack the games listed: ${listed}`);
      }
      // Its address: a new game, the kept one left as it is.
      await page.goto('about:blank');
      await newGameAfter(page, () => page.goto(`${served.url}#continue=${encodeURIComponent(game.id)}`));
      const line = await bar(page);
      if (!/^The game of .* was played with the picture pack night, which this site does not have: it stays kept as it is/.test(line)) {
        fail(`its address without its pack: the bar says '${line}'`);
      }
      const still = (await storedGames(page)).find((g) => g.id === game.id);
      if (!still || still.text !== game.text || still.setAside) fail('the game of the pack was not left as it was');

      withPack();
      await page.goto('about:blank');
      await page.goto(served.url, { waitUntil: 'load' });
      await settled(page);
      await offers(page, 1);
      const s = await goOnWithF5(page);
      if (s.ended) fail(`the game of the pack ended going on: ${JSON.stringify(s)}`);
      const difference = firstDifference(await canvasPixels(page), before);
      if (difference) fail(`going on with its pack, the screen differs at ${difference}`);
      if (errors.length) fail(`the page reported errors:\n  ${errors.join('\n  ')}`);
    } finally {
      await browser.close();
      await served.close();
      rmSync(copy, { recursive: true, force: true });
    }
  });
}

test('two tabs: a game played in one is offered in no other; its address in a second tab says where it is played, leads there, and goes on once that tab is closed', async () => {
  const browser = await launch();
  try {
    const first = await openPage(browser, server.url);
    await settled(first.page);
    await plant(first.page, stage4Game());
    await first.page.reload({ waitUntil: 'load' });
    await settled(first.page);
    await offers(first.page, 4);
    await goOnWithF5(first.page);
    const address = first.page.url();

    const second = await openPage(browser, server.url);
    await settled(second.page);
    await second.page.waitForFunction(() => !document.getElementById('kept-games').hidden, { timeout: 30000 });
    const listed = await listedGames(second.page);
    if (listed.length !== 1 || !listed[0].endsWith('(played in another tab)')) fail(`the second tab lists ${listed}`);
    if (!(await second.page.$eval('#continue-game', (b) => b.hidden))) fail('the second tab offers the game played in the first');
    if (await bar(second.page) !== 'A game is kept: stage 4, being played in another tab.') {
      fail(`the second tab's bar says '${await bar(second.page)}'`);
    }

    // The first tab's address, as a duplicated tab has it.
    await second.page.goto('about:blank');
    await second.page.goto(address, { waitUntil: 'load' });
    await second.page.waitForSelector('#message.shown', { timeout: 60000 });
    const said = await second.page.evaluate(() => [document.getElementById('message-text').textContent,
      [...document.querySelectorAll('#message button')].filter((b) => !b.hidden).map((b) => b.textContent),
      document.activeElement.id, Module.page.running]);
    if (!/^This game is being played in another tab of this browser/.test(said[0]) ||
        JSON.stringify(said[1]) !== '["Go to that tab","New game here"]' || said[2] !== 'go-to-game' || said[3]) {
      fail(`the second tab on the first's game: ${JSON.stringify(said)}`);
    }
    await second.page.keyboard.press('Enter');
    // The first tab is behind the second: it draws no frames, and is named in the tab strip.
    await first.page.waitForFunction(() => document.getElementById('status').textContent ===
      'Another tab asked for this game: it is played here.' && document.title === 'Voldram: your game is here',
    { timeout: 30000, polling: 100 });
    await second.page.waitForFunction(() => /its tab has been told/.test(document.getElementById('message-text').textContent));
    if (first.errors.length) fail(`the first tab reported errors:\n  ${first.errors.join('\n  ')}`);

    // The first tab closed: the game goes on in the second.
    await first.page.close();
    await second.page.waitForFunction(async () => !(await navigator.locks.query()).held
      .some((l) => l.name.endsWith('-stage4')), { timeout: 30000, polling: 100 });
    await Promise.all([second.page.waitForNavigation(), second.page.keyboard.press('Enter')]);
    await second.page.waitForFunction(() => Module.page && Module.page.running, { timeout: 60000 });
    const s = await settled(second.page);
    if (s.ended || !(await recording(second.page)).startsWith(stage4)) fail(`the second tab did not go on: ${JSON.stringify(s)}`);
    if (second.errors.length) fail(`the second tab reported errors:\n  ${second.errors.join('\n  ')}`);
  } finally {
    await browser.close();
  }
});

test('taken over at a recording\'s end, the game is seen, said and plays on; a copied link\'s line goes at the next screen', async () => {
  const browser = await launch();
  try {
    const { page, errors } = await openPage(browser, server.url);
    page.on('dialog', (d) => d.accept());
    await settled(page);
    await keys(page, 'Space');
    // Copied, or left in its field where the headless browser keeps its clipboard.
    await page.click('#copy-link');
    await page.waitForFunction(() => /^(Link copied \(|The browser let the page copy nothing)/
      .test(document.getElementById('status').textContent))
      .catch(async () => fail(`after Copy link the bar says '${await bar(page)}'`));
    await page.focus('#screen');
    await keys(page, 'Space');
    if (await bar(page)) fail(`at the next screen the bar still says '${await bar(page)}'`);
    await commands(page, 5);
    const link = await page.evaluate(() => Module.page.recordingLink());
    const screens = ((await recording(page)).match(/^screen /gm) || []).length;

    await page.goto('about:blank');
    await page.goto(`${link}&turn=${screens}`, { waitUntil: 'load' });
    await page.waitForFunction(() => Module.page.over && document.getElementById('message').classList.contains('shown'),
      { timeout: 60000 });
    await page.keyboard.press('F5');
    await page.waitForFunction(() => Module.page.takenOver, { timeout: 60000 });
    const after = await page.evaluate(() => [document.getElementById('message').classList.contains('shown'),
      Module.page.over, document.activeElement.id]);
    if (after[0] || after[1] || after[2] !== 'screen') fail(`taken over at the end: ${JSON.stringify(after)}`);
    // The whole screen said again, then the game's words as it goes.
    await page.waitForFunction(() => document.getElementById('narration').children.length > 0, { timeout: 30000 })
      .catch(() => fail('taken over at the end, nothing is said'));
    await settled(page);
    const waits = (await state(page)).waits;
    await commands(page, 3);
    const s = await state(page);
    if (s.ended || s.waits <= waits) fail(`the game taken over does not play on: ${JSON.stringify(s)}`);
    await page.waitForFunction(() => document.getElementById('narration').textContent.includes('Enemy'), { timeout: 30000 })
      .catch(async () => fail(`the game taken over is not said: ${await page.$eval('#narration', (n) => n.textContent)}`));
    await kept(page);
    const taken = await recording(page);
    if (replayed(taken) !== 3) fail(`the game taken over at the end does not replay:\n${taken.slice(-700)}`);
    if (errors.length) fail(`the page reported errors:\n  ${errors.join('\n  ')}`);
  } finally {
    await browser.close();
  }
});

test('with 2,000 bytes of storage the game plays on, the bar says it is not kept and why, and the line goes once it is kept again', async () => {
  const browser = await launch();
  try {
    const { page, errors } = await openPage(browser, 'about:blank');
    const session = await page.target().createCDPSession();
    const origin = new URL(server.url).origin;
    await session.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 2000 });
    await page.goto(server.url, { waitUntil: 'load' });
    await settled(page);
    await keys(page, 'Space', 'Space');
    await commands(page, 5, 3);
    const line = 'This game is not being kept: the browser\u2019s storage for this site is full (the browser\u2019s ' +
      'settings free it, under site data). Save recording still keeps it as a file.';
    await page.waitForFunction((l) => document.getElementById('status').textContent === l, { timeout: 30000 }, line)
      .catch(async () => fail(`with 2,000 bytes the bar says '${await bar(page)}'`));
    const s = await state(page);
    if (s.ended) fail(`the game ended: ${JSON.stringify(s)}`);
    await session.send('Storage.overrideQuotaForOrigin', { origin });
    await commands(page, 3);
    await kept(page);
    if (await bar(page)) fail(`kept again, the bar says '${await bar(page)}'`);
    if (errors.length) fail(`the page reported errors:\n  ${errors.join('\n  ')}`);
  } finally {
    await browser.close();
  }
});

await runTests(tests, 'kept-game page tests', async () => {
  await server.close();
  rmSync(scratch, { recursive: true, force: true });
});
