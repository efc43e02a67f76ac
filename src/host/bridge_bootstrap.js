// Runs in the page before any of its own scripts, right after qwebchannel.js. It defines
// window.quelvoHost, the page's only way into the program:
//   quelvoHost.call(name, args) -> Promise of the command's result; rejects with an Error that
//     carries `code` (when the host gave one) and `message`.
//   quelvoHost.on(type, callback) -> function that removes the listener; `callback` receives
//     every push whose "type" is `type`.
// Calls made before the channel is up wait in order and go out as soon as it is.
(function () {
  'use strict';
  if (window.quelvoHost) return;

  var bridge = null;
  var waiting = [];
  var listeners = new Map();

  function settle(replyText, resolve, reject) {
    var reply = null;
    try {
      reply = JSON.parse(replyText);
    } catch (parseError) {
      reply = null;
    }
    if (reply !== null && typeof reply === 'object' && 'ok' in reply) {
      resolve(reply.ok);
      return;
    }
    var failure = reply !== null && typeof reply === 'object' && reply.error ? reply.error : {};
    var error = new Error(typeof failure.message === 'string' ? failure.message : 'Ocurrió un error');
    if (failure.code !== undefined) error.code = failure.code;
    reject(error);
  }

  function send(request) {
    bridge.call(request.name, request.args, function (replyText) {
      settle(replyText, request.resolve, request.reject);
    });
  }

  function deliver(pushText) {
    var push;
    try {
      push = JSON.parse(pushText);
    } catch (parseError) {
      return;
    }
    var callbacks = push && listeners.get(push.type);
    if (!callbacks) return;
    Array.from(callbacks).forEach(function (callback) {
      try {
        callback(push);
      } catch (error) {
        console.error(error);
      }
    });
  }

  function connect() {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.quelvo;
      bridge.pushed.connect(deliver);
      var queued = waiting;
      waiting = [];
      queued.forEach(send);
    });
  }

  var host = {
    call: function (name, args) {
      return new Promise(function (resolve, reject) {
        var argsText;
        try {
          argsText = JSON.stringify(args === undefined ? {} : args);
        } catch (error) {
          argsText = undefined;
        }
        if (typeof argsText !== 'string') {
          var refusal = new Error('Los datos enviados no son un objeto JSON.');
          refusal.code = 'invalid-argument';
          reject(refusal);
          return;
        }
        var request = { name: String(name), args: argsText, resolve: resolve, reject: reject };
        if (bridge) send(request);
        else waiting.push(request);
      });
    },
    on: function (type, callback) {
      var callbacks = listeners.get(type);
      if (!callbacks) {
        callbacks = new Set();
        listeners.set(type, callbacks);
      }
      callbacks.add(callback);
      return function () {
        callbacks.delete(callback);
      };
    },
  };

  Object.defineProperty(window, 'quelvoHost', {
    value: Object.freeze(host),
    writable: false,
    configurable: false,
    enumerable: false,
  });
  connect();
})();
