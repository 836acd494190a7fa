// The game in a real browser: headless Chromium (Debian's, driven by
// puppeteer-core) opens the built site from 127.0.0.1 as a phone would,
// with touch, and plays it. Prints one line per check and "N passed, N failed".
//   node web/e2e.js SITE-FOLDER DESKTOP-BUILD
'use strict';
const path = require('path');
const fs = require('fs');
const os = require('os');
const { spawn, spawnSync } = require('child_process');

const moduleDir = process.env.LUDO_NODE_MODULES || path.join(os.homedir(), '.cache/ludo-web/npm/node_modules');
let puppeteer;
try {
  puppeteer = require(path.join(moduleDir, 'puppeteer-core'));
} catch (e) {
  console.error('e2e: puppeteer-core is not installed in ' + moduleDir + ' (web/npm-deps.sh installs it)');
  process.exit(2);
}
const site = path.resolve(process.argv[2] || 'build-web/site');
const desktop = path.resolve(process.argv[3] || 'build');
const shots = process.env.LUDO_E2E_SHOTS || '';
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-e2e-'));
let passed = 0, failed = 0;

function check(name, ok, detail) {
  if (ok) passed++; else failed++;
  console.log((ok ? 'ok   ' : 'FAIL ') + name + (detail ? ' - ' + detail : ''));
}

function serve() {
  return new Promise((resolve, reject) => {
    const srv = spawn(process.execPath, [path.join(__dirname, 'serve.js'), site, '0', '127.0.0.1']);
    srv.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve({ srv, url: m[0] });
    });
    srv.on('exit', () => reject(new Error('the server did not start')));
  });
}

// Chromium from $CHROMIUM, else the first on PATH. Its sandbox cannot run as
// root, so only then is it turned off; the background services it would
// reach for are off (the test machine has no outside network).
function chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return '/usr/bin/chromium';
}
function browserFlags() {
  const flags = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  return flags;
}

async function launch() {
  return puppeteer.launch({
    executablePath: chromium(),
    headless: 'new',
    args: [...browserFlags(), '--user-data-dir=' + profile, '--autoplay-policy=user-gesture-required'],
  });
}

async function phonePage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  page.on('pageerror', (e) => console.log('  page error: ' + e.message));
  return page;
}

const labels = (page) => page.evaluate(() => Module.UTF8ToString(Module._ludo_labels()).split('\n').filter(Boolean));
const shown = async (page, text) => (await labels(page)).some((l) => l.toLowerCase() === text.toLowerCase());

async function until(page, text, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await shown(page, text)) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

// A finger's tap on the button that reads `text`, where it is on screen.
async function tap(page, text, seconds = 5) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const at = await page.evaluate((t) => {
      const r = Module.ccall('ludo_locate', 'string', ['string'], [t]);
      if (!r) return null;
      const [x, y] = r.split(' ').map(Number);
      const c = document.getElementById('canvas').getBoundingClientRect();
      return { x: c.left + x * c.width / 720, y: c.top + y * c.height / 1280 };
    }, text);
    if (at) {
      await page.touchscreen.tap(at.x, at.y);
      return true;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

// A finger's tap at a point of the 720x1280 frame.
async function tapPoint(page, x, y) {
  const c = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return { l: r.left, t: r.top, w: r.width, h: r.height }; });
  await page.touchscreen.tap(c.l + x * c.w / 720, c.t + y * c.h / 1280);
  return true;
}

async function ready(page, url, seconds = 20) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction('window.ludoReady === true', { timeout: seconds * 1000 });
}

const record = (page, key) => page.evaluate((k) => ludoPreloaded && ludoPreloaded.values.get(k), key);
const shot = async (page, name) => { if (shots) await page.screenshot({ path: path.join(shots, name) }); };

