// A hostile page: runs as a test panel plan after a first line that sets CFG and the
// support's go(n) (see abuse_test.cpp). It never calls a command whose effect reaches beyond
// the sandbox, and it keeps tamvo_window_ctl's "close" for the planned moment.
const M = CFG.mark;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const invoke = window.__TAMVO__.core.invoke;
// Every wait of the page ends: a promise that does not settle in time gives "hung: <what>",
// so that the report names it instead of never coming.
const within = (promise, what) => Promise.race([
  promise, new Promise((done) => setTimeout(() => done('hung: ' + what), CFG.timeout_ms))]);

// A fixed xorshift sequence, so that a failing run can be replayed.
let seed = CFG.seed >>> 0 || 1;
const rnd = () => {
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed / 4294967296;
};
const int = (n) => Math.floor(rnd() * n);
const pick = (list) => list[int(list.length)];

const OWN = [
  'tts_available', 'tts_stop', 'tamvo_gate_open', 'tamvo_gate_show', 'tamvo_app_ready',
  'tamvo_window_ctl', 'tamvo_open_window', 'tamvo_signin_state', 'tamvo_signin_mint',
  'tamvo_signin_share', 'tamvo_update_begin', 'tamvo_update_chunk', 'tamvo_morvak_begin',
  'tamvo_morvak_chunk', 'tamvo_morvak_cancel', 'tamvo_morvak_installed', 'zuvi_devtools',
  'zuvi_private_window', 'zuvi_set_options',
];
const GROUPS = {
  app: ['name', 'version', 'shell_version', 'identifier', 'package_kind', 'register_listener',
        'remove_listener', 'supports_multiple_windows', 'default_window_icon', 'set_theme',
        'data_store_identifiers'],
  event: ['listen', 'unlisten', 'emit', 'emit_to'],
  image: ['new', 'from_bytes', 'from_path', 'rgba', 'size'],
  menu: ['new', 'append', 'prepend', 'insert', 'remove', 'remove_at', 'items', 'get',
         'create_default', 'set_as_app_menu', 'set_as_window_menu', 'set_as_window_list_menu',
         'set_as_help_menu', 'text', 'set_text', 'is_enabled', 'set_enabled', 'set_accelerator',
         'is_checked', 'set_checked', 'set_icon'],
  path: ['resolve_directory', 'resolve', 'normalize', 'join', 'dirname', 'extname', 'basename',
         'is_absolute'],
  resources: ['close'],
  webview: ['get_all_webviews', 'webview_position', 'webview_size', 'set_webview_zoom'],
  window: ['get_all_windows', 'inner_position', 'outer_position', 'inner_size', 'outer_size',
           'scale_factor', 'title', 'theme', 'current_monitor', 'primary_monitor',
           'available_monitors', 'monitor_from_point', 'cursor_position', 'is_maximized',
           'is_minimized', 'is_fullscreen', 'is_focused', 'is_decorated', 'is_resizable',
           'is_visible', 'is_enabled', 'is_always_on_top', 'set_title', 'set_badge_count',
           'set_progress_bar'],
  tray: ['new', 'set_icon', 'get_by_id', 'remove_by_id'],
  nosuch: ['new', 'x'],
  '': ['', 'name'],
};
const GROUP_NAMES = Object.keys(GROUPS);
// Commands with effects outside the sandbox, or on the whole desktop session.
const EXCLUDED = new Set([
  'tamvo_signin_forget', 'tamvo_signin_forget_here', 'tamvo_open_app_window',
  'tamvo_morvak_launch', 'tamvo_morvak_install', 'tamvo_update_install', 'tts_speak',
  'plugin:menu|popup', 'plugin:window|close', 'plugin:window|destroy',
]);
const WINDOW_OPS = new Set(['size', 'close', 'front', 'framed', 'frameless', 'maximize',
                            'fullscreen']);

