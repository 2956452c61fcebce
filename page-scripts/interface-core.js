// The page-facing wrappers of the shell's core queries, added to window.__TAMVO__ after the
// base interface (interface.js) has defined it. Each wrapper is one
// core.invoke("plugin:<group>|<command>", args); ids of images, menus and menu items are
// resource ids (numbers) that resources.close(rid) gives back. Optional `label` arguments
// name another window; by default a query is about the calling window.
(function () {
  'use strict';
  const base = window.__TAMVO__;
  if (!base || !base.core || typeof base.core.invoke !== 'function' || base.menu && base.menu.popup) {
    return;
  }
  const invoke = base.core.invoke;
  const freeze = Object.freeze;
  const keys = Object.keys;
  const isView = ArrayBuffer.isView;
  const ArrayBufferCtor = ArrayBuffer;
  const Uint8ArrayCtor = Uint8Array;

  function call(group, command, args) {
    return invoke('plugin:' + group + '|' + command, args === undefined ? {} : args);
  }
  // A query whose only argument is the optional window label.
  function about(group, command) {
    return function (label) {
      return call(group, command, label === undefined ? {} : { label: label });
    };
  }
  function ofResource(group, command) {
    return function (rid) { return call(group, command, { rid: rid }); };
  }

  const windowQueries = {
    getAll: function () { return call('window', 'get_all_windows'); },
    monitorFromPoint: function (x, y, label) {
      const args = { x: x, y: y };
      if (label !== undefined) args.label = label;
      return call('window', 'monitor_from_point', args);
    },
  };
  const windowNames = {
    innerPosition: 'inner_position', outerPosition: 'outer_position', innerSize: 'inner_size',
    outerSize: 'outer_size', scaleFactor: 'scale_factor', title: 'title', theme: 'theme',
    currentMonitor: 'current_monitor', primaryMonitor: 'primary_monitor',
    availableMonitors: 'available_monitors', cursorPosition: 'cursor_position',
    isMaximized: 'is_maximized', isMinimized: 'is_minimized', isFullscreen: 'is_fullscreen',
    isFocused: 'is_focused', isDecorated: 'is_decorated', isResizable: 'is_resizable',
    isMaximizable: 'is_maximizable', isMinimizable: 'is_minimizable', isClosable: 'is_closable',
    isVisible: 'is_visible', isEnabled: 'is_enabled', isAlwaysOnTop: 'is_always_on_top',
    activityName: 'activity_name', sceneIdentifier: 'scene_identifier',
    toggleMaximize: 'internal_toggle_maximize',
  };
  keys(windowNames).forEach(function (name) {
    windowQueries[name] = about('window', windowNames[name]);
  });

  const webview = {
    getAll: function () { return call('webview', 'get_all_webviews'); },
    position: about('webview', 'webview_position'),
    size: about('webview', 'webview_size'),
    toggleDevtools: about('webview', 'internal_toggle_devtools'),
  };

  const app = {
    getName: function () { return call('app', 'name'); },
    getVersion: function () { return call('app', 'version'); },
    getShellVersion: function () { return call('app', 'shell_version'); },
    getIdentifier: function () { return call('app', 'identifier'); },
    getPackageKind: function () { return call('app', 'package_kind'); },
    supportsMultipleWindows: function () { return call('app', 'supports_multiple_windows'); },
    // Application events reach the window's event listeners: the handler gets {name, payload}.
    listen: function (name, handler) { return base.event.listen(name, handler); },
  };

  function pathOf(command) {
    return function (path) { return call('path', command, { path: path }); };
  }
  const path = {
    resolveDirectory: function (directory, sub) {
      const args = { directory: directory };
      if (sub !== undefined) args.path = sub;
      return call('path', 'resolve_directory', args);
    },
    resolve: function () { return call('path', 'resolve', { paths: Array.from(arguments) }); },
    join: function () { return call('path', 'join', { paths: Array.from(arguments) }); },
    normalize: pathOf('normalize'),
    dirname: pathOf('dirname'),
    extname: pathOf('extname'),
    basename: function (p, ext) {
      const args = { path: p };
      if (ext !== undefined) args.ext = ext;
      return call('path', 'basename', args);
    },
    isAbsolute: pathOf('is_absolute'),
  };

  const image = {
    create: function (rgba, width, height) {
      return call('image', 'new', { rgba: Array.from(rgba), width: width, height: height });
    },
    // Bytes of an image file (PNG, JPEG, …): a typed array travels as a raw body.
    fromBytes: function (bytes) {
      if (bytes instanceof ArrayBufferCtor || isView(bytes)) return invoke('plugin:image|from_bytes', bytes);
      return call('image', 'from_bytes', { bytes: bytes });
    },
    fromPath: function (p) { return call('image', 'from_path', { path: p }); },
    rgba: function (rid) {
      return call('image', 'rgba', { rid: rid }).then(function (bytes) {
        return Uint8ArrayCtor.from(bytes);
      });
    },
    size: ofResource('image', 'size'),
  };

  function onItems(command) {
    return function (rid, items) {
      return call('menu', command, { rid: rid, items: Array.isArray(items) ? items : [items] });
    };
  }
  function setter(command, key) {
    return function (rid, value) {
      const args = { rid: rid };
      args[key] = value === undefined ? null : value;
      return call('menu', command, args);
    };
  }
  const menu = {
    // options: {kind: "menu"|"submenu"|"item"|"check"|"separator", id, text, enabled, checked,
    // accelerator, icon, items, predefined}; resolves to {rid, kind, id}.
    create: function (options) { return call('menu', 'new', options); },
    createDefault: function () { return call('menu', 'create_default'); },
    append: onItems('append'),
    prepend: onItems('prepend'),
    insert: function (rid, items, position) {
      return call('menu', 'insert', {
        rid: rid, items: Array.isArray(items) ? items : [items], position: position,
      });
    },
    remove: function (rid, item) { return call('menu', 'remove', { rid: rid, item: item }); },
    removeAt: function (rid, position) {
      return call('menu', 'remove_at', { rid: rid, position: position });
    },
    items: ofResource('menu', 'items'),
    get: function (rid, id) { return call('menu', 'get', { rid: rid, id: id }); },
    text: ofResource('menu', 'text'),
    setText: setter('set_text', 'text'),
    isEnabled: ofResource('menu', 'is_enabled'),
    setEnabled: setter('set_enabled', 'enabled'),
    isChecked: ofResource('menu', 'is_checked'),
    setChecked: setter('set_checked', 'checked'),
    setAccelerator: setter('set_accelerator', 'accelerator'),
    setIcon: setter('set_icon', 'icon'),
    setAsAppMenu: ofResource('menu', 'set_as_app_menu'),
    setAsWindowMenu: function (rid, label) {
      const args = { rid: rid };
      if (label !== undefined) args.label = label;
      return call('menu', 'set_as_window_menu', args);
    },
    setAsWindowListMenu: ofResource('menu', 'set_as_window_list_menu'),
    setAsHelpMenu: ofResource('menu', 'set_as_help_menu'),
    // at: {x, y} in the page's pixels; at the pointer when left out.
    popup: function (rid, at, label) {
      const args = { rid: rid };
      if (at !== undefined) args.at = at;
      if (label !== undefined) args.label = label;
      return call('menu', 'popup', args);
    },
    // handler(id) runs when the user picks an item of a menu shown in this window; resolves to
    // an unlisten function.
    onAction: function (handler) {
      return base.event.listen('tamvo://menu', function (event) { handler(event.payload.id); });
    },
  };

  const resources = { close: ofResource('resources', 'close') };

  const api = {};
  keys(base).forEach(function (name) { api[name] = base[name]; });
  api.app = freeze(app);
  api.window = freeze(windowQueries);
  api.webview = freeze(webview);
  api.path = freeze(path);
  api.image = freeze(image);
  api.menu = freeze(menu);
  api.resources = freeze(resources);
  Object.defineProperty(window, '__TAMVO__', {
    value: freeze(api),
    enumerable: true,
    configurable: true,
    writable: false,
  });
})();
