// The page's benchmark (not a test): the site's bytes, raw and gzipped; in
// headless Chromium with no cache and no offline copy, the time from
// navigation to the first frame on the canvas and to the title fully
// painted, beside the same for the least emscripten page (FLOOR), and over
// throttled links; the page's CPU at a waiting screen.
//   node bench_web.mjs SITE FLOOR
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, openPage, serve, settled } from './harness.mjs';

const site = resolve(process.argv[2]);
const floor = resolve(process.argv[3]);
const runs = Number(process.env.VOLDRAM_BENCH_RUNS || 7);
const throttledRuns = Number(process.env.VOLDRAM_BENCH_THROTTLED_RUNS || 3);
const idleSeconds = Number(process.env.VOLDRAM_BENCH_IDLE_SECONDS || 10);

const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
function bytes(files) {
  let raw = 0;
  let gz = 0;
  for (const f of files) {
    const data = readFileSync(f);
    raw += data.length;
    gz += gzipSync(data, { level: 9 }).length;
  }
  return { raw, gz };
}
const pictureFiles = readdirSync(join(site, 'pictures')).filter((n) => n.endsWith('.gif'))
  .map((n) => join(site, 'pictures', n));
const rows = [
  ['voldram.js', [join(site, 'voldram.js')]],
  ['voldram.wasm', [join(site, 'voldram.wasm')]],
  ['the page\'s own files', ['index.html', 'voldram-page.js', 'service-worker.js',
    'manifest.webmanifest'].map((f) => join(site, f))],
  ['icons', ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png'].map((f) => join(site, f))],
  [`pictures (${pictureFiles.length} GIFs)`, pictureFiles],
];
console.log('bytes                          raw        gzipped');
for (const [name, files] of rows) {
  const b = bytes(files);
  console.log(`${name.padEnd(30)} ${kb(b.raw).padStart(9)}  ${kb(b.gz).padStart(9)}`);
}
const game = bytes([join(site, 'voldram.js'), join(site, 'voldram.wasm')]);
console.log(`.js + .wasm gzipped: ${kb(game.gz)} (goal: at most 120 KB)`);

// CPU seconds used so far by a process and each of its descendants (Linux),
// by process id.
function treeCpuSeconds(root) {
  const parent = new Map();
  const cpu = new Map();
  for (const pid of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(fields[1]));
      cpu.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / 100);
    } catch { /* ended meanwhile */ }
  }
  const tree = new Map();
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        tree.set(pid, seconds);
        break;
      }
    }
  }
  return tree;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;
const spread = (xs) => `median ${ms(median(xs))} (min ${ms(Math.min(...xs))}, max ${ms(Math.max(...xs))})`;
const browser = await launch();
// Compressed as most web hosts serve it; the floor alike.
const server = await serve(site, { gzip: true });
const floorServer = await serve(floor, { gzip: true });
// A page of the browser's own context stays open throughout, so that the
// browser does not end with the last context closed.
await browser.newPage();

// One load in a browser context of its own (no cache, no offline copy),
// over a link of `link` ({ kbps, latency }) when given; `read` gives the
// page's figures once `ready` holds.
async function load(url, ready, read, link = null) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setCacheEnabled(false);
    if (link) {
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: link.latency,
        downloadThroughput: link.kbps * 1024, uploadThroughput: link.kbps * 1024,
      });
    }
    await page.goto(url, { waitUntil: 'load', timeout: 120000 });
    await ready(page);
    return await page.evaluate(read);
  } finally {
    await context.close();
  }
}

const gameFigures = () => {
  const mark = (n) => performance.getEntriesByName(n)[0]?.startTime ?? NaN;
  return [Module.page.firstFrameAt, Module.page.firstWaitDrawnAt,
    performance.getEntriesByType('navigation')[0].responseEnd, mark('voldram-game-loaded')];
};
const loadGame = (link) => load(server.url, (p) => settled(p), gameFigures, link);

try {
  const floorFirst = [];
  const first = [];
  const title = [];
  const pageParts = [];
  // One load of each first, not counted: the servers have then compressed
  // every file once. Then taken in turns, so that the machine's moods fall
  // on both alike.
  for (let i = -1; i < runs; ++i) {
    floorFirst.push(await load(floorServer.url,
      (p) => p.waitForFunction(() => window.floorFrameAt !== undefined, { polling: 5 }),
      () => window.floorFrameAt));
    const t = await loadGame(null);
    if (i < 0) {
      floorFirst.pop();
      continue;
    }
    first.push(t[0]);
    title.push(t[1]);
    pageParts.push(t.slice(2));
  }
  console.log(`the floor (the least emscripten page, one frame): navigation to its frame ${spread(floorFirst)}`);
  console.log(`navigation to the game's first frame: ${spread(first)}`);
  console.log(`navigation to the title fully painted: ${spread(title)}`);
  const part = (i) => median(pageParts.map((p) => p[i])).toFixed(1);
  console.log(`  of which (medians): the page itself ${part(0)} ms, the game loaded ${part(1)} ms`);
  console.log(`the game's first frame / the floor: ${(median(first) / median(floorFirst)).toFixed(2)}×, ` +
    `the title painted / the floor: ${(median(title) / median(floorFirst)).toFixed(2)}× (goal: at most 1.5×)`);

  for (const link of [{ kbps: 200, latency: 150 }, { kbps: 50, latency: 150 }]) {
    const firsts = [];
    const titles = [];
    for (let i = 0; i < throttledRuns; ++i) {
      const t = await loadGame(link);
      firsts.push(t[0]);
      titles.push(t[1]);
    }
    console.log(`over ${link.kbps} KB/s with ${link.latency} ms latency: the first frame ${spread(firsts)}, ` +
      `the title painted ${spread(titles)}${link.kbps === 200 ? ' (goal: within 1 s)' : ''}`);
  }

  const { page } = await openPage(browser, server.url);
  await settled(page);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    return m.TaskDuration;
  };
  const chromium = browser.process().pid;
  const before = await busy();
  const treeBefore = treeCpuSeconds(chromium);
  const started = process.hrtime.bigint();
  await new Promise((r) => setTimeout(r, idleSeconds * 1000));
  const after = await busy();
  const treeAfter = treeCpuSeconds(chromium);
  const wall = Number(process.hrtime.bigint() - started) / 1e9;
  console.log(`the page's main thread at the title, waiting: ${(100 * (after - before) / wall).toFixed(2)} % ` +
    `of a core over ${wall.toFixed(1)} s (goal: at most 2 %)`);
  // Processes that ended meanwhile (the closed contexts') are left out.
  let used = 0;
  for (const [pid, seconds] of treeAfter) used += seconds - (treeBefore.get(pid) ?? 0);
  console.log(`all of Chromium's processes meanwhile: ${(100 * used / wall).toFixed(2)} % of a core`);
} finally {
  await browser.close();
  await server.close();
  await floorServer.close();
}
