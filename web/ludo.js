// The browser services the game's web build calls (engine/PageWeb.h), as an
// emscripten JS library. Every function runs on the page's main thread.
mergeInto(LibraryManager.library, {
  // Our SDL2 (not emscripten's own) needs these two, which that one would pull in.
  $ludoHost__deps: ['$autoResumeAudioContext', '$dynCall', '$FS'],
  $ludoHost: {
    stores: {},      // data folder -> Map(key -> text), the records as read or written
    db: null,        // the open IndexedDB of the page's store, when there is one
    dbDir: '/ludo',  // the folder whose records live in IndexedDB
    copying: null,   // copies on their way to the disk: { count, held: the commits that wait for them }
    fetches: {},
    g: function () { return typeof globalThis !== 'undefined' ? globalThis : window; },
    str: function (p) { return UTF8ToString(p); },
    ret: function (s) {
      var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
      stringToUTF8(s, p, n);
      return p;
    },
    // Kept copies by name (engine/PrefsWeb.cpp names them): those of the
    // page's folder as read from IndexedDB or kept since; any other's (Node)
    // for the life of the process, as long as the copy's mark in the folder
    // stays, as the desktop's copy file goes with its folder.
    copies: function (name) {
      var g = ludoHost.g();
      if (name.indexOf(ludoHost.dbDir + '/') === 0 && g.ludoPreloaded) {
        if (!g.ludoPreloaded.copies) g.ludoPreloaded.copies = new Map();
        return g.ludoPreloaded.copies;
      }
      if (!g.ludoNodeCopies) g.ludoNodeCopies = new Map();
      var kept = g.ludoNodeCopies;
      kept.forEach(function (v, k) { if (!FS.analyzePath(k).exists) kept.delete(k); });
      return kept;
    },
    // Whether the records of `dir` (the page's folder or a copy of it) go to IndexedDB.
    inDb: function (dir) {
      return !!ludoHost.db && (dir === ludoHost.dbDir || (dir.indexOf(ludoHost.dbDir + '/') === 0 && ludoHost.copies(dir).has(dir)));
    },
    store: function (dir) {
      if (dir === ludoHost.dbDir && ludoHost.stores[dir]) return ludoHost.stores[dir];
      var copy = ludoHost.copies(dir).get(dir);
      if (copy) return copy;
      var g = ludoHost.g();
      // The page's own folder: the records the page read from IndexedDB
      // before the game started (web/shell.html).
      if (dir === ludoHost.dbDir && g.ludoPreloaded) {
        ludoHost.db = g.ludoPreloaded.db;
        return ludoHost.stores[dir] = g.ludoPreloaded.values;
      }
      // Any other folder (Node, the unit tests): a map kept for the life of
      // the process, so a store opened again finds what was written - as
      // long as the folder stays: a folder removed and made again starts
      // empty, as the desktop's store file goes with its folder.
      if (!g.ludoNodeStores) g.ludoNodeStores = {};
      var mark = dir + '/prefs.web';
      if (!g.ludoNodeStores[dir] || !FS.analyzePath(mark).exists) g.ludoNodeStores[dir] = new Map();
      try { if (!FS.analyzePath(mark).exists) FS.writeFile(mark, 'the records are kept by the page\n'); } catch (e) {}
      return g.ludoNodeStores[dir];
    },
    // One commit handed to IndexedDB (the page's folder or one of its kept copies).
    commit: function (dir, clearAll, ops) {
      var t0 = performance.now();
      try {
        // One commit, one transaction, written through before it completes.
        if (dir !== ludoHost.dbDir) {
          // A kept copy: its record is written again whole.
          var pairs = Array.from(ludoHost.store(dir));
          var ctx = ludoHost.db.transaction('backups', 'readwrite', { durability: 'strict' });
          ctx.objectStore('backups').put({ made: Date.now(), values: pairs }, dir);
          ctx.onerror = function () { console.error('prefs: a change of the kept copy ' + dir + ' could not be written: ' + ctx.error); };
          if (ctx.commit) ctx.commit();
          return;
        }
        var tx = ludoHost.db.transaction('prefs', 'readwrite', { durability: 'strict' });
        var st = tx.objectStore('prefs');
        if (clearAll) st.clear();
        ops.forEach(function (o) { if (o.length > 1) st.put(o[1], o[0]); else st.delete(o[0]); });
        tx.onerror = function () { console.error('prefs: a commit could not be written: ' + tx.error); };
        if (tx.commit) tx.commit();
        var g = ludoHost.g();
        if (g.ludoStoreStats) g.ludoStoreStats.push(performance.now() - t0);
      } catch (e) {
        console.error('prefs: a commit could not be handed to the browser: ' + e);
      }
    },
  },

  ludo_store_load__deps: ['$ludoHost', 'malloc'],
  ludo_store_load: function (dir) {
    var m = ludoHost.store(ludoHost.str(dir)), o = Object.create(null);
    m.forEach(function (v, k) { o[k] = v; });
    return ludoHost.ret(JSON.stringify(o));
  },
  ludo_store_persistent__deps: ['$ludoHost'],
  ludo_store_persistent: function (dir) {
    dir = ludoHost.str(dir);
    ludoHost.store(dir);
    // Node's map outlives a store but not the process: persistent for the tests' purposes.
    return ludoHost.inDb(dir) || typeof window === 'undefined' ? 1 : 0;
  },
  ludo_store_write__deps: ['$ludoHost'],
  ludo_store_write: function (dir, clearAll, ops) {
    dir = ludoHost.str(dir);
    ops = JSON.parse(ludoHost.str(ops));
    var m = ludoHost.store(dir);
    if (clearAll) m.clear();
    ops.forEach(function (o) { if (o.length > 1) m.set(o[0], o[1]); else m.delete(o[0]); });
    if (!ludoHost.inDb(dir)) return;
    // A copy on its way first: what comes after it - the erase it was made
    // for - reaches the disk only once the copy is there.
    if (ludoHost.copying) { ludoHost.copying.held.push([dir, clearAll, ops]); return; }
    ludoHost.commit(dir, clearAll, ops);
  },
  ludo_store_keep__deps: ['$ludoHost', 'malloc'],
  ludo_store_keep: function (dir, name, pairs) {
    dir = ludoHost.str(dir);
    var base = ludoHost.str(name);
    pairs = JSON.parse(ludoHost.str(pairs));
    var kept = ludoHost.copies(base);
    var taken = function (n) { return kept.has(n) || FS.analyzePath(n).exists; };
    name = base;
    for (var n = 2; taken(name); n++) name = base + '-' + n;
    if (ludoHost.inDb(dir)) {
      try {
        // The copy in one transaction of its own, on the disk before it completes.
        var tx = ludoHost.db.transaction('backups', 'readwrite', { durability: 'strict' });
        tx.objectStore('backups').add({ made: Date.now(), values: pairs }, name);
        var c = ludoHost.copying || (ludoHost.copying = { count: 0, held: [] });
        c.count++;
        tx.oncomplete = function () {
          if (ludoHost.copying !== c || --c.count > 0) return;
          ludoHost.copying = null;
          c.held.forEach(function (h) { ludoHost.commit(h[0], h[1], h[2]); });
        };
        tx.onabort = function () {
          // Nothing that waited for it is written, nor anything after: the
          // store on the disk stays as it was, with the profile that was to
          // go. The page starts again from it.
          if (ludoHost.copying !== c) return;
          ludoHost.copying = null;
          ludoHost.db = null;
          console.error('prefs: could not keep a copy of the store (' + tx.error + '); nothing of it is erased, the ' +
                        c.held.length + ' commits after it are not written, and the page starts again from the store');
          var g = ludoHost.g();
          if (g.ludoCopyFailed) g.ludoCopyFailed();
        };
        if (tx.commit) tx.commit();
      } catch (e) {
        console.error('prefs: a copy of the store could not be handed to the browser: ' + e);
        return ludoHost.ret('');
      }
    }
    kept.set(name, new Map(pairs));
    // Its mark in the folder, where the desktop keeps its copy file.
    try { FS.writeFile(name, 'a copy of the store, kept by the page\n'); } catch (e) {}
    return ludoHost.ret(name);
  },

  ludo_online: function () { return typeof navigator === 'undefined' || navigator.onLine !== false ? 1 : 0; },
  ludo_vibrate: function (ms) { if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(ms); },
  ludo_open_url__deps: ['$ludoHost'],
  ludo_open_url: function (url) { if (typeof window !== 'undefined') window.open(ludoHost.str(url), '_blank', 'noopener'); },
  ludo_share__deps: ['$ludoHost'],
  ludo_share: function (text) {
    text = ludoHost.str(text);
    if (typeof navigator === 'undefined') return 0;
    if (navigator.share) {
      navigator.share({ text: text }).catch(function () {});
      return 1;
    }
    if (navigator.clipboard) navigator.clipboard.writeText(text).catch(function () {});
    return 0;
  },
  ludo_keep_awake: function (on) {
    if (typeof navigator === 'undefined' || !navigator.wakeLock) return;
    var g = window;
    if (on && !g.ludoWakeLock) navigator.wakeLock.request('screen').then(function (l) { g.ludoWakeLock = l; }).catch(function () {});
    if (!on && g.ludoWakeLock) { g.ludoWakeLock.release(); g.ludoWakeLock = null; }
  },
  ludo_show_keyboard: function (on) {
    if (typeof document === 'undefined') return;
    var k = document.getElementById('keyboard');
    if (!k) return;
    if (on) k.focus(); else k.blur();
  },

  ludo_fetch_start__deps: ['$ludoHost', 'malloc', 'free'],
  ludo_fetch_start: function (id, url, maxBytes, timeoutMs) {
    url = ludoHost.str(url);
    var done = function (bytes, error) {
      if (!ludoHost.fetches[id]) return;
      delete ludoHost.fetches[id];
      var p = 0, n = 0;
      if (bytes) { n = bytes.length; p = _malloc(Math.max(1, n)); HEAPU8.set(bytes, p); }
      var e = ludoHost.ret(error || '');
      Module['_ludo_fetched'](id, p, n, e);
      if (p) _free(p);
      _free(e);
      if (Module['ludoWake']) Module['ludoWake']();
    };
    if (typeof fetch !== 'function' || typeof AbortController === 'undefined') { setTimeout(function () { ludoHost.fetches[id] = 1; done(null, 'this browser cannot fetch'); }, 0); return; }
    var ctl = new AbortController();
    var timer = setTimeout(function () { ctl.abort(); done(null, 'the transfer took longer than ' + (timeoutMs / 1000) + ' s'); }, timeoutMs);
    ludoHost.fetches[id] = { ctl: ctl, timer: timer };
    fetch(url, { signal: ctl.signal, redirect: 'follow', credentials: 'omit' }).then(function (r) {
      if (!r.ok) throw new Error('the server answered HTTP ' + r.status);
      var len = Number(r.headers.get('content-length') || 0);
      if (len > maxBytes) throw new Error('the picture is larger than ' + maxBytes + ' bytes');
      var reader = r.body.getReader(), parts = [], total = 0;
      var pump = function () {
        return reader.read().then(function (c) {
          if (c.done) {
            var all = new Uint8Array(total), at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            return all;
          }
          total += c.value.length;
          if (total > maxBytes) { ctl.abort(); throw new Error('the picture is larger than ' + maxBytes + ' bytes'); }
          parts.push(c.value);
          return pump();
        });
      };
      return pump();
    }).then(function (bytes) { clearTimeout(timer); done(bytes, ''); }, function (e) {
      clearTimeout(timer);
      // A host that sends no CORS header lands here as a TypeError, like a lost network.
      done(null, e && e.name === 'AbortError' ? 'the transfer was stopped' : String(e && e.message || e));
    });
  },
  ludo_fetch_cancel__deps: ['$ludoHost'],
  ludo_fetch_cancel: function (id) {
    var f = ludoHost.fetches[id];
    if (!f) return;
    delete ludoHost.fetches[id];
    clearTimeout(f.timer);
    f.ctl.abort();
  },
  // The window's surface to the canvas, only the rects that changed: each
  // row of a rect copied into the canvas's image, made opaque, and put back
  // at its place alone.
  ludo_show_rects: function (pixels, w, h, pitch, rects, count) {
    var canvas = Module['canvas'];
    if (!canvas || !canvas.getContext) return;
    var s = Module['ludoShown'] || (Module['ludoShown'] = {});
    if (s.canvas !== canvas) {
      s.canvas = canvas;
      s.ctx = canvas.getContext('2d');
      s.image = null;
    }
    if (!s.ctx) return;
    if (!s.image || s.w !== w || s.h !== h) {
      s.image = s.ctx.createImageData(w, h);
      s.w = w;
      s.h = h;
      s.px = new Int32Array(s.image.data.buffer);
    }
    var px = s.px, rowWords = pitch >> 2, at = rects >> 2;
    for (var i = 0; i < count; i++) {
      var x = HEAP32[at + 4 * i], y = HEAP32[at + 4 * i + 1], rw = HEAP32[at + 4 * i + 2], rh = HEAP32[at + 4 * i + 3];
      if (x < 0) { rw += x; x = 0; }
      if (y < 0) { rh += y; y = 0; }
      rw = Math.min(rw, w - x);
      rh = Math.min(rh, h - y);
      if (rw <= 0 || rh <= 0) continue;
      for (var r = y; r < y + rh; r++) {
        var src = (pixels >> 2) + r * rowWords + x, dst = r * w + x;
        px.set(HEAP32.subarray(src, src + rw), dst);
        for (var k = dst, end = dst + rw; k < end; k++) px[k] |= 0xff000000;
      }
      s.ctx.putImageData(s.image, 0, 0, x, y, rw, rh);
    }
  },
  ludo_now: function () { return performance.now() / 1000; },
});