// The same script and seed in the desktop's headless run and in the page:
// their screenshots, decoded by the browser, compared pixel for pixel.
async function samePixels(browser, url) {
  const script = path.join(__dirname, 'same-pixels.txt');
  const text = fs.readFileSync(script, 'utf8');
  const names = [...text.matchAll(/^shot (\S+)/gm)].map((m) => m[1]);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-same-'));
  const run = spawnSync(path.join(desktop, 'ludo'), ['--headless', '--seed', '7', '--data-dir', path.join(dir, 'data'),
                                                     '--script', script], { cwd: dir, encoding: 'utf8' });
  if (run.status !== 0) return 'the desktop run failed: ' + run.stdout + run.stderr;
  const page = await phonePage(browser);
  const q = '?args=' + encodeURIComponent('--seed 7 --data-dir /tmp/same') + '&script=' + encodeURIComponent(text);
  await page.goto(url + q, { waitUntil: 'load' });
  await page.waitForFunction('window.ludoScriptStatus !== undefined', { timeout: 120000 });
  const status = await page.evaluate(() => window.ludoScriptStatus);
  if (status !== 0) return 'the page\'s run ended with status ' + status;
  const out = [];
  for (const name of names) {
    const desk = fs.readFileSync(path.join(dir, name)).toString('base64');
    const diff = await page.evaluate(async (n, d) => {
      const web = FS.readFile(n);
      const decode = async (bytes) => {
        const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const c = new OffscreenCanvas(bmp.width, bmp.height);
        const g = c.getContext('2d');
        g.drawImage(bmp, 0, 0);
        return { w: bmp.width, h: bmp.height, px: g.getImageData(0, 0, bmp.width, bmp.height).data };
      };
      const a = await decode(web), b = await decode(Uint8Array.from(atob(d), (ch) => ch.charCodeAt(0)));
      if (a.w !== b.w || a.h !== b.h) return 'sizes ' + a.w + 'x' + a.h + ' and ' + b.w + 'x' + b.h;
      let differ = 0;
      for (let i = 0; i < a.px.length; i += 4)
        if (a.px[i] !== b.px[i] || a.px[i + 1] !== b.px[i + 1] || a.px[i + 2] !== b.px[i + 2] || a.px[i + 3] !== b.px[i + 3]) differ++;
      return differ;
    }, name, desk);
    if (shots) {
      fs.copyFileSync(path.join(dir, name), path.join(shots, 'desktop-' + path.basename(name)));
      const web = await page.evaluate((n) => {
        const b = FS.readFile(n);
        let s = '';
        for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
        return btoa(s);
      }, name);
      fs.writeFileSync(path.join(shots, 'web-' + path.basename(name)), Buffer.from(web, 'base64'));
    }
    out.push(name + ': ' + (typeof diff === 'number' ? diff + ' pixels differ' : diff));
    if (diff !== 0) out.bad = true;
  }
  await page.close();
  fs.rmSync(dir, { recursive: true, force: true });
  return out.bad ? out.join(', ') : '';
}

