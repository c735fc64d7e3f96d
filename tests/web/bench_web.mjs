// The page's benchmark (not a test): the site's bytes, raw and gzipped; in
// headless Chromium with the cache off, the time from navigation to the
// first frame on the canvas and to the title fully painted; the page's CPU
// at a waiting screen.
//   node bench_web.mjs SITE
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, openPage, serve, settled } from './harness.mjs';

const site = resolve(process.argv[2]);
const runs = Number(process.env.VOLDRAM_BENCH_RUNS || 7);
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
  ['index.html + voldram-page.js', [join(site, 'index.html'), join(site, 'voldram-page.js')]],
  [`pictures (${pictureFiles.length} GIFs)`, pictureFiles],
];
console.log('bytes                          raw        gzipped');
for (const [name, files] of rows) {
  const b = bytes(files);
  console.log(`${name.padEnd(30)} ${kb(b.raw).padStart(9)}  ${kb(b.gz).padStart(9)}`);
}
const game = bytes([join(site, 'voldram.js'), join(site, 'voldram.wasm')]);
console.log(`.js + .wasm gzipped: ${kb(game.gz)} (goal: at most 120 KB)`);

// CPU seconds used so far by a process and all its descendants (Linux).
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
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const browser = await launch();
const server = await serve(site);
try {
  const first = [];
  const title = [];
  const page_parts = [];
  for (let i = 0; i < runs; ++i) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    await page.goto(server.url, { waitUntil: 'load' });
    await settled(page);
    const t = await page.evaluate(() => {
      const mark = (n) => performance.getEntriesByName(n)[0]?.startTime ?? NaN;
      return [Module.page.firstFrameAt, Module.page.firstWaitDrawnAt,
        performance.getEntriesByType('navigation')[0].responseEnd,
        mark('voldram-game-loaded'), mark('voldram-pictures-fetched')];
    });
    first.push(t[0]);
    title.push(t[1]);
    page_parts.push(t.slice(2));
    await page.close();
  }
  console.log(`navigation to the first frame: median ${median(first).toFixed(1)} ms ` +
    `(min ${Math.min(...first).toFixed(1)}, max ${Math.max(...first).toFixed(1)}; goal: 100 ms)`);
  const part = (i) => median(page_parts.map((p) => p[i])).toFixed(1);
  console.log(`  of which (medians): the page itself ${part(0)} ms, the game loaded ${part(1)} ms, ` +
    `the pictures fetched ${part(2)} ms`);
  console.log(`navigation to the title fully painted: median ${median(title).toFixed(1)} ms ` +
    `(min ${Math.min(...title).toFixed(1)}, max ${Math.max(...title).toFixed(1)})`);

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
  console.log(`all of Chromium's processes meanwhile: ${(100 * (treeAfter - treeBefore) / wall).toFixed(2)} % of a core`);
} finally {
  await browser.close();
  await server.close();
}
