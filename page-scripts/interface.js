// The page-facing interface of the shell: window.__TAMVO__ (public) and
// window.__TAMVO_INTERNALS__ (internal). Injected into the top frame of every page before the
// page's own scripts.
//
// Security: the invoke key below is the only secret here. It lives in this closure and is
// handed only to intrinsics captured before any page script ran: a bound dispatchEvent on a
// private node that only the isolated-world relay listens on, and a bound fetch with
// null-prototype option objects. Page code cannot observe either.
(function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__TAMVO_INTERNALS__')) return;

  const KEY = '@@TAMVO_INVOKE_KEY@@';
  const IPC_URL = 'tamvo-ipc://localhost/invoke';
  // Larger payloads travel as a request body, which is faster than a script message.
  const INLINE_LIMIT = 64 * 1024;

  const stringify = JSON.stringify;
  const KEY_JSON = stringify(KEY);
  const parseJson = JSON.parse;
  const create = Object.create;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const isArray = Array.isArray;
  const keys = Object.keys;
  const getPrototypeOf = Object.getPrototypeOf;
  const ObjectPrototype = Object.prototype;
  const apply = Reflect.apply;
  const isWellFormed = String.prototype.isWellFormed;
  const isView = ArrayBuffer.isView;
  const ArrayBufferCtor = ArrayBuffer;
  const PromiseCtor = Promise;
  const MapCtor = Map;
  const WeakSetCtor = WeakSet;
  const CustomEventCtor = CustomEvent;
  const MouseEventCtor = MouseEvent;
  const NodeCtor = window.Node;
  const WindowCtor = window.Window;
  const StringCtor = String;
  const encodeName = encodeURIComponent;
  const fetchBound = window.fetch.bind(window);
  const logError = console.error.bind(console);
  const addWindowListener = window.addEventListener.bind(window);
  const removeWindowListener = window.removeEventListener.bind(window);
  const dispatchOnWindow = window.dispatchEvent.bind(window);

  const node = document.createElement('tamvo-ipc');
  const dispatchOnNode = node.dispatchEvent.bind(node);
  const listenOnNode = node.addEventListener.bind(node);

  const pending = new MapCtor();  // call id → [resolve, reject]
  const listeners = new MapCtor();  // listener id → [event name, handler]
  let nextCall = 1;
  let nextListener = 1;
  let relayBound = false;

  // The reply text is a flag ("1" resolved, "0" rejected) followed by the JSON value; a
  // rejection value is the error text itself, never an Error.
  function settle(entry, text) {
    let ok = false;
    let value;
    try {
      ok = text.charAt(0) === '1';
      value = parseJson(text.slice(1));
    } catch (e) {
      ok = false;
      value = 'IPC reply was not understood';
    }
    if (ok) entry[0](value);
    else entry[1](value);
  }

  // Replies and calls cross between the worlds as single strings, which need no copying
  // into the other world: "<id>,<reply text>" back, "<id>,<key>,<name>,<arguments>" there.
  listenOnNode('tamvo-ipc-reply', function (event) {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const comma = detail.indexOf(',');
    const id = +detail.slice(0, comma);
    const entry = pending.get(id);
    if (!entry) return;
    pending.delete(id);
    settle(entry, detail.slice(comma + 1));
  });

  listenOnNode('tamvo-ipc-event', function (event) {
    const detail = event.detail;
    if (!isArray(detail) || detail.length !== 3 || !isArray(detail[0])) return;
    let payload;
    try {
      payload = parseJson(detail[2]);
    } catch (e) {
      return;
    }
    const name = StringCtor(detail[1]);
    const ids = detail[0];
    for (let i = 0; i < ids.length; i++) {
      const entry = listeners.get(ids[i]);
      if (!entry || entry[0] !== name) continue;
      try {
        entry[1](freeze({ name: name, payload: payload }));
      } catch (e) {
        logError(e);
      }
    }
  });

  // Binds the private node to the relay. Whichever of the two scripts runs second completes
  // the hand-shake; the relay takes only the first node it is given.
  function hello() {
    const init = create(null);
    init.relatedTarget = node;
    dispatchOnWindow(new MouseEventCtor('tamvo-ipc-hello', init));
  }
  listenOnNode('tamvo-ipc-bound', function () {
    relayBound = true;
  });
  function onRelayReady() {
    removeWindowListener('tamvo-ipc-ready', onRelayReady, true);
    hello();
  }
  addWindowListener('tamvo-ipc-ready', onRelayReady, true);
  hello();

  function describe(value) {
    if (typeof value === 'function') return 'a function';
    if (typeof value === 'symbol') return 'a Symbol';
    if (typeof value === 'bigint') return 'a BigInt';
    return 'a DOM object';
  }

  // Only plain JSON may cross: anything JSON.stringify would silently drop or mangle is
  // refused. A walk of its own keeps JSON.stringify on its fast path for long texts. `seen`
  // (the objects walked) is made only once an object has members; the walk returns it.
  function refuseNonJson(value, key, depth, seen) {
    const type = typeof value;
    if (type === 'function' || type === 'symbol' || type === 'bigint' ||
        (type === 'object' && value !== null &&
         ((NodeCtor && value instanceof NodeCtor) ||
          (WindowCtor && value instanceof WindowCtor)))) {
      throw new TypeError(describe(value) + (key === null ? '' : ' at key "' + key + '"') +
                          ' cannot be sent');
    }
    // Each object is walked once; cycles and absurd depths are left to JSON.stringify.
    if (type !== 'object' || value === null || depth > 64) return null;
    const array = isArray(value);
    const names = array ? null : keys(value);
    if ((array ? value.length : names.length) === 0) return seen;
    if (seen === null) seen = new WeakSetCtor();
    else if (seen.has(value)) return seen;
    seen.add(value);
    if (array) {
      for (let i = 0; i < value.length; i++)
        seen = refuseNonJson(value[i], StringCtor(i), depth + 1, seen) || seen;
      return seen;
    }
    for (let i = 0; i < names.length; i++)
      seen = refuseNonJson(value[names[i]], names[i], depth + 1, seen) || seen;
    return seen;
  }

  function sendInline(id, cmd, text) {
    const init = create(null);
    init.detail = id + ',' + KEY_JSON + ',' + stringify(cmd) + ',' + text;
    dispatchOnNode(new CustomEventCtor('tamvo-ipc-call', init));
  }

  function sendBody(entry, cmd, body, type, args, textKey) {
    const headers = create(null);
    headers['Content-Type'] = type;
    headers['Tamvo-Invoke-Key'] = KEY;
    // A lone surrogate has no UTF-8 form: refused as the native side refuses it inline.
    try {
      headers['Tamvo-Command'] = encodeName(cmd);
    } catch (e) {
      entry[1]('IPC call refused: malformed message');
      return;
    }
    if (args !== undefined) {
      headers['Tamvo-Args'] = encodeName(args);
      headers['Tamvo-Text-Key'] = encodeName(textKey);
    }
    const init = create(null);
    init.method = 'POST';
    init.headers = headers;
    init.body = body;
    init.cache = 'no-store';
    fetchBound(IPC_URL, init).then(function (response) {
      return response.text();
    }).then(function (text) {
      settle(entry, text);
    }, function (error) {
      entry[1]('IPC request failed: ' + StringCtor(error && error.message || error));
    });
  }

  // The long text member of a plain argument object ({data: <base64>}), sent as the raw
  // request body beside the other members; or null.
  function splitLongText(args) {
    if (typeof args !== 'object' || args === null || isArray(args)) return null;
    const proto = getPrototypeOf(args);
    if (proto !== ObjectPrototype && proto !== null) return null;
    const names = keys(args);
    let longest = null;
    for (let i = 0; i < names.length; i++) {
      const value = args[names[i]];
      if (typeof value === 'string' && value.length > INLINE_LIMIT &&
          (longest === null || value.length > args[longest].length))
        longest = names[i];
    }
    if (longest === null) return null;
    const text = args[longest];
    // A lone surrogate would silently become U+FFFD in a body; JSON refuses it instead.
    if (typeof isWellFormed === 'function' && !apply(isWellFormed, text, [])) return null;
    const rest = create(null);  // a "__proto__" member stays a member
    for (let i = 0; i < names.length; i++) {
      if (names[i] !== longest) rest[names[i]] = args[names[i]];
    }
    refuseNonJson(rest, null, 0, null);
    const restText = stringify(rest);
    // The other members travel in a header; anything large goes as JSON instead.
    if (restText.length > 4 * 1024) return null;
    return [longest, restText, text];
  }

  function invoke(cmd, args) {
    return new PromiseCtor(function (resolve, reject) {
      if (typeof cmd !== 'string') {
        reject('command name must be a string');
        return;
      }
      const entry = [resolve, reject];
      if (args instanceof ArrayBufferCtor || isView(args)) {
        sendBody(entry, cmd, args, 'application/octet-stream');
        return;
      }
      let text;
      try {
        const split = splitLongText(args);
        if (split) {
          sendBody(entry, cmd, split[2], 'text/plain;charset=UTF-8', split[1], split[0]);
          return;
        }
        if (args === undefined) {
          text = '{}';
        } else {
          refuseNonJson(args, null, 0, null);
          text = stringify(args);
        }
      } catch (e) {
        reject('invoke arguments must be JSON: ' + StringCtor(e && e.message || e));
        return;
      }
      if (text === undefined) text = 'null';
      if (!relayBound || text.length > INLINE_LIMIT) {
        sendBody(entry, cmd, text, 'application/json');
        return;
      }
      const id = nextCall++;
      pending.set(id, entry);
      sendInline(id, cmd, text);
    });
  }

  function unlistenWith(command, name, id) {
    if (!listeners.get(id)) return PromiseCtor.resolve();
    listeners.delete(id);
    return invoke(command, { event: name, handler: id });
  }

  // The listener id is chosen here, before the shell knows it, so that no event can arrive
  // for an id the page has not recorded yet.
  function listenWith(listenCommand, unlistenCommand, name, handler) {
    if (typeof handler !== 'function') return PromiseCtor.reject('handler must be a function');
    const id = nextListener++;
    const event = StringCtor(name);
    listeners.set(id, [event, handler]);
    return invoke(listenCommand, { event: event, handler: id }).then(function () {
      return function () { return unlistenWith(unlistenCommand, event, id); };
    }, function (error) {
      listeners.delete(id);
      throw error;
    });
  }

  function listen(name, handler) {
    return listenWith('plugin:event|listen', 'plugin:event|unlisten', name, handler);
  }

  // Application events: the same events, registered through the app group.
  function appListen(name, handler) {
    return listenWith('plugin:app|register_listener', 'plugin:app|remove_listener', name, handler);
  }

  function once(name, handler) {
    let stop = null;
    let fired = false;
    return listen(name, function (event) {
      if (fired) return;
      fired = true;
      if (stop) stop();
      handler(event);
    }).then(function (unlistenFn) {
      stop = unlistenFn;
      if (fired) unlistenFn();
      return unlistenFn;
    });
  }

  function emit(name, payload) {
    return invoke('plugin:event|emit', { event: name, payload: payload });
  }

  function emitTo(label, name, payload) {
    return invoke('plugin:event|emit_to', { target: label, event: name, payload: payload });
  }

  // Thin wrappers of the core command groups: `__TAMVO__.window.innerSize()` calls
  // "plugin:window|inner_size", with an optional argument object.
  function group(name, commands, extra) {
    const out = extra || {};
    for (let i = 0; i < commands.length; i++) {
      const command = commands[i];
      const member = command.replace(/_([a-z])/g, function (m, c) { return c.toUpperCase(); });
      out[member] = function (args) { return invoke('plugin:' + name + '|' + command, args); };
    }
    return freeze(out);
  }

  const api = freeze({
    core: freeze({ invoke: invoke }),
    event: freeze({ listen: listen, once: once, emit: emit, emitTo: emitTo }),
    app: group('app', ['name', 'version', 'shell_version', 'identifier', 'package_kind',
                       'supports_multiple_windows', 'default_window_icon'],
               { listen: appListen }),
    window: group('window', [
      'get_all_windows', 'inner_position', 'outer_position', 'inner_size', 'outer_size',
      'scale_factor', 'title', 'theme', 'current_monitor', 'primary_monitor',
      'available_monitors', 'monitor_from_point', 'cursor_position', 'is_maximized',
      'is_minimized', 'is_fullscreen', 'is_focused', 'is_decorated', 'is_resizable',
      'is_maximizable', 'is_minimizable', 'is_closable', 'is_visible', 'is_enabled',
      'is_always_on_top']),
    webview: group('webview', ['get_all_webviews', 'webview_position', 'webview_size']),
    path: group('path', ['resolve_directory', 'resolve', 'normalize', 'join', 'dirname',
                         'extname', 'basename', 'is_absolute']),
    image: group('image', ['new', 'from_bytes', 'from_path', 'rgba', 'size']),
    menu: group('menu', [
      'new', 'append', 'prepend', 'insert', 'remove', 'remove_at', 'items', 'get', 'popup',
      'create_default', 'set_as_app_menu', 'set_as_window_menu', 'text', 'set_text',
      'is_enabled', 'set_enabled', 'set_accelerator', 'is_checked', 'set_checked', 'set_icon']),
    resources: group('resources', ['close']),
    // Granted, but this shell has no tray service: every call answers "plugin tray not found".
    tray: group('tray', ['new', 'get_by_id', 'remove_by_id', 'set_icon', 'set_menu',
                         'set_tooltip', 'set_title', 'set_visible', 'rect']),
  });

  defineProperty(window, '__TAMVO_INTERNALS__', {
    value: freeze({ invoke: invoke }),
    enumerable: false,
    configurable: true,
    writable: false,
  });
  defineProperty(window, '__TAMVO__', {
    value: api,
    enumerable: true,
    configurable: true,
    writable: false,
  });
})();
