// The kept game on the page, in headless Chromium: a game played into stage
// 2 whose renderer crashes (DevTools' Page.crash) goes on in a browser
// started again on the same profile, at the very screen it showed, and
// finished, replays headless to the same end; a recording watched is taken
// over with F5.
//   node keep_test.mjs SITE VOLDRAM_REPLAY
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { canvasPixels, firstDifference, launch, openPage, replaySnapshots, serve, settled, state } from './harness.mjs';

const [site, replay] = process.argv.slice(2).map((p) => resolve(p));
const pictures = join(site, 'pictures');
const fail = (what) => { throw new Error(what); };
const profile = mkdtempSync(join(tmpdir(), 'voldram-kept-profile-'));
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

let failed = false;
try {
  console.log('kept: a game into stage 2, its renderer crashed');
  let browser = await launch({ profile });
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

  console.log('continue: a browser on the same profile offers the game; F5 goes on at the same screen');
  browser = await launch({ profile });
  ({ page, errors } = await openPage(browser, server.url));
  await settled(page);
  await page.waitForSelector('#continue-game:not([hidden])', { timeout: 60000 });
  const listed = await page.$eval('#kept-games', (s) => [...s.options].map((o) => o.textContent));
  if (!listed.some((l) => l.endsWith('stage 2, not ended'))) fail(`the kept games listed: ${listed}`);
  await Promise.all([page.waitForNavigation(), page.keyboard.press('F5')]);
  await page.waitForFunction(() => Module.page && Module.page.running, { timeout: 60000 });
  const s = await settled(page);
  if (s.ended) fail(`the continued game ended: ${JSON.stringify(s)}`);
  const difference = firstDifference(await canvasPixels(page), before);
  if (difference) fail(`the screen after continuing differs at ${difference}`);
  // The live region says where the game goes on, then that screen as the
  // runner says it, and nothing of the game before.
  const began = killedAt.split('\n')[0].match(/ (\d\d:\d\d):\d\d/)[1];
  const screen = replaySnapshots(replay, pictures, `${killedAt}snap last\n`).words.last;
  const expected = [`Going on with the game of ${began}, stage 2.`, ...screen];
  await page.waitForFunction((n) => document.getElementById('narration').children.length >= n,
    { timeout: 60000 }, expected.length);
  const said = await page.evaluate(() =>
    [...document.getElementById('narration').children].map((p) => p.textContent));
  if (JSON.stringify(said) !== JSON.stringify(expected)) {
    fail(`the live region going on:\n  ${said.join('\n  ')}\nnot:\n  ${expected.join('\n  ')}`);
  }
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

  console.log('take over: F5 in a recording watched plays on from the turn on show');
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
  await browser.close();
  console.log('all kept-game page tests passed');
} catch (e) {
  failed = true;
  console.log(`FAIL ${e.stack || e}`);
} finally {
  await server.close();
  rmSync(profile, { recursive: true, force: true });
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