// The frame is drawn at the screen's own pixels: the canvas holds its CSS
// size times the device pixel ratio (at least the logical 720 across), and
// takes another size when the page's does. '' when it does.
async function screenDensity(page) {
  const size = () => page.evaluate(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cw: r.width, ch: r.height, dpr: devicePixelRatio };
  });
  const says = (a) => a.w + 'x' + a.h + ' shown at ' + a.cw.toFixed(1) + 'x' + a.ch.toFixed(1) + ' CSS px at ratio ' + a.dpr;
  const exact = (a) => Math.abs(a.w - a.cw * a.dpr) <= 1 && Math.abs(a.h - a.ch * a.dpr) <= 1;
  const phone = await size();
  if (!exact(phone) || phone.w <= 720) return 'the canvas is ' + says(phone);
  const until = async (ok) => {
    for (let i = 0; i < 30; i++) { const a = await size(); if (ok(a)) return a; await new Promise((r) => setTimeout(r, 100)); }
    return size();
  };
  // A narrower page at ratio 2 has fewer pixels across than the logical frame.
  await page.setViewport({ width: 320, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const narrow = await until((a) => a.w === 720);
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const back = await until((a) => a.w === phone.w);
  if (narrow.w !== 720 || narrow.h !== 1280) return 'on a narrow page the canvas is ' + says(narrow);
  if (!exact(back) || back.w !== phone.w) return 'back on the phone the canvas is ' + says(back);
  return '';
}

(async () => {
  const { srv, url } = await serve();
  let browser = await launch();
  try {
    const pixels = await samePixels(browser, url);
    check('the same script and seed draw the same pixels in the page as on the desktop', pixels === '', pixels);

    let page = await phonePage(browser);
    await ready(page, url);
    check('reaches home', await until(page, 'VS COMPUTER', 20));
    await shot(page, '01-home.png');
    const density = await screenDensity(page);
    check('the canvas has the screen\'s own pixels, chosen again as the page resizes', density === '', density);
    const name = (await labels(page)).find((l) => /^Guest_/.test(l));

    // A text field brings up the phone's keyboard (the page's hidden field
    // takes the focus) and what is typed there reaches the game.
    let typed = '';
    if (name && (await tap(page, name, 3)) && (await tap(page, 'EDIT', 5)) && (await until(page, 'EDIT NAME', 5))) {
      await new Promise((r) => setTimeout(r, 500));  // the popup settles
      const field = await tapPoint(page, 360, 610);  // the name's field, in the middle of the popup
      await new Promise((r) => setTimeout(r, 300));
      const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
      if (field && focused === 'keyboard') {
        await page.keyboard.type('Rosa');
        await new Promise((r) => setTimeout(r, 300));
        typed = (await labels(page)).find((l) => l.includes('Rosa')) || 'not shown';
      } else typed = 'field ' + field + ', focus: ' + focused + ', labels: ' + (await labels(page)).join(' | ');
      await shot(page, '01b-name.png');
      await page.evaluate(() => history.back());
      await new Promise((r) => setTimeout(r, 500));
      await page.evaluate(() => history.back());
      await until(page, 'VS COMPUTER', 5);
    }
    check('a text field brings up the keyboard and takes what is typed', typed.includes('Rosa'), typed);

    check('opens the offline setup', (await tap(page, 'VS COMPUTER')) && (await until(page, 'PLAY', 10)));
    await shot(page, '02-setup.png');
    // The phone's back gesture is the browser's history going back.
    await page.evaluate(() => history.back());
    const closed = await (async () => {
      const end = Date.now() + 5000;
      while (Date.now() < end) {
        if (!(await shown(page, 'PLAY')) && (await shown(page, 'VS COMPUTER'))) return true;
        await new Promise((r) => setTimeout(r, 100));
      }
      return false;
    })();
    check('the back gesture closes the offline setup', closed);
    await tap(page, 'VS COMPUTER');
    await until(page, 'PLAY', 10);
    await tap(page, '2 Players');
    await tap(page, 'PLAY');
    if (await until(page, 'GOT IT', 5)) await tap(page, 'GOT IT');  // a first game's rules page
    await page.evaluate(() => { Module._ludo_autoplay(1); Module._ludo_time_scale(4); });
    // A few turns: the game is under way and kept in the store.
    await new Promise((r) => setTimeout(r, 4000));
    const saved = await page.evaluate(() => ludoPreloaded.values.has('SAVED_GAME'));
    check('a game in progress is kept in the store', saved);
    await shot(page, '03-table.png');

    await ready(page, url);
    check('after a reload the profile is the same', await until(page, name || 'Guest_', 20), name);
    check('after a reload the game in progress is offered back', await until(page, 'RESUME', 10));
    await shot(page, '04-resume.png');
    await tap(page, 'RESUME');
    await page.evaluate(() => { Module._ludo_autoplay(1); Module._ludo_time_scale(8); });
    check('plays a whole game on automatic play to the results', await until(page, 'RESULTS', 600));
    await shot(page, '05-results.png');
    // Reloaded while the results are on screen: the result was stored as
    // they opened - the game is counted, the balance is the one the page
    // held, and the finished game is not offered back.
    const played0 = Number(await record(page, 'GamesPlayed') || 0);
    const coinsShown = await record(page, 'COINS');
    await ready(page, url);
    await until(page, 'VS COMPUTER', 20);
    const kept = await page.evaluate(() => ludoPreloaded.values.has('SAVED_GAME'));
    const offered = await until(page, 'RESUME', 3);
    const played1 = Number(await record(page, 'GamesPlayed') || 0);
    const coinsAfter = await record(page, 'COINS');
    check('a reload on the results keeps the result and offers no game back',
          !kept && !offered && played1 >= 1 && played1 === played0 && coinsAfter === coinsShown,
          'kept ' + kept + ', offered ' + offered + ', games ' + played0 + ' -> ' + played1 + ', coins ' + coinsShown + ' -> ' + coinsAfter);
    await new Promise((r) => setTimeout(r, 8000));  // a level-up popup has its say
    console.log('  after the game: ' + (await labels(page)).join(' | '));

    // The service worker has the files: with the network off the page still starts.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.setOfflineMode(true);
    let offline = false, why = '';
    try {
      await ready(page, url);
      offline = await until(page, 'VS COMPUTER', 20);
    } catch (e) { why = e.message; }
    if (!offline && !why) why = 'labels: ' + (await labels(page)).join(' | ');
    check('starts with the network off, from the service worker', offline, why);
    await page.setOfflineMode(false);

    const cdp = await page.target().createCDPSession();
    const inst = await cdp.send('Page.getInstallabilityErrors');
    check('the installability report is empty', inst.installabilityErrors.length === 0,
          inst.installabilityErrors.map((e) => e.errorId).join(', '));

    // A purchase, then the browser killed 200 ms later: on the next start
    // the purchase is there whole (coins paid and spin had) or not at all.
    await ready(page, url);
    await until(page, 'VS COMPUTER', 20);
    await tap(page, 'SPIN');
    let bought = false, coins0 = 0, spins0 = 0;
    if (await until(page, 'BUY SPIN', 10)) {
      // The day's free spin is taken first: a spin is sold only once it is used.
      if ((await tap(page, 'SPIN! 1', 2)) || (await tap(page, 'SPIN!', 2))) await new Promise((r) => setTimeout(r, 10000));
      for (const close of ['COLLECT', 'CLAIM', 'OK', 'CONTINUE']) if (await shown(page, close)) await tap(page, close, 1);
      await new Promise((r) => setTimeout(r, 1000));
      await shot(page, '06-wheel.png');
      // The records as the page holds them: what the store has been given.
      coins0 = Number(await record(page, 'COINS') || 10000);
      spins0 = Number(await record(page, 'FORTUNE_WHEEL_SPIN') || 0);
      bought = (await tap(page, 'BUY SPIN')) && (await until(page, 'YES', 5)) && (await tap(page, 'YES'));
    }
    if (!bought) console.log('  labels: ' + (await labels(page)).join(' | '));
    await new Promise((r) => setTimeout(r, 200));
    browser.process().kill('SIGKILL');
    await new Promise((r) => setTimeout(r, 500));
    browser = await launch();
    page = await phonePage(browser);
    await ready(page, url);
    const coins1 = Number(await record(page, 'COINS') || 10000);
    const spins1 = Number(await record(page, 'FORTUNE_WHEEL_SPIN') || 0);
    const whole = bought && coins1 === coins0 - 300 && spins1 === spins0 + 1;
    check('a purchase survives the browser killed 200 ms later, whole', whole,
          'bought ' + bought + ', coins ' + coins0 + ' -> ' + coins1 + ', spins ' + spins0 + ' -> ' + spins1);
  } catch (e) {
    check('the run went to its end', false, String(e && e.stack || e));
  } finally {
    try { await browser.close(); } catch (e) {}
    srv.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
})();
