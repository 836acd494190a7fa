// The web build's figures, measured on demand (not a test: they depend on
// the machine): sizes gzipped, first and cached start to an interactive
// home screen in headless Chromium, idle cost in the page, a store commit's
// cost on the page's main thread, and the frames' cost as WebAssembly beside
// the desktop's.
//   node web/figures.js SITE-FOLDER DESKTOP-BUILD WEB-BUILD
'use strict';
const path = require('path');
const fs = require('fs');
const os = require('os');
const zlib = require('zlib');
const { spawn, spawnSync } = require('child_process');

const moduleDir = process.env.LUDO_NODE_MODULES || path.join(os.homedir(), '.cache/ludo-web/npm/node_modules');
const puppeteer = require(path.join(moduleDir, 'puppeteer-core'));
const site = path.resolve(process.argv[2] || 'build-web/site');
const desktop = path.resolve(process.argv[3] || 'build');
const webBuild = path.resolve(process.argv[4] || 'build-web');
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };

for (const f of ['ludo.wasm', 'ludo.data', 'ludo.js']) {
  const b = fs.readFileSync(path.join(site, f));
  console.log(f + ': ' + (b.length / 1048576).toFixed(2) + ' MB, gzipped ' +
              (zlib.gzipSync(b, { level: 9 }).length / 1048576).toFixed(2) + ' MB');
}

const frames = (cmd, args, cwd) => {
  const r = spawnSync(cmd, args, { cwd, encoding: 'utf8' });
  return (r.stdout.match(/frames .*/) || ['(failed) ' + r.stderr.slice(-300)])[0];
};
for (const mode of ['', 'whole']) {
  console.log('frames at the table' + (mode ? ', each drawn whole' : ', what changed') + ':');
  console.log('  desktop:              ' + frames(path.join(desktop, 'frame_bench'), ['30', mode].filter(Boolean)));
  console.log('  WebAssembly (Node):   ' + frames('node', ['--no-experimental-fetch', 'frame_bench.js', '30', mode].filter(Boolean), webBuild));
}

(async () => {
  const srv = spawn(process.execPath, [path.join(__dirname, 'serve.js'), site, '0', '127.0.0.1']);
  const url = await new Promise((res) => srv.stdout.on('data', (d) => {
    const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
    if (m) res(m[0]);
  }));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-figures-'));
  const root = process.getuid && process.getuid() === 0;
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
                                           args: [...(root ? ['--no-sandbox'] : []), '--disable-background-networking',
                                                  '--user-data-dir=' + profile] });
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const home = async () => {
    const t0 = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.ludoReady &&
      Module.UTF8ToString(Module._ludo_labels()).split('\n').includes('VS COMPUTER'), { timeout: 30000, polling: 20 });
    return Date.now() - t0;
  };
  console.log('first visit to an interactive home: ' + await home() + ' ms');
  await page.evaluate(() => navigator.serviceWorker.ready);
  await home();
  const cached = [];
  for (let i = 0; i < 3; i++) cached.push(await home());
  console.log('cached start to an interactive home: ' + cached.join(', ') + ' ms');

  // Idle: the home screen left alone; the loop's turns and their time.
  await new Promise((r) => setTimeout(r, 6000));
  const stats = async () => (await page.evaluate(() => Module.UTF8ToString(Module._ludo_loop_stats()))).split(' ').map(Number);
  const [t0, ms0] = await stats();
  const cpu0 = await page.metrics();
  await new Promise((r) => setTimeout(r, 10000));
  const [t1, ms1] = await stats();
  const cpu1 = await page.metrics();
  console.log('idle home, 10 s: ' + (t1 - t0) + ' loop turns taking ' + (ms1 - ms0).toFixed(1) + ' ms in all; page CPU ' +
              ((cpu1.TaskDuration - cpu0.TaskDuration) * 1000).toFixed(1) + ' ms');

  // Store commits: the main thread's cost of handing each one to IndexedDB,
  // while the player plays a game (the table saves at every turn).
  await page.evaluate(() => { window.ludoStoreStats = []; });
  const at = await page.evaluate(() => Module.ccall('ludo_locate', 'string', ['string'], ['VS COMPUTER']));
  const tapAt = async (text) => {
    for (let i = 0; i < 50; i++) {
      const p = await locate(text);
      if (p) { await page.touchscreen.tap(p.x, p.y); return; }
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  const locate = async (text) => {
    return page.evaluate((t) => {
      const r = Module.ccall('ludo_locate', 'string', ['string'], [t]);
      if (!r) return null;
      const [x, y] = r.split(' ').map(Number);
      const c = document.getElementById('canvas').getBoundingClientRect();
      return { x: c.left + x * c.width / 720, y: c.top + y * c.height / 1280 };
    }, text);
  };
  const shownLabel = (t) => page.evaluate((x) => Module.UTF8ToString(Module._ludo_labels()).split('\n').includes(x), t);
  const waitLabel = async (t) => { for (let i = 0; i < 100 && !(await shownLabel(t)); i++) await new Promise((r) => setTimeout(r, 100)); };
  await tapAt('VS COMPUTER');
  await waitLabel('PLAY');
  await tapAt('2 Players');
  await tapAt('PLAY');
  await waitLabel('GOT IT');
  await tapAt('GOT IT');
  await page.evaluate(() => Module._ludo_autoplay(1));
  const [g0, gms0] = await stats();
  await new Promise((r) => setTimeout(r, 30000));
  const [g1, gms1] = await stats();
  console.log('playing (automatic), 30 s: ' + (g1 - g0) + ' loop turns, ' + ((gms1 - gms0) / Math.max(1, g1 - g0)).toFixed(2) +
              ' ms a turn on average');
  const commits = await page.evaluate(() => window.ludoStoreStats);
  console.log('store commits: ' + commits.length + ', main-thread cost median ' + median(commits).toFixed(3) + ' ms, max ' +
              Math.max(...commits).toFixed(3) + ' ms' + (at ? '' : ' (home was not found)'));
  await browser.close();
  srv.kill();
  fs.rmSync(profile, { recursive: true, force: true });
})().catch((e) => { console.error(e); process.exit(1); });
