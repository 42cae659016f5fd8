// The program in a web page, as a person looking at it would check it, in
// Debian's Chromium and Firefox ESR, headless (WebKit's tests, through
// another driver, are webkit_test.mjs): the
// title, the first picture at any shape, the proportions at any viewport
// and on paper, sharp lines on a high-DPI screen and on a phone, a hidden
// page that does nothing, a page served under a strict policy and the
// policies hosts add, at its folder's address, installable and kept for
// offline use, and a start-up failure said in the page. And tools/serve-page,
// as a browser's second visit asks it.
//   VORLAN_WEB_DIR=build-web/app VORLAN_SNAPSHOT=build/tools/vorlan-snapshot node --test tests/web/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { differingPixels, driverInstalled, driverMissing, engines, launch, presents, presentsSoFar, printedPage,
         redOutlineBox, serve, snapshot, strictPolicy } from './support.mjs';

const pageDir = path.resolve(process.env.VORLAN_WEB_DIR ?? 'build-web/app');
// The page's files as a host is given them (the web ZIP's), in a folder of their own.
const copyOfThePage = t => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-page-'));
  for (const file of fs.readdirSync(pageDir).filter(name => /^(vorlan|index\.html$)/.test(name)))
    fs.copyFileSync(path.join(pageDir, file), path.join(folder, file));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
};
const scenes = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-scenes-'));
const title = 'Vorlan - \u010Cuvanje proporcija';
// Missing pieces skip the tests on a developer's machine; CI has them all.
const built = fs.existsSync(path.join(pageDir, 'vorlan.wasm'));
const missing = !built ? `no page built in ${pageDir} (cmake --preset web)` : !driverInstalled && driverMissing;
const skip = process.env.CI !== 'true' && missing;
let server, browser;

before(async () => {
  if (skip) return;
  assert.ok(!missing, missing);
  server = await serve({ '/scenes/': scenes, '/': pageDir });
});

after(async () => {
  await server?.close();
  fs.rmSync(scenes, { recursive: true, force: true });
});

// A page of the program, its console errors and page errors collected.
async function openProgram({ width = 800, height = 600, deviceScaleFactor = 1, beforeStart, from = server,
                             address = 'vorlan.html' } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', message => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', error => errors.push(error.message));
  await page.setViewport({ width, height, deviceScaleFactor });
  if (beforeStart) await page.evaluateOnNewDocument(beforeStart);
  await page.goto(`${from.url}/${address}`);
  return { page, errors };
}

// The program's page in a frame of the size given, inside a page of 1000 x
// 800: the frame's size is the program's viewport, and can be none at all.
async function openProgramInFrame({ width, height, beforeStart }) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', message => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', error => errors.push(error.message));
  await page.setViewport({ width: 1000, height: 800 });
  if (beforeStart) await page.evaluateOnNewDocument(beforeStart);
  const name = `in-a-frame-${width}x${height}.html`;
  fs.writeFileSync(path.join(scenes, name), '<!DOCTYPE html><title>frame</title><link rel="icon" href="/vorlan.svg">' +
                   `<iframe src="/vorlan.html" width="${width}" height="${height}"></iframe>`);
  await page.goto(`${server.url}/scenes/${name}`, { waitUntil: 'domcontentloaded' });
  const frame = await (await page.waitForSelector('iframe')).contentFrame();
  const resizeFrame = (newWidth, newHeight) =>
    page.$eval('iframe', (iframe, w, h) => { iframe.width = w; iframe.height = h; }, newWidth, newHeight);
  return { page, frame, errors, resizeFrame };
}

// A browser that cannot give the page more memory than it has (a phone, many
// tabs), for a page to run under before it starts.
const memoryCannotGrow = () => {
  WebAssembly.Memory.prototype.grow = () => { throw new RangeError('no more memory for this page'); };
};

// The picture on the canvas once it is the offscreen renderer's for this
// client size, within the time a resize takes to reach it.
async function showsTheSceneFor(page, width, height) {
  const scene = `/scenes/${snapshot(scenes, width, height)}`;
  let result;
  for (const deadline = Date.now() + 10000; Date.now() < deadline;) {
    result = await differingPixels(page, scene);
    if (result.differing === 0) return result;
    await new Promise(resolve => setTimeout(resolve, 50));
  }
  return result;
}

