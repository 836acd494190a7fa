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

async function phonePage(browser) {  // or a browser context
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

// What the canvas shows against the frame the game drew last ('' when they
// are the same): only the rects that changed go to the canvas, so a rect
// left out would show as stale pixels here. Read in one turn of the page,
// so no frame comes between.
async function canvasShowsTheFrame(page) {
  return page.evaluate(async () => {
    const c = document.getElementById('canvas');
    if (!Module.ccall('ludo_save_frame', 'number', ['string'], ['/frame.png'])) return 'no frame was saved';
    const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const bmp = await createImageBitmap(new Blob([FS.readFile('/frame.png')], { type: 'image/png' }));
    if (bmp.width !== c.width || bmp.height !== c.height) return 'the frame is ' + bmp.width + 'x' + bmp.height + ', the canvas ' + c.width + 'x' + c.height;
    const o = new OffscreenCanvas(bmp.width, bmp.height), g = o.getContext('2d');
    g.drawImage(bmp, 0, 0);
    const drawn = g.getImageData(0, 0, bmp.width, bmp.height).data;
    let differ = 0;
    for (let i = 0; i < drawn.length; i += 4)
      if (drawn[i] !== shown[i] || drawn[i + 1] !== shown[i + 1] || drawn[i + 2] !== shown[i + 2]) differ++;
    return differ ? differ + ' of ' + drawn.length / 4 + ' pixels differ' : '';
  });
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
  // At least as many pixels as the screen shows it on (taken up to a half density).
  const dense = (a) => a.w >= a.cw * a.dpr - 1 && a.h >= a.ch * a.dpr - 1 && (2 * a.w / 720) % 1 === 0;
  const phone = await size();
  if (!dense(phone) || phone.w <= 720) return 'the canvas is ' + says(phone);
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
  if (!dense(back) || back.w !== phone.w) return 'back on the phone the canvas is ' + says(back);
  return '';
}

// ---- the phone's services and the store's copies, each in a browser context of its own

// A PNG of one colour, w x h.
function png(w, h, rgb) {
  const zlib = require('zlib');
  const chunk = (type, data) => {
    const len = Buffer.alloc(4), crc = Buffer.alloc(4), body = Buffer.concat([Buffer.from(type), data]);
    len.writeUInt32BE(data.length);
    crc.writeUInt32BE(zlib.crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const head = Buffer.alloc(13);
  head.writeUInt32BE(w, 0);
  head.writeUInt32BE(h, 4);
  head.set([8, 2, 0, 0, 0], 8);  // 8-bit RGB
  const raw = Buffer.alloc((w * 3 + 1) * h);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) raw.set(rgb, y * (w * 3 + 1) + 1 + x * 3);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', head),
                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// Another origin that serves profile pictures: with a CORS header, without
// one, and one larger than the game takes.
function pictureServer() {
  const http = require('http');
  const picture = png(64, 64, [255, 0, 255]);
  const srv = http.createServer((req, res) => {
    if (req.url === '/cors.png') res.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' });
    else if (req.url === '/nocors.png') res.writeHead(200, { 'Content-Type': 'image/png' });
    else if (req.url === '/big.png') {
      // No length said: the game counts what comes and stops at its limit.
      res.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' });
      const part = Buffer.alloc(1 << 20);
      let sent = 0;
      const more = () => { while (sent < 6 && res.write(part)) sent++; if (sent >= 6) res.end(); else res.once('drain', () => { sent++; more(); }); };
      res.on('error', () => {});
      more();
      return;
    } else { res.writeHead(404); res.end(); return; }
    res.end(picture);
  });
  return new Promise((resolve) => srv.listen(0, '127.0.0.1', () => resolve({ srv, url: 'http://127.0.0.1:' + srv.address().port })));
}

// The browser's own services, spied on before the page's first line runs.
function spyOnServices() {
  window.ludoSpied = { vibrate: [], share: [], clipboard: [] };
  Object.defineProperty(Navigator.prototype, 'vibrate', { configurable: true, value: function (ms) { ludoSpied.vibrate.push(ms); return true; } });
  const share = function (data) { ludoSpied.share.push(data && data.text); return Promise.resolve(); };
  // With ludoNoShare set the browser has no share sheet.
  Object.defineProperty(Navigator.prototype, 'share', { configurable: true, get: () => (window.ludoNoShare ? undefined : share) });
  if (navigator.clipboard)
    Object.defineProperty(navigator.clipboard, 'writeText', { configurable: true, value: function (t) { ludoSpied.clipboard.push(t); return Promise.resolve(); } });
}

const spied = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.ludoSpied)));
const settle = (ms) => new Promise((r) => setTimeout(r, ms));

