// The page's start: the program's stdout and stderr go to the console, as a
// desktop program's go to its terminal; where it cannot start at all, the
// page says why in words, with what to do, and the console has the line.
// Its dialog and its last words are the page's, whoever has them to say: the
// program (a message box, its exit) or the page (a program stopped for want of memory).
'use strict';
(() => {
  // The words the page shows where this script never ran.
  document.getElementById('vorlan-no-start')?.remove();
  const status = document.getElementById('vorlan-status');
  const say = (...parts) => {
    status.replaceChildren(...parts.map(part => {
      if (typeof part === 'string') return part;
      const code = document.createElement('code');
      code.textContent = part.code;
      return code;
    }));
    status.classList.remove('vorlan-loading');  // said now, not when the loading words would have been
    status.hidden = false;
  };
  // Said after "…, or " mid-sentence, or as a sentence of its own.
  const serveIt = ({ sentence = false } = {}) =>
    [`${sentence ? 'Serve' : 'serve'} this folder over HTTP instead: run `,
     { code: 'python3 -m http.server --bind 127.0.0.1 8000' }, ' in it, then open http://127.0.0.1:8000/vorlan.html.'];
  const oneFolder = 'Put all of the page\'s files in one folder of the server, or ';
  const cannotStart = (reason, ...explained) => {
    console.error(`vorlan: cannot start: ${reason}`);
    say(...explained);
  };
  const freeMemory = 'Close some tabs or programs, then reload the page to start it again.';

  // A message box: the caption and text, answered by its one button; what the
  // page does once it is answered.
  const showDialog = (caption, text) => {
    const dialog = document.getElementById('vorlan-dialog');
    if (!dialog || typeof dialog.showModal !== 'function') return Promise.resolve();
    dialog.querySelector('h1').textContent = caption;
    dialog.querySelector('p').textContent = text;
    const closed = new Promise(resolve => dialog.addEventListener('close', resolve, { once: true }));
    dialog.showModal();
    dialog.querySelector('button').focus();
    return closed;
  };
  const sayStopped = (exitCode, advice = 'Reload the page to start it again.') => {
    say(`The program has stopped (exit code ${exitCode}). ${advice}`);
    Module.vorlanExitCode = exitCode;
  };
  // A browser refuses the module its memory with a RangeError, in the words of its engine.
  const isShortOfMemory = error => error instanceof RangeError || /out of memory/i.test(String(error?.message));

  if (typeof WebAssembly !== 'object') {
    say('Vorlan is a program that runs in the page: this needs WebAssembly, which this browser does not offer.');
    return;
  }
  // WebKit refuses at the instance, Chromium and Firefox already at the module.
  const compilesWebAssembly = () => {
    try {
      return new WebAssembly.Instance(new WebAssembly.Module(Uint8Array.of(0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00)))
        instanceof WebAssembly.Instance;
    } catch {
      return false;
    }
  };
  // How the module's download went, for the words where it failed.
  const download = { brokeOff: false, arrived: false };
  const moduleNotLoaded = error => {
    const reason = String(error?.message ?? error);
    if (location.protocol === 'file:')
      cannotStart(reason, 'Vorlan cannot start from a file opened on disk: this browser loads WebAssembly over ' +
                  'HTTP only. ', ...serveIt({ sentence: true }));
    // A frame sandboxed without allow-same-origin has an origin of its own,
    // which the page's own server does not share its files with.
    else if (self.origin === 'null')
      cannotStart(reason, 'Vorlan cannot start in this frame: it is sandboxed without allow-same-origin, so the ' +
                  'browser keeps the page from loading its own program, vorlan.wasm. The page that embeds it ' +
                  'needs ', { code: 'sandbox="allow-scripts allow-same-origin"' }, ' on its frame, or no sandbox.');
    // A site whose policy lets no WebAssembly be compiled refuses the page
    // even an empty module: no reload will change that.
    else if (error instanceof WebAssembly.CompileError && !compilesWebAssembly())
      cannotStart(reason, 'Vorlan cannot start: this site\'s security policy (its Content-Security-Policy) forbids ' +
                  'the page to compile WebAssembly, so reloading will not help. Its host must allow it, with ',
                  { code: "'wasm-unsafe-eval'" }, ' in the policy\'s script-src.');
    else if (download.brokeOff)
      cannotStart(reason, 'Vorlan cannot start: the download of its program, vorlan.wasm, broke off before the ' +
                  'end. Reload the page to try again.');
    else if (download.arrived && error instanceof WebAssembly.CompileError)
      cannotStart(reason, 'Vorlan cannot start: its program, vorlan.wasm, arrived incomplete or damaged. Reload ' +
                  'the page to try again; if it stays so, the server has another vorlan.wasm than the one built ' +
                  'with this page.');
    else
      cannotStart(reason, 'Vorlan cannot start: its program, vorlan.wasm, could not be loaded from the server. ' +
                  oneFolder, ...serveIt());
  };
  const fetchModule = file => fetch(file, { credentials: 'same-origin' }).then(response => {
    if (!response.ok) throw new Error(`${file}: the server answered ${response.status} ${response.statusText}`);
    download.arrived = true;
    return response;
  });
  // NOTE: whether it is gzip still is told by its bytes, not its headers:
  // servers gzip it twice, or take the .gz ending for an encoding. It is
  // compiled whatever type the server gave it, which compileStreaming would
  // refuse, and a download that breaks off is noted, to be said as such.
  const moduleResponse = async response => {
    const reader = response.body.getReader();
    const head = [];
    let read = 0, ended = false;
    while (read < 2 && !ended) {
      const chunk = await reader.read().catch(error => { download.brokeOff = true; throw error; });
      ended = chunk.done;
      if (!ended) {
        head.push(chunk.value);
        read += chunk.value.length;
      }
    }
    const bytes = new ReadableStream({
      start: controller => { head.forEach(chunk => controller.enqueue(chunk)); if (ended) controller.close(); },
      pull: async controller => {
        let chunk;
        try {
          chunk = await reader.read();
        } catch (error) {
          download.brokeOff = true;
          throw error;
        }
        if (chunk.done) controller.close(); else controller.enqueue(chunk.value);
      },
      cancel: reason => reader.cancel(reason),
    });
    const [first, second] = head.flatMap(chunk => [...chunk.subarray(0, 2)]);
    const gzip = first === 0x1f && second === 0x8b;
    return new Response(gzip ? bytes.pipeThrough(new DecompressionStream('gzip')) : bytes,
                        { headers: { 'Content-Type': 'application/wasm' } });
  };
  // The module's bytes: over HTTP, compiled as they arrive, from this moment
  // on, while the script that instantiates it loads and runs; from disk
  // (which Firefox allows a page beside it), read whole. Over HTTP they
  // travel gzipped (less than half the size: many servers send files as
  // they are) and are inflated as they arrive; a browser that cannot inflate a
  // stream, or a server without the gzipped file, gives them as they are.
  const compiled = location.protocol === 'file:'
    ? new Promise((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open('GET', 'vorlan.wasm');
      request.responseType = 'arraybuffer';
      request.onload = () => (request.response ? resolve(request.response) : reject(new Error('nothing read')));
      request.onerror = () => reject(new Error('the browser refused to read vorlan.wasm from disk'));
      request.send();
    }).then(bytes => WebAssembly.compile(bytes))
    : (typeof DecompressionStream === 'function'
      ? fetchModule('vorlan.wasm.gz').then(moduleResponse, () => fetchModule('vorlan.wasm').then(moduleResponse))
      : fetchModule('vorlan.wasm').then(moduleResponse)).then(response => WebAssembly.compileStreaming(response));
  compiled.catch(() => {});  // said once the program asks for it, below
  const instantiate = imports => compiled.then(module => WebAssembly.instantiate(module, imports)
    .then(instance => ({ instance, module })));

  globalThis.Module = {
    print: text => console.log(text),
    // Once the page has said why the program stopped, emscripten's own
    // "Aborted(…)" would only say it again, in words meant for its developers.
    printErr: text => { if (!(Module.vorlanStopSaid && text.startsWith('Aborted('))) console.error(text); },
    instantiateWasm: (imports, receive) => {
      instantiate(imports).then(result => receive(result.instance, result.module), error => {
        // Arrived and compiled, but the browser has no memory to give it.
        if (isShortOfMemory(error))
          cannotStart(String(error?.message ?? error), `Vorlan cannot start: the browser has no memory to give it. ${freeMemory}`);
        else
          moduleNotLoaded(error);
      });
      return {};  // instantiated later, as the module arrives
    },
    vorlanShowDialog: showDialog,
    vorlanSayStopped: sayStopped,
    // Emscripten's last word where the program stopped on the spot. Where it
    // ran out of memory it said so first (vorlanOutOfMemory, its own words),
    // and stops as it would on a failure it can say: its dialog, then the
    // page's last line. Any other stop is a fault, said as it is.
    onAbort: what => {
      Module.vorlanStopSaid = true;
      const outOfMemory = Module.vorlanOutOfMemory;
      if (outOfMemory) {
        console.error(`vorlan: ${outOfMemory}`);
        showDialog(document.title, outOfMemory).then(() => sayStopped(1, freeMemory));
      } else {
        const reason = what ? String(what) : 'aborted';
        console.error(`vorlan: stopped on a fault: ${reason}`);
        say(`Vorlan has stopped on a fault (${reason}). Reload the page to start it again.`);
        Module.vorlanExitCode = 1;
      }
    },
  };
  // The abort's error, thrown on through the promise the program was waiting
  // on (a frame, a dialog), is the same stop said again.
  addEventListener('unhandledrejection', event => {
    if (Module.vorlanStopSaid && event.reason instanceof WebAssembly.RuntimeError) event.preventDefault();
  });
  // Once the first picture is on the screen, and not before it: the page's
  // files are kept for a visit without a network. A browser or a site that
  // allows no service worker (a private window, a frame of another origin,
  // a policy whose worker-src forbids it) only loses that.
  // NOTE: a host that requires Trusted Types takes a worker's address only
  // from a policy, and one that lists its policies must list this one's
  // name, vorlan; it makes that one address and nothing else.
  const worker = 'vorlan-service-worker.js';
  const workerAddress = () => globalThis.trustedTypes?.createPolicy
    ? trustedTypes.createPolicy('vorlan', {
      createScriptURL: address => {
        if (address !== worker) throw new TypeError(`not the page's service worker: ${address}`);
        return address;
      },
    }).createScriptURL(worker)
    : worker;
  const keepForOffline = () => {
    try {
      if (!navigator.serviceWorker || !isSecureContext) return;
      navigator.serviceWorker.register(workerAddress())
        .catch(error => console.warn(`vorlan: the page is not kept for offline use: ${error?.message ?? error}`));
    } catch (error) {
      // An origin of its own (a sandboxed frame) may not even ask; a host
      // may allow no policy of this name.
      console.warn(`vorlan: the page is not kept for offline use: ${error?.message ?? error}`);
    }
  };
  Module.vorlanFirstPicture = () => {
    status.hidden = true;  // it said the page was loading
    setTimeout(keepForOffline);
  };
  const script = document.importNode(document.getElementById('vorlan-program').content, true).firstElementChild;
  script.onerror = () => {
    if (location.protocol === 'file:')
      cannotStart('vorlan.js could not be loaded', 'Vorlan cannot start from a file opened on disk here. ',
                  ...serveIt({ sentence: true }));
    else
      cannotStart('vorlan.js could not be loaded', 'Vorlan cannot start: its script, vorlan.js, could not be ' +
                  'loaded from the server. ' + oneFolder, ...serveIt());
  };
  document.body.appendChild(script);
})();
