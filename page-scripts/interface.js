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
  const parseJson = JSON.parse;
  const create = Object.create;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const isArray = Array.isArray;
  const keys = Object.keys;
  const isView = ArrayBuffer.isView;
  const ArrayBufferCtor = ArrayBuffer;
  const PromiseCtor = Promise;
  const MapCtor = Map;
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

  listenOnNode('tamvo-ipc-reply', function (event) {
    const detail = event.detail;
    if (!isArray(detail) || detail.length !== 2) return;
    const entry = pending.get(detail[0]);
    if (!entry) return;
    pending.delete(detail[0]);
    settle(entry, StringCtor(detail[1]));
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
  // refused. A walk of its own keeps JSON.stringify on its fast path for long texts.
  function refuseNonJson(value, key, depth) {
    const type = typeof value;
    if (type === 'function' || type === 'symbol' || type === 'bigint' ||
        (type === 'object' && value !== null &&
         ((NodeCtor && value instanceof NodeCtor) || (WindowCtor && value instanceof WindowCtor)))) {
      throw new TypeError(describe(value) + (key === null ? '' : ' at key "' + key + '"') +
                          ' cannot be sent');
    }
    // Deeper than this is a cycle or nothing a command reads; JSON.stringify judges it.
    if (type !== 'object' || value === null || depth > 64) return;
    if (isArray(value)) {
      for (let i = 0; i < value.length; i++) refuseNonJson(value[i], StringCtor(i), depth + 1);
      return;
    }
    const names = keys(value);
    for (let i = 0; i < names.length; i++) refuseNonJson(value[names[i]], names[i], depth + 1);
  }

  function sendInline(id, cmd, text) {
    const init = create(null);
    init.detail = [KEY, id, cmd, text];
    dispatchOnNode(new CustomEventCtor('tamvo-ipc-call', init));
  }

  function sendBody(entry, cmd, body, type) {
    const headers = create(null);
    headers['Content-Type'] = type;
    headers['Tamvo-Invoke-Key'] = KEY;
    headers['Tamvo-Command'] = encodeName(cmd);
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
        if (args === undefined) {
          text = '{}';
        } else {
          refuseNonJson(args, null, 0);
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

  function unlisten(name, id) {
    if (!listeners.get(id)) return PromiseCtor.resolve();
    listeners.delete(id);
    return invoke('plugin:event|unlisten', { event: name, handler: id });
  }

  function listen(name, handler) {
    if (typeof handler !== 'function') return PromiseCtor.reject('handler must be a function');
    const id = nextListener++;
    listeners.set(id, [StringCtor(name), handler]);
    return invoke('plugin:event|listen', { event: name, handler: id }).then(function () {
      return function () { return unlisten(StringCtor(name), id); };
    }, function (error) {
      listeners.delete(id);
      throw error;
    });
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

  function core(group, command, args) {
    return invoke('plugin:' + group + '|' + command, args);
  }
  function query(group, command) {
    return function (args) { return core(group, command, args); };
  }

  const api = freeze({
    core: freeze({ invoke: invoke }),
    event: freeze({ listen: listen, once: once, emit: emit, emitTo: emitTo }),
    app: freeze({
      getName: query('app', 'name'),
      getVersion: query('app', 'version'),
      getShellVersion: query('app', 'shell_version'),
      getIdentifier: query('app', 'identifier'),
    }),
    window: freeze({
      getAll: query('window', 'get_all_windows'),
      title: query('window', 'title'),
      innerSize: query('window', 'inner_size'),
      outerSize: query('window', 'outer_size'),
      innerPosition: query('window', 'inner_position'),
      outerPosition: query('window', 'outer_position'),
      scaleFactor: query('window', 'scale_factor'),
      isMaximized: query('window', 'is_maximized'),
      isFullscreen: query('window', 'is_fullscreen'),
      isFocused: query('window', 'is_focused'),
    }),
    webview: freeze({ getAll: query('webview', 'get_all_webviews') }),
    path: freeze({
      resolveDirectory: query('path', 'resolve_directory'),
      join: query('path', 'join'),
      normalize: query('path', 'normalize'),
      dirname: query('path', 'dirname'),
      extname: query('path', 'extname'),
      basename: query('path', 'basename'),
      isAbsolute: query('path', 'is_absolute'),
    }),
    image: freeze({ fromBytes: query('image', 'from_bytes'), size: query('image', 'size') }),
    menu: freeze({ create: query('menu', 'new') }),
    resources: freeze({ close: query('resources', 'close') }),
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