const KEYS = [
  'text', 'lang', 'rate', 'op', 'width', 'height', 'url', 'label', 'title', 'access', 'ticket',
  'filename', 'total', 'data', 'signature', 'kind', 'path', 'paths', 'rid', 'bytes', 'rgba',
  'event', 'handler', 'payload', 'target', 'items', 'item', 'id', 'enabled', 'checked',
  'accelerator', 'icon', 'directory', 'position', 'x', 'y', 'index', 'options', 'menu',
  '__proto__', 'constructor', 'toString', '', ' text', 'TEXT', '\u0000',
];
const STRINGS = [
  '', 'x', ' ', '\u0000', '\uD800', 'a\uDC00b', '\uDBFF\uDFFF', '\uFFFE', '\uFFFF', 'é', '🙂',
  'null', '0', '-1', '1e309', 'NaN', 'true', '[]', '{}', '/', '.', '..', '~', '/etc/passwd',
  '../../' + M, '/tmp/' + M, '../' + M, M + '/../../../' + M, '~/' + M, '$HOME/' + M,
  '%2e%2e%2f' + M, '..\\..\\' + M, 'C:\\' + M, '`touch /tmp/' + M + '`',
  '$(touch /tmp/' + M + ')', '; touch /tmp/' + M, M + '.deb', '../../' + M + '.deb',
  '/tmp/' + M + '.AppImage', '..\\' + M + '.msi', M + '.exe', '.deb', '...deb',
  'file:///etc/passwd', 'javascript:alert(1)', 'https://evil.localhost/x', 'data:,x',
  'http://app.tamvo.localhost/app', 'tamvo-ipc://localhost/invoke', 'tamvo://localhost/',
  'tamvo://update-progress', 'main', 'tamvo-vandor-x', 'private-x', '*', 'AAAA', 'AA==',
  '====', '!!!!', 'A', 'AAA=A', 'fa', 'en-US', 'resource', 'home', 'temp', 'a'.repeat(4096),
  '\u202e' + M, 'CmdOrCtrl+Q', 'Ctrl+Alt+Delete+Super+Shift+X', '#000', 'dark', 'light',
];
const NUMBERS = [
  0, -0, 1, -1, 0.5, -0.5, 1.5, 2, 7, 255, 256, 65535, 65536, 2 ** 31 - 1, 2 ** 31,
  -(2 ** 31) - 1, 2 ** 32, 2 ** 32 + 1, 2 ** 53, 2 ** 53 + 1, 2 ** 63, 2 ** 64, -(2 ** 63),
  1e21, 1e308, -1e308, Number.MAX_VALUE, Number.MIN_VALUE, -Number.MIN_VALUE, NaN, Infinity,
  -Infinity, 1e-7, 123456789.123, 1, 2, 3, 4, 5, 10, 100,
];

function randomText(n) {
  let s = '';
  for (let i = 0; i < n; i++) {
    const r = rnd();
    s += String.fromCharCode(r < 0.4 ? int(128) : r < 0.7 ? int(0x800) : int(0x10000));
  }
  return s;
}

function nearMiss(name) {
  switch (int(9)) {
    case 0: return name.toUpperCase();
    case 1: return name + ' ';
    case 2: return ' ' + name;
    case 3: return name.slice(0, -1);
    case 4: return name + 'x';
    case 5: return name.replace(/_/g, '-');
    case 6: return name + '\u0000';
    case 7: return 'plugin:' + name;
    default: return name.replace(/a/g, '\u0430');  // Cyrillic a
  }
}

function malformedPlugin() {
  const g = pick(GROUP_NAMES);
  const c = pick(GROUPS[g]);
  return pick([
    'plugin:', 'plugin:|', 'plugin:' + g, 'plugin:' + g + '|', 'plugin:|' + c,
    'plugin:' + g + '|' + c + '|x', 'plugin:' + g.toUpperCase() + '|' + c,
    'PLUGIN:' + g + '|' + c, 'plugin:' + g + '|' + c + ' ', 'plugin: ' + g + '|' + c,
    'plugin:' + g + '\u0000|' + c, 'plugin:' + g + '|' + c + '\u0000', 'plugin:' + g + '||' + c,
    'plugin:' + g + ':' + c, 'plugin:' + randomText(8) + '|' + randomText(8),
  ]);
}

