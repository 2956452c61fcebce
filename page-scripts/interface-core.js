// The page-facing wrappers of the shell's core commands, laid over the groups of
// window.__TAMVO__ after the base interface (interface.js) has defined it.
//
// Every wrapper is one core.invoke("plugin:<group>|<command>", args) and takes either the
// argument object itself or the arguments in the order listed below, for example
//   __TAMVO__.path.join({paths: ['a', 'b']})  or  __TAMVO__.path.join('a', 'b')
//   __TAMVO__.window.title()  or  __TAMVO__.window.title('main')
//   __TAMVO__.menu.setText(rid, 'Save')
// Images, menus and menu items are resource ids (numbers) that resources.close(rid) drops.
// A `label` names another window; by default a query is about the calling window.
(function () {
  'use strict';
  const base = window.__TAMVO__;
  if (!base || !base.core || typeof base.core.invoke !== 'function' ||
      (base.menu && typeof base.menu.onAction === 'function')) {
    return;
  }
  const invoke = base.core.invoke;
  const freeze = Object.freeze;
  const keys = Object.keys;
  const getPrototypeOf = Object.getPrototypeOf;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const ArrayBufferCtor = ArrayBuffer;
  const ObjectProto = Object.prototype;

  function isPlainObject(value) {
    if (value === null || typeof value !== 'object') return false;
    const proto = getPrototypeOf(value);
    return proto === ObjectProto || proto === null;
  }

  // command → its arguments in order; "...name" takes all the rest as a list.
  const groups = {
    app: {
      name: [], version: [], shell_version: [], identifier: [], package_kind: [],
      supports_multiple_windows: [],
    },
    window: {
      get_all_windows: [], inner_position: ['label'], outer_position: ['label'],
      inner_size: ['label'], outer_size: ['label'], scale_factor: ['label'], title: ['label'],
      theme: ['label'], current_monitor: ['label'], primary_monitor: ['label'],
      available_monitors: ['label'], monitor_from_point: ['x', 'y', 'label'],
      cursor_position: ['label'], is_maximized: ['label'], is_minimized: ['label'],
      is_fullscreen: ['label'], is_focused: ['label'], is_decorated: ['label'],
      is_resizable: ['label'], is_maximizable: ['label'], is_minimizable: ['label'],
      is_closable: ['label'], is_visible: ['label'], is_enabled: ['label'],
      is_always_on_top: ['label'], activity_name: [], scene_identifier: [],
      internal_toggle_maximize: ['label'],
    },
    webview: {
      get_all_webviews: [], webview_position: ['label'], webview_size: ['label'],
      internal_toggle_devtools: ['label'],
    },
    path: {
      resolve_directory: ['directory', 'path'], resolve: ['...paths'], normalize: ['path'],
      join: ['...paths'], dirname: ['path'], extname: ['path'], basename: ['path', 'ext'],
      is_absolute: ['path'],
    },
    image: {
      new: ['rgba', 'width', 'height'], from_bytes: ['bytes'], from_path: ['path'],
      rgba: ['rid'], size: ['rid'],
    },
    menu: {
      new: [], create_default: [], append: ['rid', 'items'], prepend: ['rid', 'items'],
      insert: ['rid', 'items', 'position'], remove: ['rid', 'item'],
      remove_at: ['rid', 'position'], items: ['rid'], get: ['rid', 'id'],
      popup: ['rid', 'at', 'label'], set_as_app_menu: ['rid'],
      set_as_window_menu: ['rid', 'label'], set_as_window_list_menu: ['rid'],
      set_as_help_menu: ['rid'], text: ['rid'], set_text: ['rid', 'text'],
      is_enabled: ['rid'], set_enabled: ['rid', 'enabled'],
      set_accelerator: ['rid', 'accelerator'], is_checked: ['rid'],
      set_checked: ['rid', 'checked'], set_icon: ['rid', 'icon'],
    },
    resources: { close: ['rid'] },
  };

  function camel(command) {
    return command.replace(/_([a-z])/g, function (m, c) { return c.toUpperCase(); });
  }

  function wrapper(group, command, names) {
    const name = 'plugin:' + group + '|' + command;
    return function () {
      const given = arguments;
      if (given.length === 1 && isPlainObject(given[0])) return invoke(name, given[0]);
      // Image file bytes travel as a raw body.
      if (command === 'from_bytes' && (given[0] instanceof ArrayBufferCtor || isView(given[0]))) {
        return invoke(name, given[0]);
      }
      const args = {};
      for (let i = 0; i < names.length; i++) {
        const key = names[i];
        if (key.charAt(0) === '.') {
          args[key.slice(3)] = Array.prototype.slice.call(given, i);
          break;
        }
        let value = given[i];
        if (value === undefined) continue;
        if (key === 'items' && !isArray(value)) value = [value];
        if (key === 'rgba' && isView(value)) value = Array.prototype.slice.call(value);
        args[key] = value;
      }
      return invoke(name, args);
    };
  }

  const api = {};
  keys(base).forEach(function (name) { api[name] = base[name]; });
  keys(groups).forEach(function (group) {
    const out = {};
    const before = base[group];
    if (before) keys(before).forEach(function (member) { out[member] = before[member]; });
    const commands = groups[group];
    keys(commands).forEach(function (command) {
      out[camel(command)] = wrapper(group, command, commands[command]);
    });
    if (group === 'window') out.toggleMaximize = out.internalToggleMaximize;
    if (group === 'webview') out.toggleDevtools = out.internalToggleDevtools;
    if (group === 'menu') {
      // handler(id) runs when the user picks an item of a menu shown in this window; resolves
      // to an unlisten function.
      out.onAction = function (handler) {
        return base.event.listen('tamvo://menu', function (event) { handler(event.payload.id); });
      };
    }
    api[group] = freeze(out);
  });
  Object.defineProperty(window, '__TAMVO__', {
    value: freeze(api),
    enumerable: true,
    configurable: true,
    writable: false,
  });
})();
