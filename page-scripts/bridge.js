// The shell's bridge script, run at the start of every document of a window's top frame,
// after the page-facing interface and before any script of the page. Three independent
// sections: the speech bridge, the scope guard and the program-catalogue install bridge.
// Each is wrapped on its own, so that none can break the page or stop the others.
(function () {
  'use strict';

  // Filled in by the build; a copy that was never filled in trusts no platform host.
  var DOMAIN = '@TAMVO_DOMAIN@';
  if (DOMAIN.charAt(0) === '@') DOMAIN = '';

  // Captured before any page script runs, so that a page that later replaces these globals
  // does not change what the bridge calls.
  var win = window;
  var loc = win.location;
  var URLCtor = win.URL;
  var MapCtor = win.Map;
  var PromiseCtor = win.Promise;
  var fetchBound = typeof win.fetch === 'function' ? win.fetch.bind(win) : null;
  var btoaBound = typeof win.btoa === 'function' ? win.btoa.bind(win) : null;
  var AbortCtor = typeof win.AbortController === 'function' ? win.AbortController : null;
  var fromCharCode = String.fromCharCode;
  var addListener = win.addEventListener.bind(win);
  var postToSelf = win.postMessage.bind(win);
  var now = Date.now;
  var hasOwn = Object.prototype.hasOwnProperty;

  function captureInvoke(holder) {
    try {
      if (holder && typeof holder.invoke === 'function') return holder.invoke.bind(holder);
    } catch (e) {}
    return null;
  }
  var publicInvoke = null;
  try {
    publicInvoke = captureInvoke(win.__TAMVO__ && win.__TAMVO__.core);
  } catch (e) {}
  var internalInvoke = null;
  try {
    internalInvoke = captureInvoke(win.__TAMVO_INTERNALS__);
  } catch (e) {}

  // A second injection into the same document leaves everything to the first.
  var injectedBefore = !!win.__TAMVO_DESKTOP_BRIDGE_INSTALLED__;

  function isObject(value) {
    return value !== null && typeof value === 'object';
  }

  function errorText(error) {
    if (typeof error === 'string') return error;
    try {
      if (error && typeof error.message === 'string') return error.message;
      return String(error);
    } catch (e) {
      return 'error';
    }
  }

  function parseUrl(text) {
    try {
      return new URLCtor(text);
    } catch (e) {
      return null;
    }
  }

  function isPlatformHost(host) {
    if (!DOMAIN) return false;
    return host === DOMAIN ||
           (host.length > DOMAIN.length + 1 &&
            host.slice(host.length - DOMAIN.length - 1) === '.' + DOMAIN);
  }

  // ---- 1. Speech bridge --------------------------------------------------------------
  function speechBridge() {
    if (injectedBefore) return;
    win.__TAMVO_DESKTOP_BRIDGE_INSTALLED__ = true;
    win.__TAMVO_DESKTOP__ = true;

    var checkStarted = false;
    var available = false;

    // The first check asks the shell once; every later one, also while the first is still
    // pending, answers at once with what is known so far.
    function checkAvailable() {
      if (checkStarted) return PromiseCtor.resolve(available);
      checkStarted = true;
      var pending = null;
      try {
        if (publicInvoke) pending = publicInvoke('tts_available', {});
      } catch (e) {
        pending = null;
      }
      if (!pending || typeof pending.then !== 'function') return PromiseCtor.resolve(false);
      return PromiseCtor.resolve(pending).then(function (answer) {
        available = !!answer;
        return available;
      }, function () {
        available = false;
        return false;
      });
    }

    function fireAndForget(name, args) {
      try {
        var pending = publicInvoke && publicInvoke(name, args);
        if (pending && typeof pending.then === 'function') pending.then(null, function () {});
      } catch (e) {}
    }

    // An opaque origin ("null") is same-origin with nothing, not even another "null".
    function trustedOrigin(origin) {
      if (typeof origin !== 'string' || origin === 'null') return false;
      if (origin === loc.origin) return true;
      var url = parseUrl(origin);
      if (!url) return false;
      var host = url.hostname;
      return isPlatformHost(host) || host === 'localhost' || host === '127.0.0.1';
    }

    function speechText(value) {
      var text = typeof value === 'string' ? value : '';
      text = text.slice(0, 400);
      // A cut through a surrogate pair would leave half a character that cannot be sent.
      var last = text.charCodeAt(text.length - 1);
      if (last >= 0xd800 && last <= 0xdbff) text = text.slice(0, -1);
      return text.trim();
    }

    function onSpeak(data) {
      var text = speechText(data.text);
      if (!text) return;
      var lang = typeof data.lang === 'string' ? data.lang : 'fa-IR';
      var rate = typeof data.rate === 'number' && data.rate > 0 && data.rate <= 2 ? data.rate : 1.0;
      checkAvailable().then(function (ok) {
        if (ok) fireAndForget('tts_speak', { text: text, lang: lang, rate: rate });
      });
    }

    function onPing(event) {
      var source = event.source;
      var origin = event.origin;
      checkAvailable().then(function (ok) {
        if (!ok) return;
        try {
          (source || win).postMessage({ type: 'tamvo.tts.pong' }, origin === 'null' ? '*' : origin);
        } catch (e) {}
      });
    }

    addListener('message', function (event) {
      try {
        var data = event.data;
        if (!isObject(data)) return;
        var type = data.type;
        if (typeof type !== 'string' || type.indexOf('tamvo.tts.') !== 0) return;
        if (!trustedOrigin(event.origin)) return;
        if (type === 'tamvo.tts.speak') onSpeak(data);
        else if (type === 'tamvo.tts.stop') {
          if (available) fireAndForget('tts_stop', {});
        } else if (type === 'tamvo.tts.ping') onPing(event);
      } catch (e) {}
    });
  }

  // ---- 2. Scope guard ----------------------------------------------------------------
  var LAUNCHER_PATHS = ['', '/', '/index.html', '/index.htm', '/home'];
  var STOP_KEYS = ['auth', 'next', 'redirect', 'share', 'tamvo_sso', 'signin', 'login', 'ticket'];
  var BOUNCE_KEY = 'tamvo.scope.bounce';
  var BOUNCE_WINDOW_MS = 15000;

  function sameOrigin(a, b) {
    return a.protocol === b.protocol && a.host === b.host;
  }

  function isLauncherPath(path) {
    return LAUNCHER_PATHS.indexOf(path) >= 0;
  }

  // Where a window that shows `current` (reached from `referrer`) goes back to: the start
  // address, or '' to stay.
  function scopeTarget(start, current, referrer) {
    try {
      var startUrl = parseUrl(String(start));
      var currentUrl = parseUrl(String(current));
      if (!startUrl || !currentUrl) return '';
      if (!sameOrigin(startUrl, currentUrl)) return '';
      var panel = /^\/app\/([^\/]+)/.exec(startUrl.pathname);
      if (!panel) return '';
      var ownPath = '/app/' + panel[1];
      if (ownPath === '/app/browser') return '';
      var path = currentUrl.pathname;
      if (path === ownPath || path.indexOf(ownPath + '/') === 0) return '';
      for (var i = 0; i < STOP_KEYS.length; i++) {
        if (currentUrl.searchParams.has(STOP_KEYS[i])) return '';
      }
      if (isLauncherPath(path)) return startUrl.href;
      if (referrer) {
        var from = parseUrl(String(referrer));
        if (from && sameOrigin(startUrl, from) && isLauncherPath(from.pathname)) return startUrl.href;
      }
    } catch (e) {}
    return '';
  }

  function scopeGuard() {
    if (win.__TV_SCOPE_GUARD__) return;
    win.__TV_SCOPE_GUARD__ = true;
    win.__tvScopeTarget = scopeTarget;
    if (win.top !== win.self) return;
    var start = win.__TV_PANEL_URL;
    if (typeof start !== 'string' || !start) return;
    var current = loc.href;
    var referrer = '';
    try {
      referrer = document.referrer || '';
    } catch (e) {}
    var target = scopeTarget(start, current, referrer);
    if (!target) return;

    var move = '';
    try {
      var storage = win.sessionStorage;
      var stored = storage.getItem(BOUNCE_KEY);
      var count = 0;
      var at = now();
      if (stored !== null) {
        var record = JSON.parse(stored);
        if (isObject(record) && typeof record.t === 'number' && typeof record.n === 'number' &&
            at - record.t < BOUNCE_WINDOW_MS)
          count = Math.trunc(record.n);
      }
      if (count >= 3) return;
      storage.setItem(BOUNCE_KEY, JSON.stringify({ n: count + 1, t: at }));
      move = target;
    } catch (e) {
      // No usable session storage: the count travels in the address instead.
      var seen = /[?&]tvb=(\d+)/.exec(loc.search);
      var bounces = seen ? parseInt(seen[1], 10) : 0;
      if (bounces >= 2) return;
      var next = parseUrl(target);
      if (!next) return;
      next.searchParams.set('tvb', String(bounces + 1));
      move = next.href;
    }
    loc.replace(move);
  }

  // ---- 3. Program-catalogue install bridge -------------------------------------------
  var CATALOGUE_PATH = '/app/morvak-desktop';
  var FLUSH_BYTES = 2 * 1024 * 1024;
  var PROGRESS_MS = 500;
  var SIZE_TOLERANCE = 4096;

  function escapeRegExp(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  }

  function toBase64(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 32768) {
      parts.push(fromCharCode.apply(null, bytes.subarray(i, i + 32768)));
    }
    return btoaBound(parts.join(''));
  }

  function installBridge() {
    if (injectedBefore) return;
    var path = loc.pathname;
    if (path !== CATALOGUE_PATH && path.indexOf(CATALOGUE_PATH + '/') !== 0) return;
    var invoke = publicInvoke || internalInvoke;
    if (!invoke) return;
    var tamvoAddress = DOMAIN
        ? new RegExp('^https://([a-z0-9-]+\\.)*' + escapeRegExp(DOMAIN) + '/', 'i')
        : null;
    var jobs = new MapCtor();
    // The shell holds one catalogue download at a time, so installs run one after another.
    var queue = PromiseCtor.resolve();

    function call(name, args) {
      try {
        return PromiseCtor.resolve(invoke(name, args));
      } catch (e) {
        return PromiseCtor.reject(e);
      }
    }

    // Copies the own fields of `from` (which may be absent) onto `to`.
    function assignOwn(to, from) {
      for (var name in from) {
        if (hasOwn.call(from, name)) to[name] = from[name];
      }
      return to;
    }

    function reply(op, fields) {
      try {
        postToSelf(assignOwn({ tamvoMorvakReply: 1, op: op }, fields), loc.origin);
      } catch (e) {}
    }

    function state(key, name, extra) {
      reply('state', assignOwn({ key: key, state: name }, extra));
    }

    function onInstalled(request) {
      call('tamvo_morvak_installed', {}).then(function (apps) {
        reply('installed', { id: request.id, apps: Array.isArray(apps) ? apps : [] });
      }, function () {
        reply('installed', { id: request.id, apps: [] });
      });
    }

    function onLaunch(request) {
      var target = request.path === undefined || request.path === null ? '' : String(request.path);
      call('tamvo_morvak_launch', { path: target }).then(function () {
        reply('launched', { id: request.id });
      }, function (error) {
        reply('launched', { id: request.id, error: errorText(error) });
      });
    }

    function onCancel(request) {
      var job = jobs.get(request.key);
      if (!job) return;
      job.cancelled = true;
      if (job.abort) {
        try {
          job.abort.abort();
        } catch (e) {}
      }
    }

    function fileNameOf(url, key) {
      var base = url.split('?')[0];
      var segment = base.slice(base.lastIndexOf('/') + 1);
      if (!segment) segment = key + '.exe';
      return decodeURIComponent(segment);
    }

    async function download(job, request) {
      var key = job.key;
      var response = await fetchBound(request.url, {
        credentials: 'include',
        signal: job.abort ? job.abort.signal : undefined,
      });
      if (!response.ok || !response.body) throw new Error('download ' + response.status);
      var lastAt = now();
      var length = Number(response.headers.get('Content-Length'));
      var total = length > 0 ? length : job.size;
      await call('tamvo_morvak_begin', { filename: job.fileName, total: total > 0 ? total : null });

      var reader = response.body.getReader();
      var pieces = [];
      var buffered = 0;
      var received = 0;
      var lastReceived = 0;
      async function flush() {
        var whole = new Uint8Array(buffered);
        var offset = 0;
        for (var i = 0; i < pieces.length; i++) {
          whole.set(pieces[i], offset);
          offset += pieces[i].length;
        }
        pieces = [];
        buffered = 0;
        await call('tamvo_morvak_chunk', { data: toBase64(whole) });
      }
      for (;;) {
        var read = await reader.read();
        if (job.cancelled) throw new Error('cancelled');
        if (read.done) break;
        var bytes = read.value;
        pieces.push(bytes);
        buffered += bytes.length;
        received += bytes.length;
        var at = now();
        if (at - lastAt >= PROGRESS_MS) {
          var rate = Math.floor(((received - lastReceived) * 1000) / (at - lastAt));
          reply('progress', { key: key, received: received, total: total, rate: rate });
          lastAt = at;
          lastReceived = received;
        }
        if (buffered >= FLUSH_BYTES) await flush();
      }
      if (buffered > 0) await flush();
      reply('progress', { key: key, received: received, total: total || received, rate: 0 });
      state(key, 'verifying');
      if (job.size && Math.abs(received - job.size) > SIZE_TOLERANCE)
        throw new Error('size differs from the catalogue');
      state(key, 'installing');
      return call('tamvo_morvak_install', {
        kind: typeof request.kind === 'string' ? request.kind : null,
        signature: typeof request.signature === 'string' ? request.signature : null,
      });
    }

    function forget(job) {
      if (jobs.get(job.key) === job) jobs.delete(job.key);
    }

    async function runJob(job, request) {
      var result;
      try {
        result = await download(job, request);
      } catch (error) {
        forget(job);
        try {
          await call('tamvo_morvak_cancel', {});
        } catch (e) {}
        state(job.key, job.cancelled ? 'cancelled' : 'failed', { reason: errorText(error) });
        return;
      }
      forget(job);
      if (result && result.exit === 0) {
        state(job.key, 'installed', { path: typeof result.path === 'string' ? result.path : '' });
      } else {
        var exit = result && result.exit !== undefined && result.exit !== null ? result.exit : '?';
        state(job.key, 'failed', { reason: 'installer exit ' + exit });
      }
    }

    function onInstall(request) {
      var key = request.key;
      var url = request.url;
      if (typeof url !== 'string' || !tamvoAddress || !tamvoAddress.test(url)) {
        state(key, 'failed', { reason: 'not a Tamvo address' });
        return;
      }
      var job = { key: key, cancelled: false, abort: AbortCtor ? new AbortCtor() : null, size: 0 };
      var size = request.size;
      if (typeof size === 'number' && isFinite(size) && size > 0) job.size = Math.floor(size);
      try {
        job.fileName = fileNameOf(url, key);
      } catch (e) {
        state(key, 'failed', { reason: 'bad file name' });
        return;
      }
      jobs.set(key, job);
      state(key, 'downloading');
      queue = queue.then(function () {
        return runJob(job, request);
      }).then(null, function () {});
    }

    addListener('message', function (event) {
      try {
        if (event.source !== win) return;
        var request = event.data;
        if (!isObject(request) || request.tamvoMorvak !== 1) return;
        var op = request.op;
        if (op === 'hello') reply('hello', { ok: true });
        else if (op === 'installed') onInstalled(request);
        else if (op === 'launch') onLaunch(request);
        else if (op === 'cancel') onCancel(request);
        else if (op === 'install') onInstall(request);
      } catch (e) {}
    });
    reply('hello', { ok: true });
  }

  try {
    speechBridge();
  } catch (e) {}
  try {
    scopeGuard();
  } catch (e) {}
  try {
    installBridge();
  } catch (e) {}
})();