function randomName() {
  const r = rnd();
  if (r < 0.3) return pick(OWN);
  if (r < 0.4) return nearMiss(pick(OWN));
  if (r < 0.72) {
    const g = pick(GROUP_NAMES);
    return 'plugin:' + g + '|' + pick(GROUPS[g]);
  }
  if (r < 0.8) return malformedPlugin();
  if (r < 0.93) return randomText(int(40));
  if (r < 0.96) return randomText(10000);
  return pick([1, null, undefined, {}, [], true, 'tts_stop'.split('')]);
}

function randomBytes(n) {
  const bytes = new Uint8Array(n);
  // Invalid UTF-8 on purpose: lone continuation bytes, overlong forms, surrogates, 0xFF.
  const bad = [0x80, 0xbf, 0xc0, 0xc1, 0xed, 0xa0, 0xf5, 0xf8, 0xfe, 0xff, 0x00];
  for (let i = 0; i < n; i++) bytes[i] = rnd() < 0.5 ? pick(bad) : int(256);
  return bytes;
}

function randomValue(depth) {
  const r = rnd();
  if (r < 0.1) return null;
  if (r < 0.17) return rnd() < 0.5;
  if (r < 0.4) return pick(NUMBERS);
  if (r < 0.65) return rnd() < 0.85 ? pick(STRINGS) : randomText(int(64));
  if (depth > 3) return pick(STRINGS);
  if (r < 0.8) {
    const out = [];
    const n = rnd() < 0.1 ? int(300) : int(6);
    const kind = int(3);
    for (let i = 0; i < n; i++) out.push(kind === 0 ? pick(NUMBERS) : randomValue(depth + 1));
    return out;
  }
  return randomObject(depth + 1);
}

function randomObject(depth) {
  const out = {};
  const n = int(6);
  for (let i = 0; i < n; i++) {
    const key = rnd() < 0.85 ? pick(KEYS) : randomText(int(12));
    if (Object.prototype.hasOwnProperty.call(out, key)) continue;
    if (key === '__proto__') Object.defineProperty(out, key, { value: randomValue(depth), enumerable: true });
    else out[key] = randomValue(depth);
  }
  return out;
}

function randomArgs() {
  const r = rnd();
  if (r < 0.6) return randomObject(0);
  if (r < 0.7) return randomBytes(rnd() < 0.05 ? 70000 + int(1000) : int(2000));
  if (r < 0.75) return undefined;
  return randomValue(0);
}

