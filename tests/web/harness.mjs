// What the page's tests and benchmark share: a static server on 127.0.0.1,
// headless Chromium through puppeteer-core, the game's state on the page, the
// canvas's pixels, and snapshots of the headless runner as RGB pixels.
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, normalize } from 'node:path';
import { gzipSync, inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.gif': 'image/gif',
  '.txt': 'text/plain',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
// What a web host usually sends compressed, when asked to.
const compressed = new Set(['.html', '.js', '.wasm', '.webmanifest']);

// Serves the files of `root` as any static web host does, with no special
// headers; with `gzip`, the page's code compressed for browsers that take
// it, as most hosts do: each file compressed once and kept, so that a
// load does not wait for this one-threaded server to compress it again;
// with `lastModified`, each file's time and no Cache-Control, as a plain
// static server sends, which lets the browser keep a file for a while.
// Resolves to { url, close }.
export function serve(root, { gzip = false, lastModified = false } = {}) {
  const compressedCache = new Map();  // file → { mtimeMs, body }
  const compress = (file, body) => {
    const { mtimeMs } = statSync(file);
    const kept = compressedCache.get(file);
    if (kept && kept.mtimeMs === mtimeMs) return kept.body;
    const made = gzipSync(body);
    compressedCache.set(file, { mtimeMs, body: made });
    return made;
  };
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? path + 'index.html' : path);
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    let body;
    try {
      body = readFileSync(file);
    } catch {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream' };
    if (lastModified) {
      const changed = new Date(Math.floor(statSync(file).mtimeMs / 1000) * 1000);
      const since = Date.parse(req.headers['if-modified-since'] || '');
      // A browser resuming a file it kept cut short asks for the rest, which
      // this server answers whole.
      if (since >= changed.getTime() && !req.headers.range) {
        res.writeHead(304).end();
        return;
      }
      headers['Last-Modified'] = changed.toUTCString();
    }
    if (gzip && compressed.has(extname(file)) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      body = compress(file, body);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); }),
      });
    });
  });
}

// The browser: VOLDRAM_CHROMIUM, else chromium (or Chrome) on PATH.
export function findChromium() {
  if (process.env.VOLDRAM_CHROMIUM) return process.env.VOLDRAM_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
    for (const dir of (process.env.PATH || '').split(delimiter)) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch { /* not here */ }
    }
  }
  return null;
}

// The browser on a profile of its own, removed as it closes; or on
// `profile`, which stays for a browser started again on it.
export async function launch({ profile: given = null } = {}) {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium on PATH (set VOLDRAM_CHROMIUM)');
  const profile = given || mkdtempSync(join(tmpdir(), 'voldram-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--autoplay-policy=no-user-gesture-required',
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, args, headless: true, protocolTimeout: 300000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    if (!given) rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page that records every console error and uncaught exception.
export async function openPage(browser, url, { width = 1024, height = 800, beforeLoad = null } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));
  await page.goto(url, { waitUntil: 'load' });
  return { page, errors };
}

// What axe-core finds on the page as it is now: its violations of any
// impact, each as 'rule: the elements', none when the page is sound.
const axeSource = readFileSync(new URL('./node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
export async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ content: axeSource });
  return page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
    return violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

// The game's state on the page.
export function state(page) {
  return page.evaluate(() => {
    const p = Module.page;
    return {
      waits: p.waits, waitingForKeys: p.waitingForKeys, drawnWait: p.drawnWait,
      frames: p.frames, ended: p.ended, endStatus: p.endStatus, shown: p.shown,
      message: document.getElementById('message').classList.contains('shown')
        ? document.getElementById('message-text').textContent : '',
      detail: document.getElementById('message-detail').hidden
        ? '' : document.getElementById('message-detail').textContent,
      ending: p.ending, reports: p.reports,
    };
  });
}

// Until the game waits for a key with no time limit and the screen of that
// wait has been drawn, or the game has ended.
export async function settled(page, timeout = 120000) {
  await page.waitForFunction(() => {
    const p = Module.page;
    return p && ((p.waitingForKeys && !p.waitLimited && p.drawnWait === p.waits) || p.ended);
  }, { timeout, polling: 20 });
  return state(page);
}

// The game's 320×200 pixels as RGB bytes: as the game's frames leave them
// (`shown` false), or as the page's canvas shows them, each read at its
// middle there.
export async function canvasPixels(page, { shown = false } = {}) {
  const rgb = await page.evaluate((fromCanvas) => {
    const c = fromCanvas ? document.getElementById('screen') : Module.page.screen;
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let y = 0; y < 200; ++y) {
      const row = Math.floor(((y + 0.5) * c.height) / 200);
      for (let x = 0; x < 320; ++x) {
        const i = 4 * (row * c.width + Math.floor(((x + 0.5) * c.width) / 320));
        s += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
      }
    }
    return btoa(s);
  }, shown);
  return Buffer.from(rgb, 'base64');
}