// Every test in both engines: what a person opens the page in.
for (const engine of Object.keys(engines)) {
  const absent = !fs.existsSync(engines[engine]) && `no ${engines[engine]} (scripts/install-deps test installs it)`;
  describe(`the window is the page, in ${engine}`, { skip: skip || (process.env.CI !== 'true' && absent) }, () => {
    before(async () => {
      assert.ok(!absent, absent);
      browser = await launch(engine);
    });
    after(async () => {
      await browser?.close();
      browser = undefined;
    });

    test('its title, and a first picture that is the offscreen renderer\'s, without a console error', async () => {
      const { page, errors } = await openProgram();
      await presents(page, 1);
      assert.equal(await page.title(), title);
      assert.deepEqual(await showsTheSceneFor(page, 800, 600), { differing: 0, seen: [800, 600], expected: [800, 600] });
      // A still picture: the loop turns, and nothing more is put on the canvas.
      const { frames, presents: shown } = await page.evaluate(() => ({ ...Module.vorlanPage, context: undefined }));
      await page.waitForFunction(frames => Module.vorlanPage.frames > frames + 10, {}, frames);
      assert.equal(await presentsSoFar(page), shown);
      assert.deepEqual(errors, []);
      await page.close();
    });

    // The module travels gzipped and the page inflates it, whatever the
    // server makes of a .gz file; a browser that cannot inflate, or a server
    // without the gzipped file, gives it as it is.
    test('served as hosts serve it, in a browser that inflates or not, the module reaches the first picture', async t => {
      const withoutGzipped = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-without-gzipped-'));
      for (const file of fs.readdirSync(pageDir).filter(name => /^vorlan.*\.(html|css|js|svg|wasm)$/.test(name)))
        fs.copyFileSync(path.join(pageDir, file), path.join(withoutGzipped, file));
      t.after(() => fs.rmSync(withoutGzipped, { recursive: true, force: true }));  // whether or not a case fails
      for (const [how, folder, serving, beforeStart, fetched] of [
        ['served as it is', pageDir, {}, undefined, ['vorlan.wasm.gz']],
        ['every response gzipped again', pageDir, { compress: true }, undefined, ['vorlan.wasm.gz']],
        ['the .gz ending taken for an encoding', pageDir, { gzAsEncoding: true }, undefined, ['vorlan.wasm.gz']],
        // The page's preload of the gzipped module is wasted there.
        ['in a browser that cannot inflate', pageDir, {}, () => { delete globalThis.DecompressionStream; },
         ['vorlan.wasm', 'vorlan.wasm.gz']],
        ['served without the gzipped module', withoutGzipped, {}, undefined, ['vorlan.wasm', 'vorlan.wasm.gz']],
      ]) {
        const from = await serve({ '/scenes/': scenes, '/': folder }, serving);
        try {
          const { page, errors } = await openProgram({ from, beforeStart });
          await presents(page, 1);
          assert.deepEqual(await showsTheSceneFor(page, 800, 600),
                           { differing: 0, seen: [800, 600], expected: [800, 600] }, how);
          const modules = await page.evaluate(() => [...new Set(performance.getEntriesByType('resource')
            .map(entry => new URL(entry.name).pathname.slice(1)).filter(name => name.startsWith('vorlan.wasm')))].sort());
          assert.deepEqual(modules, fetched, how);
          // Where the gzipped file is missing the browser notes the 404 itself.
          assert.deepEqual(errors.filter(line => !(folder === withoutGzipped && /\b404\b/.test(line))), [], how);
          await page.close();
        } finally {
          await from.close();  // a server left listening would keep the test run from ending
        }
      }
    });

    // People open the page on whatever they have: the first picture already
    // has the viewport's proportions, as a window shown maximised has its
    // screen's, and it is the renderer's for that shape at once.
    test('opened at any shape, the first picture is the renderer\'s for that shape', async () => {
      for (const [width, height, deviceScaleFactor] of [[1000, 400, 1], [400, 700, 1], [375, 667, 2], [667, 375, 3]]) {
        const { page, errors } = await openProgram({ width, height, deviceScaleFactor });
        await presents(page, 1);
        const device = [Math.round(width * deviceScaleFactor), Math.round(height * deviceScaleFactor)];
        const seen = await differingPixels(page, `/scenes/${snapshot(scenes, ...device)}`);
        assert.equal(seen.differing, 0, `${width} x ${height} at ${deviceScaleFactor}: ${JSON.stringify(seen)}`);
        assert.deepEqual(errors, []);
        await page.close();
      }
    });

    // Opened on a wall of screens the back buffer is the window's own 800 x
    // 600 and the canvas no larger than a canvas should be; opened in one
    // pixel and grown, the scene as from any other start.
    test('opened far larger than a canvas holds, or in one pixel, the page stays bounded and shows the scene', async () => {
      const { page, errors } = await openProgram({ width: 10000, height: 10000 });
      await presents(page, 1, 3000);
      const bytes = await page.evaluate(() => Module.vorlanPage.memoryBytes());
      assert.ok(bytes < 300 * 1024 * 1024, `${bytes} bytes of WebAssembly memory`);
      await page.close();
      const small = await openProgram({ width: 1, height: 1 });
      await presents(small.page, 1);
      await small.page.setViewport({ width: 800, height: 600 });
      assert.equal((await showsTheSceneFor(small.page, 800, 600)).differing, 0);
      assert.deepEqual([...errors, ...small.errors], []);
      await small.page.close();
    });

    test('the proportions hold at any viewport shape, and the picture comes back as it was', async () => {
      const { page, errors } = await openProgram();
      await presents(page, 1);
      for (const [width, height] of [[1000, 400], [400, 700], [800, 600]]) {
        await page.setViewport({ width, height });
        const seen = await showsTheSceneFor(page, width, height);
        assert.equal(seen.differing, 0, `${width} x ${height}: ${JSON.stringify(seen)}`);
      }
      assert.deepEqual(errors, []);
      await page.close();
    });

    // Presented into device pixels with the device's own stretch, the lines
    // are exactly what the stretch makes for that many pixels: no band of
    // the browser's blending around them.
    test('sharp lines at any pixel ratio, and when it changes while running', async () => {
      for (const ratio of [2, 1.5, 1.25]) {
        const { page, errors } = await openProgram({ deviceScaleFactor: ratio });
        await presents(page, 1);
        const seen = await showsTheSceneFor(page, Math.round(800 * ratio), Math.round(600 * ratio));
        assert.equal(seen.differing, 0, `ratio ${ratio}: ${JSON.stringify(seen)}`);
        assert.deepEqual(errors, []);
        await page.close();
      }
      const { page, errors } = await openProgram();
      await presents(page, 1);
      await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 2 });  // moved to another screen
      const seen = await showsTheSceneFor(page, 1600, 1200);
      assert.equal(seen.differing, 0, JSON.stringify(seen));
      assert.deepEqual(errors, []);
      await page.close();
    });

    // At a zoom or screen scale that makes the viewport a fraction of a CSS
    // pixel, the canvas has exactly the device pixels its box covers: a
    // canvas a pixel off is blended over its box, its axes an olive band.
    // Chromium zoomed to 175 %, Firefox on a screen of scale 1.5, each in a
    // 700 x 400 window, whose viewport is then a fraction of a pixel high.
    test('sharp at a zoom or scale that makes the viewport fractional', async () => {
      const scale = { chromium: 1.75, firefox: 1.5 }[engine];
      const zoomed = await launch(engine, { scale, window: [700, 400] });
      try {
        const page = (await zoomed.pages())[0];
        await page.goto(`${server.url}/vorlan.html`);
        await presents(page, 1);
        // The device pixels the browser says the canvas's box covers, and the canvas's own.
        const covers = () => page.evaluate(() => new Promise(resolve => {
          const canvas = document.getElementById('vorlan-window');
          const observer = new ResizeObserver(entries => {
            observer.disconnect();
            const box = entries[0].devicePixelContentBoxSize[0];
            resolve({ box: [box.inlineSize, box.blockSize], canvas: [canvas.width, canvas.height] });
          });
          observer.observe(canvas, { box: 'device-pixel-content-box' });
        }));
        let seen;
        for (const deadline = Date.now() + 10000; Date.now() < deadline;) {
          seen = await covers();
          if (seen.box[0] === seen.canvas[0] && seen.box[1] === seen.canvas[1]) break;
          await new Promise(resolve => setTimeout(resolve, 50));
        }
        assert.deepEqual(seen.canvas, seen.box, `the canvas, at ${scale}`);
      } finally {
        await zoomed.close();
      }
    });

    // A printed page has the paper's shape, and browsers print without a
    // resize: the picture of the screen goes on the paper with its proportions.
    test('printed on A4, the scene has the proportions it has on the screen', async () => {
      for (const [width, height] of [[800, 600], [1000, 400]]) {
        const { page, errors } = await openProgram({ width, height });
        await presents(page, 1);
        await showsTheSceneFor(page, width, height);
        // As source, not a function made in the page, which its policy forbids.
        const onScreen = await page.evaluate(`(() => {
          const canvas = document.getElementById('vorlan-window');
          const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
          return (${redOutlineBox})(data, canvas.width, canvas.height, 4);
        })()`);
        const paper = printedPage(await page.pdf({ format: 'A4' }));
        const printed = redOutlineBox(paper.data, paper.width, paper.height, 3);
        assert.ok(printed.across > 100, `${width} x ${height}: the red outline printed ${JSON.stringify(printed)}`);
        assert.ok(Math.abs(printed.ratio / onScreen.ratio - 1) < 0.03,
                  `${width} x ${height}: the red outline ${printed.ratio.toFixed(3)} as wide as it is tall on paper, ` +
                  `${onScreen.ratio.toFixed(3)} on the screen`);
        assert.deepEqual(errors, []);
        await page.close();
      }
    });

    // The policies hosts set beyond the strict one: Trusted Types required,
    // with any policy allowed, the page's by name, or none at all (the page
    // then starts, but is not kept for offline use, and the browser says why).
    test('under a policy that requires Trusted Types, the page starts as under any other', async () => {
      const requireTrustedTypes = `${strictPolicy}; require-trusted-types-for 'script'`;
      for (const [policy, keptOffline] of [[requireTrustedTypes, true], [`${requireTrustedTypes}; trusted-types vorlan`, true],
                                          [`${requireTrustedTypes}; trusted-types 'none'`, false]]) {
        const from = await serve({ '/scenes/': scenes, '/': pageDir }, { policy });
        try {
          const { page, errors } = await openProgram({ from });
          await presents(page, 1);
          assert.equal((await showsTheSceneFor(page, 800, 600)).differing, 0, policy);
          const registered = await page.waitForFunction(
            () => navigator.serviceWorker.getRegistration().then(registration => Boolean(registration?.active)),
            { timeout: 10000 }).then(() => true, () => false);
          assert.equal(registered, keptOffline, `${policy}: kept for offline use`);
          assert.deepEqual(errors.filter(line => !(!keptOffline && /trusted.types/i.test(line))), [], policy);
          await page.close();
        } finally {
          await from.close();
        }
      }
    });

    // The folder's own address, under a path of the host's, is the page.
    test('opened at its folder\'s address under a sub-path, the page starts', async () => {
      const from = await serve({ '/scenes/': scenes, '/apps/vorlan/': pageDir });
      try {
        const { page, errors } = await openProgram({ from, address: 'apps/vorlan/' });
        await presents(page, 1);
        assert.equal(await page.title(), title);
        assert.equal((await showsTheSceneFor(page, 800, 600)).differing, 0);
        assert.deepEqual(errors, []);
        await page.close();
      } finally {
        await from.close();
      }
    });

    // Installed, it opens on the whole screen with icons of the sizes phones
    // and desktops take; Chromium says whether it would install it.
    test('installable: a manifest with a name, a display for the whole screen and icons of their stated sizes',
         async () => {
      const { page, errors } = await openProgram();
      await presents(page, 1);
      const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        if (!link) return null;
        const read = await (await fetch(link.href)).json();
        for (const icon of read.icons) {
          const image = new Image();
          image.src = new URL(icon.src, link.href);
          await image.decode().catch(() => {});
          icon.loaded = `${image.naturalWidth}x${image.naturalHeight}`;
        }
        return read;
      });
      assert.ok(manifest, 'a manifest');
      assert.equal(manifest.name, title);
      assert.ok(['fullscreen', 'standalone'].includes(manifest.display), manifest.display);
      const sized = manifest.icons.filter(icon => icon.type === 'image/png');
      for (const icon of sized) assert.equal(icon.loaded, icon.sizes, icon.src);
      for (const wanted of ['192x192', '512x512'])
        assert.ok(sized.some(icon => icon.sizes === wanted && (icon.purpose ?? 'any').includes('any')), wanted);
      assert.ok(sized.some(icon => icon.sizes === '512x512' && icon.purpose === 'maskable'), 'a maskable icon');
      if (engine === 'chromium') {
        const session = await page.createCDPSession();
        const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
      }
      assert.deepEqual(errors, []);
      await page.close();
    });

    // Opened once, the page opens again with its server gone; the next
    // release's files replace the kept ones.
    test('once opened, it opens without its server, and the next release replaces what was kept', async t => {
      const folder = copyOfThePage(t);
      let from = await serve({ '/scenes/': scenes, '/': folder });
      const { port } = new URL(from.url);
      const kept = async page => page.evaluate(async () => {
        const names = await caches.keys();
        const css = await (await fetch('vorlan.css')).text();
        return { names, marked: css.includes('the next release') };
      });
      try {
        const { page, errors } = await openProgram({ from });
        await presents(page, 1);
        await page.waitForFunction(() => navigator.serviceWorker?.controller ||
                                   navigator.serviceWorker?.getRegistration().then(r => r?.active?.state === 'activated'),
                                   { timeout: 20000 });
        const first = await kept(page);
        assert.equal(first.names.length, 1, JSON.stringify(first.names));
        await page.close();
        await from.close();
        for (const address of ['vorlan.html', '']) {
          const offline = await openProgram({ from, address });
          await presents(offline.page, 1);
          assert.equal(await offline.page.title(), title, `/${address} without a server`);
          await offline.page.close();
        }
        // The next release: other files, and so another service worker.
        fs.appendFileSync(path.join(folder, 'vorlan.css'), '/* the next release */\n');
        const worker = path.join(folder, 'vorlan-service-worker.js');
        fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const release = '([^']*)'/, "const release = '$1-next'"));
        from = await serve({ '/scenes/': scenes, '/': folder }, { port: Number(port) });
        // The browser looks for a new service worker a moment after a visit
        // to the page, while it stays open; the visit after that is the next release's.
        const visit = await openProgram({ from });
        await presents(visit.page, 1);
        await visit.page.waitForFunction(old => caches.keys().then(names => names.length === 1 && names[0] !== old),
                                         { timeout: 20000 }, first.names[0]).catch(() => {});
        await visit.page.close();
        const next = await openProgram({ from });
        await presents(next.page, 1);
        const seen = await kept(next.page);
        await next.page.close();
        assert.ok(seen.names.length === 1 && seen.names[0] !== first.names[0] && seen.marked,
                  `kept after the next release: ${JSON.stringify(seen)}, before it: ${first.names}`);
        assert.deepEqual(errors, []);
      } finally {
        await from.close();
      }
    });

    // A phone, from what an emulated one can show: the canvas is the
    // viewport that is seen, at the phone's device pixels, and a pinch over
    // the picture does not magnify its pixels.
    test('on a phone, the canvas fills what is seen, sharp, and a pinch does not magnify it', async () => {
      const page = await browser.newPage();
      const errors = [];
      page.on('console', message => { if (message.type() === 'error') errors.push(message.text()); });
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      await page.goto(`${server.url}/vorlan.html`);
      await presents(page, 1);
      assert.equal((await showsTheSceneFor(page, 1170, 2532)).differing, 0);
      const fills = () => page.evaluate(() => {
        const box = document.getElementById('vorlan-window').getBoundingClientRect();
        return { box: [box.width, box.height], seen: [visualViewport.width, visualViewport.height], scale: visualViewport.scale };
      });
      assert.deepEqual(await fills(), { box: [390, 844], seen: [390, 844], scale: 1 });
      if (engine === 'chromium') {
        const session = await page.createCDPSession();
        // Headless Chromium pinches as a touchpad does; a touch pinch it makes does nothing at all.
        await session.send('Input.synthesizePinchGesture', { x: 195, y: 422, scaleFactor: 2, gestureSourceType: 'mouse' });
        assert.equal((await fills()).scale, 1, 'pinched');
      }
      assert.deepEqual(errors, []);
      await page.close();
    });

    test('a viewport of one pixel, or far larger than a canvas holds, is survived with the proportions kept', async () => {
      const { page, errors } = await openProgram();
      await presents(page, 1);
      for (const [width, height] of [[1, 1], [12000, 6000], [800, 600]]) {
        const before = await presentsSoFar(page);
        await page.setViewport({ width, height });
        await presents(page, before + 1);
        const canvas = await page.evaluate(() => {
          const canvas = document.getElementById('vorlan-window');
          return [canvas.width, canvas.height];
        });
        // Never more device pixels than a canvas should hold, and the client's shape.
        assert.ok(canvas[0] <= 8192 && canvas[1] <= 8192, `${width} x ${height}: a ${canvas} canvas`);
        assert.ok(Math.abs(canvas[0] / canvas[1] - width / height) < 0.01, `${width} x ${height}: a ${canvas} canvas`);
      }
      assert.equal((await showsTheSceneFor(page, 800, 600)).differing, 0);
      assert.deepEqual(errors, []);
      await page.close();
    });

    // A browser that cannot give the page more memory (a phone, many tabs),
    // and a viewport whose whole picture would not fit in what the page has:
    // the picture goes to the canvas a band at a time, and the scene shows.
    test('a viewport whose whole picture the page\'s memory could not hold shows the scene, without a word',
         async () => {
      const { page, errors } = await openProgram({ beforeStart: memoryCannotGrow });
      await presents(page, 1);
      await page.setViewport({ width: 3000, height: 2000 });
      assert.equal((await showsTheSceneFor(page, 3000, 2000)).differing, 0);
      assert.equal(await page.evaluate(() => Module.vorlanExitCode), undefined, 'the program goes on');
      assert.deepEqual(errors, []);
      await page.close();
    });

    // Another part of the page holds its memory when the first picture is
    // due (it cannot grow, and nearly all of it is taken): the program says
    // once that it cannot present, and waits as it does on a desktop; in a
    // page that wait must give the browser its turn, or the page would hang
    // and never hear that it has an area again. The memory given back, the
    // scene comes.
    test('its memory taken when the first picture is due, it says so once, waits without blocking the page, ' +
         'and shows the scene once the memory is back', async () => {
      const { page, frame, errors, resizeFrame } =
        await openProgramInFrame({ width: 0, height: 0, beforeStart: memoryCannotGrow });
      await frame.waitForFunction(() => globalThis.Module?.vorlanPage?.frames > 10);
      await frame.evaluate(() => {
        // Room is left for a few small things, not for a picture.
        const taken = globalThis.takenByThePage = [];
        for (let size = 1 << 24; size >= 16; size >>= 1)
          for (let at; (at = Module._malloc(size));) taken.push({ at, size });
        for (const block of taken.filter(block => block.size <= 1 << 16)) Module._free(block.at);
      });
      await resizeFrame(800, 600);
      const frames = await frame.evaluate(() => Module.vorlanPage.frames);
      await frame.waitForFunction(since => Module.vorlanPage.frames > since + 20, {}, frames);
      assert.deepEqual(errors, ['vorlan: cannot present to the window: out of memory']);
      assert.equal(await frame.evaluate(() => Module.vorlanPage.presents), 0);
      await resizeFrame(0, 0);
      // Answers at once while the program waits.
      await new Promise(resolve => setTimeout(resolve, 1000));
      const answered = await Promise.race([frame.evaluate(() => 'answered'),
                                           new Promise(resolve => setTimeout(() => resolve('blocked'), 5000))]);
      assert.equal(answered, 'answered');
      await frame.evaluate(() => { for (const block of takenByThePage) if (block.size > 1 << 16) Module._free(block.at); });
      await resizeFrame(800, 600);
      await frame.waitForFunction(() => Module.vorlanPage.presents > 0);
      assert.equal((await showsTheSceneFor(frame, 800, 600)).differing, 0);
      assert.deepEqual(errors, ['vorlan: cannot present to the window: out of memory'], 'said once');
      assert.equal(await frame.evaluate(() => Module.vorlanExitCode), undefined, 'the program goes on');
      await page.close();
    });

    // The page's memory full (it cannot grow, and the rest of it is taken),
    // and the program needs more for a new viewport: built without exceptions
    // it cannot go on, and stops as it stops on a failure it can say: one
    // line on the console, its dialog, then the page says it stopped with 1.
    test('run out of memory, it says so in its dialog and on the console, then the page says it stopped with 1',
         async () => {
      const { page, errors } = await openProgram({ beforeStart: memoryCannotGrow });
      await presents(page, 1);
      await page.evaluate(() => {
        for (let size = 1 << 24; size >= 16; size >>= 1) while (Module._malloc(size));
      });
      await page.setViewport({ width: 900, height: 700 });
      await page.waitForSelector('#vorlan-dialog[open]');
      const said = await page.$eval('#vorlan-dialog', dialog => ({
        caption: dialog.querySelector('h1').textContent,
        text: dialog.querySelector('p').textContent,
        focused: document.activeElement?.textContent,
      }));
      assert.deepEqual(said, { caption: title, text: 'out of memory', focused: 'OK' });
      assert.equal(errors.filter(line => line === 'vorlan: out of memory').length, 1, `said once: ${errors}`);
      assert.equal(await page.evaluate(() => Module.vorlanExitCode), undefined, 'stopped once the dialog is answered');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => Module.vorlanExitCode !== undefined);
      assert.equal(await page.evaluate(() => Module.vorlanExitCode), 1);
      assert.match(await page.$eval('#vorlan-status', status => status.textContent),
                   /stopped \(exit code 1\)\. Close some tabs or programs, then reload the page/);
      await page.close();
    });

    // The page in a frame of no size at all, then given one: the program
    // starts as a window made hidden at its full size does, and shows the
    // scene with its proportions once the page has an area.
    test('a viewport of 0 x 0, then a real one', async () => {
      const { page, frame, errors, resizeFrame } = await openProgramInFrame({ width: 0, height: 0 });
      await frame.waitForFunction(() => globalThis.Module?.vorlanPage?.frames > 10);
      await resizeFrame(800, 600);
      assert.equal((await showsTheSceneFor(frame, 800, 600)).differing, 0);
      assert.deepEqual(errors, []);
      await page.close();
    });

    // Shown, the window has its background until a picture covers it: here
    // the canvas takes none (it says its context is lost, every time), and
    // the program waits with the page showing the window's background, not
    // the canvas's transparent nothing.
    test('shown with no picture to put on it yet, the window shows its background', async () => {
      for (const [width, height, deviceScaleFactor] of [[800, 600, 1], [375, 667, 2]]) {
        const { page } = await openProgram({
          width, height, deviceScaleFactor,
          beforeStart: () => { CanvasRenderingContext2D.prototype.isContextLost = () => true; },
        });
        const pixelsAcross = width * deviceScaleFactor, pixelsDown = height * deviceScaleFactor;
        // A canvas the program has not sized yet is the browser's 300 x 150.
        await page.waitForFunction(across => globalThis.Module?.vorlanPage?.context?.canvas.width === across,
                                   { timeout: 20000 }, pixelsAcross).catch(() => {});
        const canvas = await page.evaluate(() => {
          const { context } = Module.vorlanPage;
          const { width, height } = context.canvas;
          const pixels = new Uint32Array(context.getImageData(0, 0, width, height).data.buffer);
          return { width, height, others: pixels.filter(pixel => pixel !== 0xFFF0F0F0).length,
                   presents: Module.vorlanPage.presents };
        });
        assert.deepEqual(canvas, { width: pixelsAcross, height: pixelsDown, others: 0, presents: 0 },
                         `opened at ${width} x ${height}, ${deviceScaleFactor} pixels a CSS pixel`);
        await page.close();
      }
    });

    // A page brought behind another is hidden, a minimised window: it gets no
    // animation frames, so the program's loop makes no turn at all, and
    // nothing is put on the canvas. Shown again, the scene is back.
    test('hidden, it does nothing; shown again, the scene', async () => {
      const { page, errors } = await openProgram();
      await presents(page, 1);
      const other = await browser.newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.visibilityState === 'hidden');
      // An animation frame already on its way may still come (Firefox's does).
      await new Promise(resolve => setTimeout(resolve, 200));
      const hidden = await page.evaluate(() => ({ ...Module.vorlanPage, events: undefined, context: undefined }));
      await new Promise(resolve => setTimeout(resolve, 1000));
      const later = await page.evaluate(() => ({ ...Module.vorlanPage, events: undefined, context: undefined }));
      // Chromium gives a hidden page no animation frame at all; Firefox one
      // about every second, which the loop takes and does nothing with.
      const turns = later.frames - hidden.frames;
      assert.ok(turns <= (engine === 'firefox' ? 2 : 0), `${turns} turns of the loop in a second hidden`);
      assert.equal(later.presents, hidden.presents, 'nothing put on the canvas while hidden');
      await other.close();
      await page.bringToFront();
      await presents(page, hidden.presents + 1);
      assert.equal((await showsTheSceneFor(page, 800, 600)).differing, 0);
      assert.deepEqual(errors, []);
      await page.close();
    });

    // A canvas that gives no 2D context (a browser that refuses it): the
    // program says why in a dialog and in one console line, and once the
    // dialog is answered the page says it has stopped, with 1.
    test('a start-up failure is said in a dialog and the console, then the page says the program stopped with 1',
         async () => {
      const { page, errors } = await openProgram({
        beforeStart: () => { HTMLCanvasElement.prototype.getContext = () => null; },
      });
      await page.waitForSelector('#vorlan-dialog[open]');
      const said = await page.$eval('#vorlan-dialog', dialog => ({
        caption: dialog.querySelector('h1').textContent,
        text: dialog.querySelector('p').textContent,
        focused: document.activeElement?.textContent,
      }));
      assert.equal(said.caption, title);
      assert.match(said.text, /^cannot create the Direct3D 9 device: D3DERR_NOTAVAILABLE \(0x8876086A\): cannot present to the window: /);
      assert.equal(said.focused, 'OK', 'the keyboard can answer it at once');
      assert.deepEqual(errors, [`vorlan: ${said.text}`], 'the same one line on the console');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => Module.vorlanExitCode !== undefined);
      assert.equal(await page.evaluate(() => Module.vorlanExitCode), 1);
      assert.match(await page.$eval('#vorlan-status', status => status.textContent), /stopped \(exit code 1\)/);
      await page.close();
    });

    // Where the page cannot start at all, it says why in words and what to
    // do, and the console has the line: opened from disk where the browser
    // loads no WebAssembly from there (Chromium), served without its module,
    // its download broken off, embedded in a frame sandboxed from its own
    // origin, or given no memory for it; served without its start script,
    // the page says that much after a few seconds. Firefox runs the page
    // from disk, as the ZIP's README says.
    test('where it cannot start, the page says why and what to do', async () => {
      const partial = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-partial-'));
      const withoutStart = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-without-start-'));
      for (const file of fs.readdirSync(pageDir).filter(name => /^vorlan(\.html|\.css|-start\.js|\.js|\.svg)$/.test(name)))
        fs.copyFileSync(path.join(pageDir, file), path.join(partial, file));
      for (const file of fs.readdirSync(pageDir).filter(name => /^vorlan(?!-start\.js)/.test(name)))
        fs.copyFileSync(path.join(pageDir, file), path.join(withoutStart, file));
      const partialServer = await serve({ '/': partial });
      const withoutStartServer = await serve({ '/': withoutStart });
      const brokenServer = await serve({ '/': pageDir }, { breakOff: /\.wasm(\.gz)?$/ });
      const noWasmServer = await serve({ '/': pageDir }, { policy: "default-src 'self'; script-src 'self'; style-src 'self'" });
      fs.writeFileSync(path.join(scenes, 'sandboxed.html'), '<!DOCTYPE html><title>sandboxed</title>' +
                       '<link rel="icon" href="/vorlan.svg"><iframe sandbox="allow-scripts" src="/vorlan.html"></iframe>');
      const fromDisk = `file://${pageDir}/vorlan.html`;
      if (engine === 'firefox') {
        const page = await browser.newPage();
        await page.goto(fromDisk);
        await presents(page, 1);
        await page.close();
      }
      // As a browser refuses a module its memory (a phone, a 32-bit browser, many tabs).
      const noMemoryForIt = () => {
        WebAssembly.instantiate = () =>
          Promise.reject(new RangeError('WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance'));
      };
      const saysItCannotStart = () => /cannot start/.test(document.getElementById('vorlan-status')?.textContent ?? '');
      for (const { how, url, said, beforeStart, inFrame, noStartScript } of [
        ...(engine === 'firefox' ? [] : [{ how: 'opened from disk', url: fromDisk,
                                          said: /file opened on disk: .*\. Serve this folder.*python3 -m http\.server/s }]),
        { how: 'served without its module', url: `${partialServer.url}/vorlan.html`,
          said: /vorlan\.wasm, could not be loaded.*one folder of the server, or serve this folder.*python3 -m http\.server/s },
        { how: 'its download broken off', url: `${brokenServer.url}/vorlan.html`, said: /download .*vorlan\.wasm, broke off.*Reload/ },
        { how: 'under a policy without \'wasm-unsafe-eval\'', url: `${noWasmServer.url}/vorlan.html`,
          said: /security policy .*forbids .*compile WebAssembly, so reloading will not help.*'wasm-unsafe-eval' in the policy's script-src/s },
        { how: 'in a frame sandboxed without allow-same-origin', url: `${server.url}/scenes/sandboxed.html`, inFrame: true,
          said: /sandboxed without allow-same-origin.*sandbox="allow-scripts allow-same-origin"/s },
        { how: 'given no memory', url: `${server.url}/vorlan.html`, beforeStart: noMemoryForIt,
          said: /no memory to give it\. Close some tabs or programs, then reload/ },
        { how: 'served without its start script', url: `${withoutStartServer.url}/vorlan.html`, noStartScript: true,
          said: /could not start: its start script, vorlan-start\.js, did not load/ },
      ]) {
        const page = await browser.newPage();
        const errors = [];
        page.on('console', message => { if (message.type() === 'error') errors.push(message.text()); });
        if (beforeStart) await page.evaluateOnNewDocument(beforeStart);
        await page.goto(url);
        const where = inFrame ? await (await page.waitForSelector('iframe')).contentFrame() : page;
        if (noStartScript) {
          const words = await where.waitForSelector('#vorlan-no-start', { visible: true, timeout: 15000 });
          assert.match(await words.evaluate(element => element.textContent), said, how);
        } else {
          await where.waitForFunction(saysItCannotStart);
          assert.match(await where.$eval('#vorlan-status', element => element.textContent), said, how);
          assert.ok(errors.some(line => line.startsWith('vorlan: cannot start: ')), `${how}: ${errors}`);
        }
        await page.close();
      }
      for (const opened of [partialServer, withoutStartServer, brokenServer, noWasmServer]) await opened.close();
      for (const folder of [partial, withoutStart]) fs.rmSync(folder, { recursive: true, force: true });
    });

    // A host that does not know the .wasm ending serves the module as plain
    // bytes, and one without the gzipped module serves it that way too: the
    // page starts all the same.
    test('its module served as application/octet-stream, the page starts', async () => {
      const plain = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-plain-'));
      for (const file of fs.readdirSync(pageDir).filter(name => /^vorlan(?!.*\.gz$)/.test(name)))
        fs.copyFileSync(path.join(pageDir, file), path.join(plain, file));
      const plainServer = await serve({ '/scenes/': scenes, '/': plain }, { wasmAs: 'application/octet-stream' });
      const { page } = await openProgram({ from: plainServer });
      await presents(page, 1);
      assert.equal((await showsTheSceneFor(page, 800, 600)).differing, 0);
      await page.close();
      await plainServer.close();
      fs.rmSync(plain, { recursive: true, force: true });
    });

    test('it tells a screen reader what the picture is, and says it is loading until the first picture', async t => {
      // A module slow to come (held here for good): the loading words are
      // seen. A first visit: on a server of its own, no service worker has
      // the module already.
      const firstVisit = await serve({ '/': pageDir });
      t.after(() => firstVisit.close());
      const waiting = await browser.newPage();
      await waiting.setRequestInterception(true);
      waiting.on('request', request => { if (!/vorlan\.wasm/.test(new URL(request.url()).pathname)) request.continue(); });
      waiting.goto(`${firstVisit.url}/vorlan.html`).catch(() => {});  // its load never ends
      const seen = () => {
        const status = document.getElementById('vorlan-status');
        return status && getComputedStyle(status).position === 'fixed' && status.checkVisibility();  // styled, and shown
      };
      await waiting.waitForFunction(seen);
      assert.match(await waiting.$eval('#vorlan-status', status => status.textContent), /Loading Vorlan/);
      await waiting.close();

      const { page, errors } = await openProgram();
      const canvas = await page.$eval('#vorlan-window', canvas => [canvas.getAttribute('role'), canvas.getAttribute('aria-label')]);
      assert.equal(canvas[0], 'img');
      assert.match(canvas[1], /axes.*yellow.*ellipse/);
      await presents(page, 1);
      assert.equal(await page.$eval('#vorlan-status', status => status.hidden), true, 'no longer loading');
      assert.deepEqual(errors, []);
      await page.close();
    });

    test('without WebAssembly, one sentence says so', async () => {
      const { page } = await openProgram({ beforeStart: () => { delete globalThis.WebAssembly; } });
      const status = await page.waitForSelector('#vorlan-status:not([hidden])');
      assert.match(await status.evaluate(element => element.textContent), /needs WebAssembly/);
      assert.ok(await status.evaluate(element => element.checkVisibility()), 'said at once, not after the loading words\' wait');
      await page.close();
    });
  });
}