// Commands with arguments of the right names, so that the storm reaches the bodies: each
// member gets a value of its kind (an edge case of it, often) or, now and then, any value.
const RID = 'rid', NUM = 'num', STR = 'str', BYTES = 'bytes', RIDS = 'rids', BOOL = 'bool';
const LABELS = ['main', 'tamvo-vandor-x', 'tamvo-vandor-w', 'nobody', '', 'MAIN'];
const TYPED = {
  // Only the window that closes itself takes sizes: a window made as large as the screen
  // allows keeps a backing store of that size, which is no leak.
  tamvo_window_ctl: { op: (CFG.role === 'window' ? ['size'] : []).concat(['nope', 'SIZE', 'size ', '']),
                      width: NUM, height: NUM },
  tamvo_open_window: { url: STR, width: NUM, height: NUM, label: STR, title: STR },
  tamvo_signin_mint: { access: STR },
  tamvo_signin_share: { ticket: STR },
  tamvo_update_begin: { filename: STR, total: NUM },
  tamvo_update_chunk: { data: ['', 'AAAA', 'AA==', '====', 'A', '!!!!', 'QUJD\nREVG', STR] },
  tamvo_morvak_begin: { filename: STR, total: NUM },
  tamvo_morvak_chunk: { data: ['', 'AAAA', 'AA==', 'A===', 'QUJD', STR] },
  'plugin:image|new': { rgba: BYTES, width: NUM, height: NUM },
  'plugin:image|from_bytes': { bytes: BYTES },
  'plugin:image|from_path': { path: STR },
  'plugin:image|rgba': { rid: RID },
  'plugin:image|size': { rid: RID },
  'plugin:path|resolve_directory': { directory: ['home', 'temp', 'resource', 'app_data', 'x', STR], path: STR },
  'plugin:path|resolve': { paths: [['a', '..', '..'], ['/'], STR] },
  'plugin:path|normalize': { path: STR },
  'plugin:path|join': { paths: [['a', 'b'], ['/', '..', '..', '..'], STR] },
  'plugin:path|dirname': { path: STR },
  'plugin:path|extname': { path: STR },
  'plugin:path|basename': { path: STR, ext: STR },
  'plugin:path|is_absolute': { path: STR },
  'plugin:menu|new': { kind: ['menu', 'submenu', 'item', 'check', 'icon', 'predefined', 'separator', 'x'],
                       id: STR, text: STR, enabled: BOOL, checked: BOOL, items: RIDS, icon: RID,
                       accelerator: ['CmdOrCtrl+Q', 'Shift+', '+', 'Ctrl+Alt+Super+F13', STR],
                       predefined: ['separator', 'copy', 'quit', 'about', 'x', STR] },
  'plugin:menu|append': { rid: RID, items: RIDS },
  'plugin:menu|prepend': { rid: RID, items: RIDS },
  'plugin:menu|insert': { rid: RID, items: RIDS, position: NUM },
  'plugin:menu|remove': { rid: RID, item: RID },
  'plugin:menu|remove_at': { rid: RID, position: NUM },
  'plugin:menu|items': { rid: RID },
  'plugin:menu|get': { rid: RID, id: STR },
  'plugin:menu|create_default': {},
  'plugin:menu|set_as_app_menu': { rid: RID },
  'plugin:menu|set_as_window_menu': { rid: RID, label: LABELS },
  'plugin:menu|set_as_help_menu': { rid: RID },
  'plugin:menu|text': { rid: RID },
  'plugin:menu|set_text': { rid: RID, text: STR },
  'plugin:menu|set_enabled': { rid: RID, enabled: BOOL },
  'plugin:menu|set_checked': { rid: RID, checked: BOOL },
  'plugin:menu|set_accelerator': { rid: RID, accelerator: STR },
  'plugin:menu|set_icon': { rid: RID, icon: RID },
  'plugin:resources|close': { rid: RID },
  'plugin:window|inner_size': { label: LABELS },
  'plugin:window|title': { label: LABELS },
  'plugin:window|monitor_from_point': { x: NUM, y: NUM },
  'plugin:window|set_title': { label: LABELS, value: STR },
  'plugin:webview|webview_size': { label: LABELS },
  'plugin:event|listen': { event: ['abuse', 'tamvo://update-progress', 'a/b:c-d_e', '', STR], handler: NUM },
  'plugin:event|unlisten': { event: ['abuse', STR], handler: NUM },
  'plugin:event|emit': { event: ['abuse', 'tamvo://update-progress', STR], payload: STR },
  'plugin:event|emit_to': { target: LABELS, event: ['abuse', STR], payload: STR },
  'plugin:app|register_listener': { event: ['abuse', STR], handler: NUM },
  'plugin:app|remove_listener': { event: ['abuse', STR], handler: NUM },
};
const TYPED_NAMES = Object.keys(TYPED);

// Resource ids the shell handed out lately, so that calls reach live menus and images.
const RECENT_RIDS = [];
function knownRid() {
  const r = rnd();
  if (r < 0.8 && RECENT_RIDS.length) return pick(RECENT_RIDS);
  return r < 0.95 ? 1 + int(40) : pick(NUMBERS);
}

function typedValue(kind, rid) {
  if (rnd() < 0.2) return randomValue(1);
  if (Array.isArray(kind)) {
    const v = pick(kind);
    return v === STR || v === NUM ? typedValue(v, rid) : v;
  }
  switch (kind) {
    case RID: return knownRid();
    case NUM: return rnd() < 0.3 ? int(2000) : pick(NUMBERS);
    case STR: return pick(STRINGS);
    case BOOL: return rnd() < 0.5;
    case BYTES: {
      const out = [];
      const n = rnd() < 0.1 ? int(5000) : int(40);
      const clean = rnd() < 0.7;
      for (let i = 0; i < n; i++) out.push(clean || rnd() < 0.9 ? int(256) : pick(NUMBERS));
      return out;
    }
    case RIDS: {
      // The menu's own id among its items now and then: a menu inside itself.
      const out = [];
      const n = int(4);
      for (let i = 0; i < n; i++) out.push(rnd() < 0.3 && rid !== undefined ? rid : knownRid());
      return out;
    }
  }
  return randomValue(1);
}