// An 8-bit indexed PNG, as the headless runner writes its snapshots, as RGB
// bytes through its palette.
export function pngPixels(file) {
  const png = readFileSync(file);
  let pos = 8;
  let width = 0;
  let height = 0;
  let palette = null;
  const data = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos);
    const type = png.toString('latin1', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error(`${file}: not 8-bit indexed`);
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const rows = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; ++x) {
      const v = raw[y * (width + 1) + 1 + x];
      const left = x > 0 ? rows[y * width + x - 1] : 0;
      const up = y > 0 ? rows[(y - 1) * width + x] : 0;
      const corner = x > 0 && y > 0 ? rows[(y - 1) * width + x - 1] : 0;
      let p = 0;
      if (filter === 1) p = left;
      else if (filter === 2) p = up;
      else if (filter === 3) p = (left + up) >> 1;
      else if (filter === 4) {
        const e = left + up - corner;
        const [a, b, c] = [Math.abs(e - left), Math.abs(e - up), Math.abs(e - corner)];
        p = a <= b && a <= c ? left : b <= c ? up : corner;
      }
      rows[y * width + x] = (v + p) & 0xFF;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) palette.copy(rgb, 3 * i, 3 * rows[i], 3 * rows[i] + 3);
  return rgb;
}

// Snapshots of the headless runner for a script, run in `pictures`: NAME → RGB,
// NAME's narration, as lines, in `snaps.words[NAME]`, and what the narration
// said since the snap before in `snaps.news[NAME]`.
export function replaySnapshots(replay, pictures, script) {
  const dir = mkdtempSync(join(tmpdir(), 'voldram-snaps-'));
  try {
    execFileSync(replay, ['--snapshots', dir], { cwd: pictures, input: script, stdio: ['pipe', 'ignore', 'pipe'] });
  } catch (e) {
    // A script that ends while the game waits is the usual end here.
    if (e.status !== 3 && e.status !== 0) throw e;
  }
  const names = [...script.matchAll(/^snap (\S+)$/gm)].map((m) => m[1]);
  const snaps = { words: {}, news: {} };
  for (const n of names) {
    snaps[n] = pngPixels(join(dir, `${n}.png`));
    snaps.words[n] = readFileSync(join(dir, `${n}.txt`), 'utf8').split('\n').slice(0, -1);
    snaps.news[n] = readFileSync(join(dir, `${n}.news.txt`), 'utf8').split('\n').slice(0, -1);
  }
  rmSync(dir, { recursive: true, force: true });
  return snaps;
}

// The first pixel where two RGB screens differ, or null.
export function firstDifference(a, b) {
  for (let i = 0; i < 64000; ++i) {
    if (a[3 * i] !== b[3 * i] || a[3 * i + 1] !== b[3 * i + 1] || a[3 * i + 2] !== b[3 * i + 2]) {
      const hex = (s) => s.subarray(3 * i, 3 * i + 3).toString('hex');
      return `pixel (${i % 320}, ${Math.floor(i / 320)}): ${hex(a)}, not ${hex(b)}`;
    }
  }
  return null;
}

// Runs the named tests one after another (VOLDRAM_PAGE_TESTS=REGEX only those
// whose names match), then `cleanUp`, and ends the process with their count.
export async function runTests(tests, what, cleanUp) {
  const only = process.env.VOLDRAM_PAGE_TESTS ? new RegExp(process.env.VOLDRAM_PAGE_TESTS) : null;
  const chosen = tests.filter((t) => !only || only.test(t.name));
  let failed = 0;
  try {
    for (const t of chosen) {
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
    await cleanUp();
  }
  console.log(failed ? `${failed} of ${chosen.length} ${what} failed` : `all ${chosen.length} ${what} passed`);
  process.exit(failed ? 1 : 0);
}
