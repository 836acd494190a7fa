// The browser services the game's web build calls (engine/PageWeb.h), as an
// emscripten JS library. Every function runs on the page's main thread.
mergeInto(LibraryManager.library, {
  // Our SDL2 (not emscripten's own) needs these two, which that one would pull in.
  $ludoHost__deps: ['$autoResumeAudioContext', '$dynCall', '$FS'],
  $ludoHost: {
    stores: {},      // data folder -> Map(key -> text), the records as read or written
    db: null,        // the open IndexedDB of the page's store, when there is one
    dbDir: '/ludo',  // the folder whose records live in IndexedDB
    fetches: {},
    g: function () { return typeof globalThis !== 'undefined' ? globalThis : window; },
    str: function (p) { return UTF8ToString(p); },
    ret: function (s) {
      var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
      stringToUTF8(s, p, n);
      return p;
    },
    store: function (dir) {
      if (dir === ludoHost.dbDir && ludoHost.stores[dir]) return ludoHost.stores[dir];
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
  },

  ludo_store_load__deps: ['$ludoHost', 'malloc'],
  ludo_store_load: function (dir) {
    var m = ludoHost.store(ludoHost.str(dir)), o = {};
    m.forEach(function (v, k) { o[k] = v; });
    return ludoHost.ret(JSON.stringify(o));
  },
  ludo_store_persistent__deps: ['$ludoHost'],
  ludo_store_persistent: function (dir) {
    dir = ludoHost.str(dir);
    ludoHost.store(dir);
    // Node's map outlives a store but not the process: persistent for the tests' purposes.
    return (dir === ludoHost.dbDir && ludoHost.db) || typeof window === 'undefined' ? 1 : 0;
  },
  ludo_store_write__deps: ['$ludoHost'],
  ludo_store_write: function (dir, clearAll, ops) {
    dir = ludoHost.str(dir);
    ops = JSON.parse(ludoHost.str(ops));
    var m = ludoHost.store(dir);
    if (clearAll) m.clear();
    ops.forEach(function (o) { if (o.length > 1) m.set(o[0], o[1]); else m.delete(o[0]); });
    if (dir !== ludoHost.dbDir || !ludoHost.db) return;
    var t0 = performance.now();
    try {
      // One commit, one transaction, written through before it completes.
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
  ludo_now: function () { return performance.now() / 1000; },
});