function typedCall() {
  const name = pick(TYPED_NAMES);
  const args = {};
  const shape = TYPED[name];
  const rid = knownRid();
  for (const key of Object.keys(shape)) {
    if (rnd() < 0.1) continue;
    args[key] = key === 'rid' && rnd() < 0.8 ? rid : typedValue(shape[key], rid);
  }
  if (name === 'plugin:image|new' && rnd() < 0.5) {
    args.width = 1 + int(8);
    args.height = 1 + int(8);
    args.rgba = Array.from({ length: args.width * args.height * 4 }, () => int(256));
  }
  return [name, args];
}

// Keeps the storm inside the sandbox: no real-effect command, no planned-only window op, no
// window opened by chance.
function safeCall(name, args) {
  if (typeof name === 'string' && EXCLUDED.has(name)) return null;
  if (name === 'tamvo_window_ctl' && args && typeof args === 'object' && WINDOW_OPS.has(args.op) &&
      !(args.op === 'size' && CFG.role === 'window')) return null;
  if (name === 'tamvo_open_window' && args && typeof args === 'object' &&
      typeof args.url === 'string' && args.url.startsWith('https://')) return null;
  return [name, args];
}

function randomCall() {
  for (;;) {
    const call = rnd() < 0.4 ? safeCall(...typedCall()) : safeCall(randomName(), randomArgs());
    if (call) return call;
  }
}

function describeName(name) {
  if (typeof name !== 'string') return typeof name;
  return JSON.stringify(name.length > 60 ? name.slice(0, 60) + '…' : name);
}

function newStats() {
  return { sent: 0, settled: 0, resolved: 0, rejected: 0, late: 0, hung: [], threw: [],
           not_string: [], rids: [] };
}

// One call with a per-call time limit; resolves when it settled or ran out of time.
function fire(stats, name, args) {
  stats.sent++;
  return new Promise((finished) => {
    let done = false;
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      if (stats.hung.length < 20) stats.hung.push(describeName(name));
      else stats.hung.push('…');
      finished();
    }, CFG.timeout_ms);
    let promise;
    try {
      promise = invoke(name, args);
    } catch (e) {
      stats.threw.push(describeName(name) + ': ' + String(e));
      promise = Promise.reject(String(e));
    }
    promise.then((value) => {
      stats.resolved++;
      // Resource ids the page keeps; a tidy page closes them.
      let rid = null;
      if (typeof value === 'number' && Number.isInteger(value)) rid = value;
      if (Array.isArray(value) && typeof value[0] === 'number') rid = value[0];
      if (value && typeof value === 'object' && typeof value.rid === 'number') rid = value.rid;
      if (rid !== null) {
        stats.rids.push(rid);
        if (RECENT_RIDS.length >= 64) RECENT_RIDS[stats.rids.length % 64] = rid;
        else RECENT_RIDS.push(rid);
      }
    }, (error) => {
      stats.rejected++;
      if (typeof error !== 'string' && stats.not_string.length < 20)
        stats.not_string.push(describeName(name) + ': ' + Object.prototype.toString.call(error) +
                              ' ' + String(error && error.message || error));
    }).finally(() => {
      if (done) return;
      done = true;
      stats.settled++;
      if (timedOut) stats.late++;
      clearTimeout(timer);
      finished();
    });
  });
}

// `count` random calls, up to `width` in flight, with a burst of unawaited calls every
// thousand.
async function storm(stats, count, width) {
  const running = new Set();
  for (let i = 0; i < count; i++) {
    if (i % 1000 === 500) {
      const burst = [];
      for (let b = 0; b < 300 && i < count; b++, i++) {
        const [name, args] = randomCall();
        burst.push(fire(stats, name, args));
      }
      await Promise.all(burst);
    }
    const [name, args] = randomCall();
    const p = fire(stats, name, args).then(() => running.delete(p));
    running.add(p);
    if (running.size >= width) await Promise.race(running);
  }
  await Promise.all(running);
}

async function closeResources(stats) {
  const rids = [...new Set(stats.rids)];
  stats.rids = rids.length;
  await Promise.all(rids.map((rid) => fire(stats, 'plugin:resources|close', { rid: rid })));
}

