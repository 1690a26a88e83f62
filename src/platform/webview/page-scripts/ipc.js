// The page side of IPC: window.__VORAM_IPC__ with invoke(cmd, args) and the event listeners.
// Each call is the window's IPC key followed by one JSON message; the native reply is "R" + JSON
// (resolve) or "E" + the error text as JSON (reject with that text).
(function () {
  "use strict";
  // The window's script left the key for this script alone: it goes before any script of the page
  // runs, and lives on only in this closure. Frames inside the page never get it.
  var key = window.__VORAM_IPC_KEY__;
  delete window.__VORAM_IPC_KEY__;
  if (Object.prototype.hasOwnProperty.call(window, "__VORAM_IPC__")) return;
  var channel = window.webkit.messageHandlers.voram;
  // Taken now, so that no page script can stand in for it and read the key off a message.
  var post = channel.postMessage.bind(channel);
  var listeners = new Map();
  var nextId = 1;

  function base64(bytes) {
    var text = "";
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function invoke(cmd, args) {
    var message;
    if (args instanceof ArrayBuffer) {
      message = { cmd: cmd, bytes: base64(new Uint8Array(args)) };
    } else if (ArrayBuffer.isView(args)) {
      message = { cmd: cmd, bytes: base64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength)) };
    } else {
      message = { cmd: cmd, args: args === undefined ? {} : args };
    }
    return post(key + JSON.stringify(message)).then(function (reply) {
      var value = JSON.parse(reply.slice(1));
      if (reply.charAt(0) === "R") return value;
      throw value;
    });
  }

  function listen(event, callback) {
    var id = nextId++;
    listeners.set(id, { event: event, callback: callback });
    return id;
  }

  function unlisten(id) {
    listeners.delete(id);
  }

  function dispatch(message) {
    listeners.forEach(function (entry, id) {
      if (entry.event !== message.event) return;
      try {
        entry.callback({ event: message.event, id: id, payload: message.payload });
      } catch (error) {
        console.error("event listener failed", error);
      }
    });
  }

  Object.defineProperty(window, "__VORAM_IPC__", {
    value: Object.freeze({ invoke: invoke, listen: listen, unlisten: unlisten, dispatch: dispatch }),
  });
})();