// How many pixels of the player's picture on the home screen are the
// served picture's magenta.
async function magentaInAvatar(page) {
  const c = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return { l: r.left, t: r.top, w: r.width, h: r.height }; });
  const clip = { x: c.l + 30 * c.w / 720, y: c.t + 20 * c.h / 1280, width: 100 * c.w / 720, height: 100 * c.h / 1280 };
  const b64 = await page.screenshot({ clip, encoding: 'base64', captureBeyondViewport: false });
  return page.evaluate(async (d) => {
    const bmp = await createImageBitmap(new Blob([Uint8Array.from(atob(d), (ch) => ch.charCodeAt(0))], { type: 'image/png' }));
    const g = new OffscreenCanvas(bmp.width, bmp.height).getContext('2d');
    g.drawImage(bmp, 0, 0);
    const px = g.getImageData(0, 0, bmp.width, bmp.height).data;
    let n = 0;
    for (let i = 0; i < px.length; i += 4) if (px[i] > 200 && px[i + 1] < 60 && px[i + 2] > 200) n++;
    return n;
  }, b64);
}

// Sound starts on the first tap, as browsers require: a browser of its own
// that holds sound back until the page has had a tap (the default of
// phones' browsers; "user-gesture-required" leaves Web Audio free here).
async function soundOnFirstTap(url) {
  const browser = await puppeteer.launch({
    executablePath: chromium(),
    headless: 'new',
    args: [...browserFlags(), '--autoplay-policy=document-user-activation-required'],
  });
  try {
    const page = await phonePage(browser);
    // Until the first tap the page is read without the user gesture that
    // puppeteer's own evaluate lends it.
    const cdp = await page.createCDPSession();
    const quietly = async (expression) =>
      (await cdp.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false })).result.value;
    const audio = () => quietly('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"');
    await page.goto(url, { waitUntil: 'load' });
    for (let i = 0; i < 200 && !(await quietly('window.ludoReady === true && /VS COMPUTER/.test(Module.UTF8ToString(Module._ludo_labels()))')); i++)
      await settle(100);
    const before = await audio();
    const c = JSON.parse(await quietly('JSON.stringify(document.getElementById("canvas").getBoundingClientRect())'));
    await page.touchscreen.tap(c.left + 360 * c.width / 720, c.top + 1110 * c.height / 1280);  // the home screen's empty middle
    let after = await audio();
    for (let i = 0; i < 20 && after !== 'running'; i++) { await settle(100); after = await audio(); }
    check('sound is held until the first tap and plays from it', before === 'suspended' && after === 'running',
          'before the tap ' + before + ', after it ' + after);
  } finally {
    await browser.close();
  }
}