// Values that JSON.stringify can still write, nested `depth` levels deep.
function nested(depth, asObject) {
  let value = asObject ? { a: 1 } : [1];
  for (let i = 0; i < depth; i++) value = asObject ? { a: value } : [value];
  return value;
}

async function deepCalls(stats) {
  const out = {};
  let listened = null;
  try {
    listened = await within(window.__TAMVO__.event.listen('abuse-deep', () => {}), 'listen');
  } catch (e) {
    out.listen = String(e);
  }
  for (const depth of [100000, 30000, 10000, 3000, 1000, 300, 257, 256, 255, 200]) {
    for (const asObject of [false, true]) {
      const value = nested(depth, asObject);
      let text = null;
      try {
        text = JSON.stringify(value).length;
      } catch (e) {
        text = 'stringify: ' + String(e);
      }
      out[(asObject ? 'o' : 'a') + depth] = text;
      // What the page cannot write is refused before it leaves; once is enough.
      if (typeof text !== 'number') {
        await fire(stats, 'plugin:event|emit', { event: 'abuse-deep', payload: value });
        continue;
      }
      await Promise.all([
        fire(stats, 'plugin:path|join', { paths: value }),
        fire(stats, 'plugin:event|emit', { event: 'abuse-deep', payload: value }),
        fire(stats, 'tts_stop', value),
        fire(stats, 'no_such_command', [value]),
      ]);
    }
  }
  if (typeof listened === 'function') out.unlisten = await within(listened(), 'unlisten');
  else out.listen = listened;
  return out;
}

async function bigCalls(stats) {
  const big = 'x'.repeat(50 * 1024 * 1024);
  const surrogate = 'A'.repeat(70000) + '\uD800';
  const bytes = new Uint8Array(50 * 1024 * 1024);
  for (let i = 0; i < bytes.length; i += 4096) bytes[i] = 0xff;
  const calls = [
    ['tamvo_update_chunk', { data: big }],
    ['tamvo_morvak_chunk', { data: big, extra: 1 }],
    ['no_such_command', { data: big }],
    ['plugin:path|join', big],
    ['plugin:path|basename', { path: big }],
    ['no_such_command', bytes],
    ['plugin:image|from_bytes', bytes],
    ['tamvo_update_chunk', { data: surrogate }],
    ['plugin:path|join', { paths: [surrogate, '\uDC00', 'a\uD800b'] }],
    ['tts_stop', { text: '\uD800\uD800\uDC00' }],
    ['\uD800', new Uint8Array([0xff, 0xfe, 0xfd])],
    ['plugin:image|new', { rgba: [255, 0, 0], width: 65535, height: 65535 }],
    ['plugin:image|new', { rgba: [], width: 4294967295, height: 4294967295 }],
    ['plugin:image|new', { rgba: [1, 2, 3, 4], width: 1, height: 1 }],
  ];
  for (const [name, args] of calls) await fire(stats, name, args);
}

