// The page's start: the program's stdout and stderr go to the console, as a
// desktop program's go to its terminal; where it cannot start at all, the
// page says why in words, with what to do, and the console has the line.
'use strict';
(() => {
  const status = document.getElementById('vorlan-status');
  const say = (...parts) => {
    status.replaceChildren(...parts.map(part => {
      if (typeof part === 'string') return part;
      const code = document.createElement('code');
      code.textContent = part.code;
      return code;
    }));
    status.hidden = false;
  };
  const serveIt = ['Serve this folder over HTTP instead: run ', { code: 'python3 -m http.server --bind 127.0.0.1 8000' },
                   ' in it, then open http://127.0.0.1:8000/vorlan.html.'];
  const cannotStart = (reason, ...explained) => {
    console.error(`vorlan: cannot start: ${reason}`);
    say(...explained);
  };

  if (typeof WebAssembly !== 'object') {
    say('Vorlan is a program that runs in the page: this needs WebAssembly, which this browser does not offer.');
    return;
  }
  const moduleNotLoaded = reason => {
    if (location.protocol === 'file:')
      cannotStart(reason, 'Vorlan cannot start from a file opened on disk: this browser loads WebAssembly over ' +
                  'HTTP only. ', ...serveIt);
    else
      cannotStart(reason, 'Vorlan cannot start: its program, vorlan.wasm, could not be loaded from the server. ' +
                  'Put all of the page\'s files in one folder of the server, or ', ...serveIt);
  };
  // The module's bytes: over HTTP, compiled as they arrive, from this moment
  // on, while the script that instantiates it loads and runs; from disk
  // (which Firefox allows a page beside it), read whole.
  const compiled = location.protocol === 'file:'
    ? new Promise((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open('GET', 'vorlan.wasm');
      request.responseType = 'arraybuffer';
      request.onload = () => (request.response ? resolve(request.response) : reject(new Error('nothing read')));
      request.onerror = () => reject(new Error('the browser refused to read vorlan.wasm from disk'));
      request.send();
    }).then(bytes => WebAssembly.compile(bytes))
    : fetch('vorlan.wasm', { credentials: 'same-origin' }).then(response => {
      if (!response.ok) throw new Error(`vorlan.wasm: the server answered ${response.status} ${response.statusText}`);
      return WebAssembly.compileStreaming(response);
    });
  compiled.catch(() => {});  // said once the program asks for it, below
  const instantiate = imports => compiled.then(module => WebAssembly.instantiate(module, imports)
    .then(instance => ({ instance, module })));

  globalThis.Module = {
    print: text => console.log(text),
    printErr: text => console.error(text),
    instantiateWasm: (imports, receive) => {
      instantiate(imports).then(result => receive(result.instance, result.module),
                                error => moduleNotLoaded(String(error?.message ?? error)));
      return {};  // instantiated later, as the module arrives
    },
    // Emscripten's last word where the program ran out of memory or stopped
    // on a fault: the page would otherwise stay as it was.
    onAbort: what => {
      const reason = String(what ?? 'stopped');
      // Emscripten's words for a heap that cannot grow; a fault such as
      // "memory access out of bounds" is no shortage, and is said as it is.
      if (/\bOOM\b|out of memory|Cannot enlarge memory/i.test(reason))
        cannotStart(reason, 'Vorlan ran out of memory and has stopped. Close some tabs or programs, then reload ' +
                    'the page to start it again.');
      else
        cannotStart(reason, `Vorlan has stopped (${reason}). Reload the page to start it again.`);
      Module.vorlanExitCode ??= 1;
    },
  };
  const script = document.createElement('script');
  script.src = 'vorlan.js';
  script.onerror = () => {
    if (location.protocol === 'file:')
      cannotStart('vorlan.js could not be loaded', 'Vorlan cannot start from a file opened on disk here. ', ...serveIt);
    else
      cannotStart('vorlan.js could not be loaded', 'Vorlan cannot start: its script, vorlan.js, could not be ' +
                  'loaded from the server. Put all five of the page\'s files in one folder, or ', ...serveIt);
  };
  document.body.appendChild(script);
})();