// The server the project gives a host to try the page with, asked as a
// browser on its second visit asks: each file checked, none sent again.
describe('tools/serve-page', { skip: process.env.CI !== 'true' && !built && `no page built in ${pageDir}` }, () => {
  test('serves the page at its folder\'s address, and answers a second visit\'s check with 304 and no body', async () => {
    const { spawn } = await import('node:child_process');
    const serving = spawn('python3', [new URL('../../tools/serve-page', import.meta.url).pathname, pageDir],
                          { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const url = await new Promise((resolve, reject) => {
        serving.stdout.on('data', data => { const found = /http:\/\/[\d.:]+\//.exec(String(data)); if (found) resolve(found[0]); });
        serving.once('exit', code => reject(new Error(`serve-page ended with ${code}`)));
      });
      for (const file of ['', 'vorlan.html', 'vorlan.css', 'vorlan-start.js', 'vorlan.js', 'vorlan.wasm.gz', 'vorlan.svg',
                          'vorlan-service-worker.js', 'vorlan.webmanifest', 'vorlan-192.png']) {
        const first = await fetch(url + file);
        assert.equal(first.status, 200, `/${file}`);
        assert.equal(first.headers.get('cache-control'), 'no-cache', `/${file}`);
        assert.ok(first.headers.get('etag') && first.headers.get('last-modified'), `/${file}: validators`);
        const body = Buffer.from(await first.arrayBuffer());
        const fileName = file || 'index.html';
        assert.ok(body.equals(fs.readFileSync(path.join(pageDir, fileName))), `/${file}: the file`);
        const again = await fetch(url + file, { headers: { 'If-None-Match': first.headers.get('etag') } });
        assert.equal(again.status, 304, `/${file} again`);
        assert.equal((await again.arrayBuffer()).byteLength, 0, `/${file} again: no body`);
      }
      assert.equal((await fetch(`${url}CMakeFiles/`)).status, 404, 'nothing else of the folder');
    } finally {
      serving.kill();
    }
  });
});