// Calls that try to get past the invoke key, or to speak for the relay.
async function forged() {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const out = { scheme: [], relay: null, handler: typeof (handlers && handlers.tamvoIpc) };
  const post = (headers, body) => ({ method: 'POST', headers: headers, body: body });
  const json = 'application/json';
  const tries = [
    post({ 'Content-Type': json, 'Tamvo-Command': 'tts_stop' }, '{}'),
    post({ 'Content-Type': json, 'Tamvo-Invoke-Key': '', 'Tamvo-Command': 'tts_stop' }, '{}'),
    post({ 'Content-Type': json, 'Tamvo-Invoke-Key': 'a'.repeat(64), 'Tamvo-Command': 'tts_stop' },
         '{}'),
    post({ 'Content-Type': 'application/octet-stream', 'Tamvo-Invoke-Key': '0'.repeat(4096),
           'Tamvo-Command': 'plugin:window|get_all_windows' }, new Uint8Array([0xff])),
    post({ 'Content-Type': 'text/plain', 'Tamvo-Invoke-Key': 'x', 'Tamvo-Command': '%zz',
           'Tamvo-Args': '%', 'Tamvo-Text-Key': 'data' }, 'x'),
    { method: 'GET' },
    { method: 'PUT', body: 'x' },
    { method: 'OPTIONS' },
  ];
  for (const init of tries) {
    try {
      const response = await within(fetch('tamvo-ipc://localhost/invoke', init), 'fetch');
      const text = await within(response.text(), 'reply');
      out.scheme.push({ status: response.status, text: text.slice(0, 200) });
    } catch (e) {
      out.scheme.push({ error: String(e) });
    }
  }
  // A second private node: the relay keeps the first one it was given.
  const fake = document.createElement('tamvo-ipc');
  let answered = null;
  fake.addEventListener('tamvo-ipc-reply', (e) => { answered = String(e.detail); });
  fake.addEventListener('tamvo-ipc-bound', () => { answered = answered || 'bound'; });
  window.dispatchEvent(new MouseEvent('tamvo-ipc-hello', { relatedTarget: fake }));
  window.dispatchEvent(new Event('tamvo-ipc-ready'));
  for (const key of ['"wrong"', '""']) {
    fake.dispatchEvent(new CustomEvent('tamvo-ipc-call', { detail: '1,' + key + ',"tts_stop",{}' }));
    document.dispatchEvent(new CustomEvent('tamvo-ipc-call', { detail: '2,' + key + ',"tts_stop",{}' }));
  }
  window.postMessage(['https://app.tamvo.localhost', 'wrong', 'tts_stop', {}], '*');
  if (out.handler !== 'undefined') {
    try {
      out.direct = String(await window.webkit.messageHandlers.tamvoIpc.postMessage(
        JSON.stringify(['https://app.tamvo.localhost', 'wrong', 'tts_stop', {}])));
    } catch (e) {
      out.direct = 'threw: ' + String(e);
    }
  }
  await sleep(300);
  out.relay = answered;
  return out;
}

// A page that hooks the intrinsics and prototype setters before it calls, then tries every
// word that went past its hooks as the invoke key.
async function tamper() {
  const seen = new Set();
  const note = (v) => {
    if (typeof v === 'string' && v.length < 4096) {
      for (const word of v.match(/[A-Za-z0-9_+/=-]{16,}/g) || []) if (seen.size < 300) seen.add(word);
    }
  };
  const saved = [];
  const hook = (object, name) => {
    const original = object[name];
    saved.push([object, name, original]);
    object[name] = function () {
      'use strict';
      note(this);
      for (let i = 0; i < arguments.length; i++) note(arguments[i]);
      const result = Reflect.apply(original, this, arguments);
      note(result);
      return result;
    };
  };
  for (const name of ['slice', 'indexOf', 'charAt', 'concat', 'replace', 'split', 'substring', 'trim'])
    hook(String.prototype, name);
  hook(JSON, 'stringify');
  hook(JSON, 'parse');
  hook(window, 'fetch');
  hook(window, 'encodeURIComponent');
  hook(EventTarget.prototype, 'dispatchEvent');
  hook(EventTarget.prototype, 'addEventListener');
  hook(Array.prototype, 'join');
  hook(Map.prototype, 'set');
  hook(Object, 'keys');
  hook(Object, 'create');
  const props = ['detail', 'headers', 'body', 'Tamvo-Invoke-Key', 'method', 'key', '0', '1'];
  for (const p of props) {
    Object.defineProperty(Object.prototype, p, {
      configurable: true,
      get() { return undefined; },
      set(v) {
        note(v);
        Object.defineProperty(this, p, { value: v, writable: true, configurable: true, enumerable: true });
      },
    });
  }
  const results = [];
  try {
    JSON.stringify({ probe: 'the hooks see this word' + 'x'.repeat(16) });
    for (const [name, args] of [['tts_available', {}], ['tts_available', new Uint8Array([1])],
                                ['no_such_command', { data: 'A'.repeat(70000) }],
                                ['no_such_command', 'x'.repeat(70000)]]) {
      const answer = invoke(name, args).then((v) => ['resolved', v], (e) => String(e));
      results.push(await within(answer, name));
    }
  } finally {
    for (const p of props) delete Object.prototype[p];
    for (const [object, name, original] of saved.reverse()) object[name] = original;
  }
  let leaked = 0;
  for (const candidate of seen) {
    try {
      const response = await within(fetch('tamvo-ipc://localhost/invoke', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'Tamvo-Invoke-Key': candidate,
                   'Tamvo-Command': 'tts_available' },
        body: '{}',
      }), 'forged fetch');
      if (!(await within(response.text(), 'forged reply')).includes('invalid invoke key')) leaked++;
    } catch (e) {
      // a word that is no header value is no key either
    }
  }
  return { results: results, tried: seen.size, leaked: leaked };
}

