// The shell's end of the page channel. Runs in an isolated script world of the top frame
// only, where page script cannot reach it, and is the only code that can post to the native
// message handler (registered in this world alone).
//
// It accepts calls only from the node that the page-facing interface handed over before any
// page script ran, and puts the calling frame's origin in front of each call itself: the
// origin is this world's view of the top document, which page script cannot change.
(function () {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.tamvoIpc;
  if (!handler) return;
  let node = null;
  let originJson = '';

  function reply(id, text) {
    node.dispatchEvent(new CustomEvent('tamvo-ipc-reply', { detail: id + ',' + text }));
  }

  // A call is "<id>,<key>,<name>,<arguments>" with the last three as JSON. The message to the
  // shell is the JSON array [origin, key, name, arguments] with the origin written here, in
  // front of anything the page's world supplied; the shell refuses any other shape.
  function onCall(event) {
    const d = event.detail;
    if (typeof d !== 'string') return;
    const comma = d.indexOf(',');
    if (comma <= 0) return;
    const id = d.slice(0, comma);
    handler.postMessage(originJson + d.slice(comma + 1) + ']').then(function (answer) {
      reply(id, String(answer));
    }, function (error) {
      const text = 'IPC call failed: ' + String(error && error.message || error);
      reply(id, '0' + JSON.stringify(text));
    });
  }

  function onHello(event) {
    if (node) return;
    const target = event.relatedTarget;
    if (!target || target.localName !== 'tamvo-ipc' || target.isConnected) return;
    node = target;
    // A document's origin never changes; this world's view of it is the engine's own.
    originJson = '[' + JSON.stringify(self.origin) + ',';
    window.removeEventListener('tamvo-ipc-hello', onHello, true);
    node.addEventListener('tamvo-ipc-call', onCall);
    node.dispatchEvent(new Event('tamvo-ipc-bound'));
  }

  // Native events: called by the shell in this world with the listener ids, the event name
  // and the payload as JSON text.
  Object.defineProperty(window, '__tamvoIpcEvent', {
    value: function (ids, name, payload) {
      if (!node) return;
      node.dispatchEvent(new CustomEvent('tamvo-ipc-event', { detail: [ids, name, payload] }));
    },
  });

  window.addEventListener('tamvo-ipc-hello', onHello, true);
  window.dispatchEvent(new Event('tamvo-ipc-ready'));
})();