// Vibration, the share sheet (or the clipboard), and profile pictures
// from another origin.
async function phoneServices(browser, url) {
  const ctx = await browser.createBrowserContext();
  const pictures = await pictureServer();
  const page = await phonePage(ctx);
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  await page.evaluateOnNewDocument(spyOnServices);
  try {
    await ready(page, url);
    await until(page, 'VS COMPUTER', 20);

    // The vibration switch turned on buzzes once, as the game does there.
    let buzz = '';
    if ((await tap(page, 'Settings')) && (await until(page, 'SETTINGS', 5))) {
      await settle(500);
      await tapPoint(page, 570, 421);  // the Vibration switch
      await settle(500);
      buzz = JSON.stringify((await spied(page)).vibrate);
      await page.evaluate(() => history.back());
      await settle(500);
    }
    check('the vibration switch turned on calls the browser\'s vibration', buzz === '[40]', 'vibrate calls: ' + buzz);

    // An invitation and a room's code go to the share sheet.
    const invite = async () => {
      let sent = false;
      if ((await tap(page, 'Friends')) && (await until(page, 'No friends yet', 5))) {
        sent = await tap(page, 'INVITE');
        await settle(500);
        await page.evaluate(() => history.back());
        await until(page, 'VS COMPUTER', 5);
      }
      return sent;
    };
    await invite();
    const invited = (await spied(page)).share;
    check('an invitation opens the share sheet with its text', invited.length === 1 && /^Come Play .* with me!\n/.test(invited[0]),
          JSON.stringify(invited));
    let code = '', roomShared = [];
    if ((await tap(page, 'PRIVATE ROOM')) && (await tap(page, 'CREATE ROOM')) && (await tap(page, 'Classic')) &&
        (await until(page, 'ROOM CODE', 10))) {
      await settle(500);
      const l = await labels(page);
      code = l[l.indexOf('ROOM CODE') + 1] || '';
      await tapPoint(page, 566, 183);  // the code's share button
      await settle(500);
      roomShared = (await spied(page)).share.slice(1);
      await page.evaluate(() => history.back());
      if (await until(page, 'LEAVE', 3)) await tap(page, 'LEAVE');
      await until(page, 'VS COMPUTER', 10);
    }
    check('a room\'s code opens the share sheet with the code in its text',
          code.length > 0 && roomShared.length === 1 && roomShared[0].includes('My ROOM CODE is: ' + code),
          'code ' + code + ', shared ' + JSON.stringify(roomShared));
    // A browser with no share sheet: the text goes to the clipboard.
    await page.evaluate(() => { window.ludoNoShare = true; });
    await invite();
    const s = await spied(page);
    check('with no share sheet the invitation goes to the clipboard',
          s.share.length === 2 && s.clipboard.length === 1 && /^Come Play .* with me!\n/.test(s.clipboard[0]), JSON.stringify(s));

    // The profile picture's address as a social sign-in stores it, then a
    // start: the picture comes with the browser's fetch.
    const withPicture = async (path) => {
      await page.evaluate((u) => new Promise((done) => {
        const tx = ludoPreloaded.db.transaction('prefs', 'readwrite');
        tx.objectStore('prefs').put(u, 'PLAYER_AVATAR_URL');
        tx.oncomplete = done;
      }), pictures.url + path);
      logs.length = 0;
      await ready(page, url);
      await until(page, 'VS COMPUTER', 20);
      const end = Date.now() + 10000;
      while (Date.now() < end && !logs.some((l) => /My avatar =>|profile picture could not be fetched/.test(l))) await settle(100);
      await settle(500);
      return { log: logs.find((l) => /My avatar =>|profile picture could not be fetched/.test(l)) || 'nothing said',
               magenta: await magentaInAvatar(page), home: await shown(page, 'VS COMPUTER'),
               stored: await record(page, 'PLAYER_AVATAR_URL') };
    };
    const ok = await withPicture('/cors.png');
    check('a profile picture from another origin that allows it arrives and is shown',
          /My avatar => cors\.png/.test(ok.log) && ok.magenta > 500, ok.log + ', ' + ok.magenta + ' of its pixels on screen');
    for (const [path, why] of [['/nocors.png', 'sends no CORS header'], ['/big.png', 'sends more than the game takes']]) {
      const r = await withPicture(path);
      check('a profile picture from a host that ' + why + ' fails with a log line, the avatar stays and the game goes on',
            /could not be fetched/.test(r.log) && r.magenta === 0 && r.home && !r.stored,
            r.log + ', ' + r.magenta + ' magenta pixels, home ' + r.home + ', address kept: ' + (r.stored || 'no'));
    }

    // At the table, with the switch on, the player's turn buzzes.
    let turns = 'no game';
    if ((await tap(page, 'VS COMPUTER')) && (await until(page, 'PLAY', 10)) && (await tap(page, '2 Players')) && (await tap(page, 'PLAY'))) {
      if (await until(page, 'GOT IT', 5)) await tap(page, 'GOT IT');
      await page.evaluate(() => Module._ludo_time_scale(4));
      const end = Date.now() + 20000;
      while (Date.now() < end && (await spied(page)).vibrate.length === 0) await settle(200);
      turns = JSON.stringify((await spied(page)).vibrate);
    }
    check('with vibration on the player\'s turn at the table calls the browser\'s vibration', /^\[40/.test(turns), 'vibrate calls: ' + turns);
  } finally {
    await ctx.close();
    pictures.srv.close();
  }
}

// The profile's records as the page holds them, and the records of the
// page's IndexedDB store `name` read afresh.
const held = (page) => page.evaluate(() => Object.fromEntries(ludoPreloaded.values));
const dbRecords = (page, name) => page.evaluate((n) => new Promise((done, fail) => {
  const req = indexedDB.open('ludo');
  req.onerror = () => fail(req.error);
  req.onsuccess = () => {
    const db = req.result, out = {};
    const tx = db.transaction(n, 'readonly'), st = tx.objectStore(n), cur = st.openCursor();
    cur.onsuccess = () => { const c = cur.result; if (c) { out[c.key] = c.value; c.continue(); } };
    tx.oncomplete = () => { db.close(); done(out); };
  };
}), name);

// A logout through the game's screens: signed in as a guest, then LOGOUT
// in the settings and YES. Returns the records the page held just before.
async function logOut(page, confirmed) {
  const steps = [['Settings', 'SIGN-IN OPTIONS'], ['SIGN-IN OPTIONS', 'PLAY AS GUEST'], ['PLAY AS GUEST', 'VS COMPUTER'],
                 ['Settings', 'LOGOUT'], ['LOGOUT', 'YES']];
  for (const [button, next] of steps) {
    if (!(await tap(page, button)) || !(await until(page, next, 10))) return null;
    await settle(300);
  }
  const before = await held(page);
  await Promise.all([confirmed(), tap(page, 'YES')]);
  return before;
}

// Before a logout erases the profile a copy of it is kept, on the disk
// before the erase; a copy that cannot be written erases nothing. The
// database of an older page (version 1, no copies) opens with its records.
async function keptCopies(browser, url) {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await phonePage(ctx);
    await ready(page, url);
    await until(page, 'VS COMPUTER', 20);
    const name = (await labels(page)).find((l) => /^Guest_/.test(l));
    // The same records in a database as the first page made it.
    const records = await held(page);
    records.COINS = '4321';
    await page.goto(url + 'manifest.webmanifest');
    await page.evaluate((r) => new Promise((done, fail) => {
      const del = indexedDB.deleteDatabase('ludo');
      del.onerror = () => fail(del.error);
      del.onsuccess = () => {
        const req = indexedDB.open('ludo', 1);
        req.onupgradeneeded = () => req.result.createObjectStore('prefs');
        req.onsuccess = () => {
          const tx = req.result.transaction('prefs', 'readwrite');
          for (const [k, v] of Object.entries(r)) tx.objectStore('prefs').put(v, k);
          tx.oncomplete = () => { req.result.close(); done(); };
        };
      };
    }), records);
    await ready(page, url);
    await until(page, 'VS COMPUTER', 20);
    const db = await page.evaluate(() => ({ version: ludoPreloaded.db.version, stores: Array.from(ludoPreloaded.db.objectStoreNames) }));
    const kept = (await held(page)).COINS === '4321' && (await shown(page, name || 'Guest_')) && (await shown(page, '4,321'));
    check('a database of the first version opens with its records and gains the store of copies',
          kept && db.version === 2 && db.stores.join() === 'backups,prefs', JSON.stringify(db) + ', records kept: ' + kept);

    const before = await logOut(page, () => until(page, 'VS COMPUTER', 20));
    const fresh = (await labels(page)).find((l) => /^Guest_/.test(l));
    await ready(page, url);
    await until(page, 'VS COMPUTER', 20);
    const copies = await dbRecords(page, 'backups');
    const names = Object.keys(copies);
    const copy = names.length === 1 ? Object.fromEntries(copies[names[0]].values) : {};
    const differ = before ? Object.keys(before).filter((k) => copy[k] !== before[k]) : ['no logout'];
    const now = await dbRecords(page, 'prefs');
    check('a logout keeps a copy of the whole profile in the store of copies, and the profile starts afresh',
          names.length === 1 && /^\/ludo\/prefs\.db\.logout-\d{8}-\d{6}$/.test(names[0]) && differ.length === 0 &&
          copy.COINS === '4321' && now.COINS !== '4321' && fresh !== name && (await shown(page, fresh || '-')),
          'copies ' + JSON.stringify(names) + ', values that differ: ' + differ.join(' ') + ', coins now ' + now.COINS +
          ', ' + name + ' -> ' + fresh);
    await page.close();

    // The copy's transaction fails (its record is written twice): the
    // page logs it, erases nothing, starts again with the profile and tells
    // the player.
    const broken = await phonePage(ctx);
    const logs = [];
    broken.on('console', (m) => logs.push(m.text()));
    await broken.evaluateOnNewDocument(() => {
      const add = IDBObjectStore.prototype.add;
      IDBObjectStore.prototype.add = function (value, key) {
        if (this.name === 'backups') add.call(this, value, key);
        return add.call(this, value, key);
      };
    });
    await ready(broken, url);
    await until(broken, 'VS COMPUTER', 20);
    const ahead = await logOut(broken, () => broken.waitForNavigation({ timeout: 20000 }));
    await broken.waitForFunction('window.ludoReady === true', { timeout: 20000 });
    const told = await until(broken, 'Your progress could not be kept, so nothing was erased.', 20);
    await until(broken, 'VS COMPUTER', 20);
    const after = await dbRecords(broken, 'prefs');
    const lost = ahead ? Object.keys(ahead).filter((k) => after[k] !== ahead[k]) : ['no logout'];
    const said = logs.find((l) => /could not keep a copy/.test(l)) || 'nothing said';
    check('a copy that cannot be written stops the logout: nothing is erased and the page starts again with the profile',
          lost.length === 0 && Object.keys(await dbRecords(broken, 'backups')).length === 1 &&
          (await shown(broken, fresh || '-')) && /nothing of it is erased/.test(said) && told,
          said + '; values lost: ' + lost.join(' ') + '; the player told: ' + told);
  } finally {
    await ctx.close();
  }
}

(async () => {
  const { srv, url } = await serve();
  let browser = await launch();
  try {
    const pixels = await samePixels(browser, url);
    check('the same script and seed draw the same pixels in the page as on the desktop', pixels === '', pixels);
    await soundOnFirstTap(url);
    await phoneServices(browser, url);
    await keptCopies(browser, url);

    let page = await phonePage(browser);
    await ready(page, url);
    check('reaches home', await until(page, 'VS COMPUTER', 20));
    await shot(page, '01-home.png');
    const density = await screenDensity(page);
    check('the canvas has at least the screen\'s own pixels, chosen again as the page resizes', density === '', density);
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
    const onCanvas = await canvasShowsTheFrame(page);
    check('at the table, after turns of small redraws, the canvas shows the game\'s last frame, pixel for pixel',
          onCanvas === '', onCanvas);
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