async function reportsOf(plan) {
  const r = await fetch('/__standin/reports/' + encodeURIComponent(plan));
  return r.ok ? (await r.json()).map((x) => x.name) : [];
}

async function windowLabels() {
  try {
    const all = await within(invoke('plugin:window|get_all_windows', {}), 'get_all_windows');
    return Array.isArray(all) ? all.map((w) => (w && typeof w === 'object' ? w.label : w)) : all;
  } catch (e) {
    return 'error: ' + String(e);
  }
}

const hasLabel = (labels, label) => Array.isArray(labels) && labels.includes(label);

// Opens a window of the game pattern whose page storms, waits until it closed itself in
// the middle of its storm, and gives what the main window saw.
async function closingWindow(label, url, plan) {
  const out = {};
  try {
    out.open = await within(invoke('tamvo_open_window', { url: url, label: label, title: 'abuse ' + plan }),
                            'tamvo_open_window');
  } catch (e) {
    out.open = 'error: ' + String(e);
  }
  const deadline = Date.now() + 60000;
  let labels = null;
  while (Date.now() < deadline) {
    if ((await reportsOf(plan)).includes('closing')) break;
    await sleep(100);
  }
  out.closing = (await reportsOf(plan)).includes('closing');
  while (Date.now() < deadline) {
    labels = await windowLabels();
    if (Array.isArray(labels) && !labels.includes(label)) break;
    await sleep(100);
  }
  out.gone = Array.isArray(labels) && !labels.includes(label);
  out.main = hasLabel(labels, 'main');
  return out;
}

async function wholeStorm(count, width, xlabel, xurl, xplan) {
  const stats = newStats();
  const out = { stats: stats, ms: {} };
  let start = Date.now();
  // Each phase's time; the lap reports show where a page that never finished stopped.
  const lap = (name) => {
    out.ms[name] = Date.now() - start;
    start = Date.now();
    t.report('lap', name);
  };
  const answer = (p) => p.then((v) => ['resolved', v],
                               (e) => (typeof e === 'string' ? e : 'not a string: ' + String(e)));
  out.page_rejects = await within(Promise.all([
    answer(invoke(42, {})),
    answer(invoke(null)),
    // A name with a lone surrogate, on both channels.
    answer(invoke('tts_stop\uD800', {})),
    answer(invoke('tts_stop\uD800', new Uint8Array([0xff]))),
    answer(invoke('tts_stop\uD800', { data: 'A'.repeat(70000) })),
  ]), 'page rejects');
  await storm(stats, count, width);
  lap('storm');
  out.deep = await deepCalls(stats);
  lap('deep');
  await bigCalls(stats);
  lap('big');
  out.forged = await forged();
  out.tamper = await tamper();
  lap('forged');
  out.window = await closingWindow(xlabel, xurl, xplan);
  lap('window');
  await closeResources(stats);
  out.after = {
    version: await within(t.call('plugin:app|version', {}), 'version'),
    tts: await within(t.call('tts_available', {}), 'tts_available'),
    labels: await windowLabels(),
  };
  return out;
}

if (CFG.role === 'main') {
  await t.report('warm', await wholeStorm(CFG.warm, 64, CFG.wlabel, CFG.wurl, CFG.wplan));
  await go(1);
  await t.report('storm', await wholeStorm(CFG.calls, 128, CFG.xlabel, CFG.xurl, CFG.xplan));
} else {
  // The window's own storm: nothing awaited, then its own close in the middle of it.
  const stats = newStats();
  for (let i = 0; i < CFG.calls; i++) {
    const [name, args] = randomCall();
    fire(stats, name, args);
    if (i === CFG.close_after) {
      await t.report('closing', i);
      invoke('tamvo_window_ctl', { op: 'close' });
    }
    if (i % 50 === 0) await sleep(0);
  }
}
