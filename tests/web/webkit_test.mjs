// The program's page in the third engine people use, Safari's: Debian's
// WebKitGTK, through its WebDriver (WebKitWebDriver driving MiniBrowser on
// the tests' X display), with selenium-webdriver. WebKit's driver gives no
// console log: what is read is the page's own words and its record of its
// pictures. Shapes the browser's window cannot take are opened in frames.
//   DISPLAY=:N VORLAN_WEB_DIR=build-web/app VORLAN_SNAPSHOT=build/tools/vorlan-snapshot node --test tests/web/webkit_test.mjs
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { countDifferingPixels, printedPage, redOutlineBox, serve, snapshot, strictPolicy } from './support.mjs';

const pageDir = path.resolve(process.env.VORLAN_WEB_DIR ?? 'build-web/app');
const webDriver = process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver';
const miniBrowser = process.env.WEBKIT_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const title = 'Vorlan - \u010Cuvanje proporcija';
const driverInstalled = fs.existsSync(new URL('./node_modules/selenium-webdriver/package.json', import.meta.url));
const missing = !fs.existsSync(path.join(pageDir, 'vorlan.wasm')) ? `no page built in ${pageDir} (cmake --preset web)`
  : !driverInstalled ? 'selenium-webdriver is not installed (npm ci in tests/web; scripts/install-deps test does it)'
  : !fs.existsSync(webDriver) || !fs.existsSync(miniBrowser) ? `no ${webDriver} or ${miniBrowser} (webkit2gtk-driver)`
  : !process.env.DISPLAY && 'no X display for WebKitGTK (scripts/test starts one)';
// Missing pieces skip the tests on a developer's machine; CI has them all.
const skip = process.env.CI !== 'true' && missing;

const scenes = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-webkit-scenes-'));
let server, driverProcess, driver;

const freePort = () => new Promise(resolve => {
  const probe = net.createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

async function untilTrue(condition, timeout = 30000) {
  for (const deadline = Date.now() + timeout; Date.now() < deadline;) {
    if (await condition().catch(() => false)) return true;
    await new Promise(resolve => setTimeout(resolve, 50));
  }
  return false;
}

describe('the window is the page, in WebKit', { skip }, () => {
  before(async () => {
    assert.ok(!missing, missing);
    server = await serve({ '/scenes/': scenes, '/': pageDir });
    const port = await freePort();
    driverProcess = spawn(webDriver, [`--port=${port}`], { stdio: 'ignore' });
    const { Builder, Capabilities } = await import('selenium-webdriver');
    const capabilities = new Capabilities();
    capabilities.setBrowserName('MiniBrowser');
    capabilities.set('webkitgtk:browserOptions', { binary: miniBrowser, args: ['--automation'] });
    // The driver listens a moment after it starts.
    assert.ok(await untilTrue(async () => {
      driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
      return true;
    }, 15000), 'WebKitWebDriver gave no session');
    const version = (await driver.getCapabilities()).get('browserVersion');
    console.log(`WebKitGTK ${version}`);
  });
  after(async () => {
    await driver?.quit().catch(() => {});
    driverProcess?.kill();
    await server?.close();
    fs.rmSync(scenes, { recursive: true, force: true });
  });

  // Run in the page (or the frame the driver is in).
  const presentsSoFar = () => driver.executeScript('return (globalThis.Module && Module.vorlanPage) ? Module.vorlanPage.presents : 0');
  const differing = url => driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1]; (${countDifferingPixels})(arguments[0]).then(done, error => done({ error: String(error) }));`, url);
  // The picture once it is the offscreen renderer's for the canvas's size.
  async function showsTheScene() {
    const [width, height] = await driver.executeScript(
      'const canvas = document.getElementById("vorlan-window"); return [canvas.width, canvas.height];');
    const scene = `/scenes/${snapshot(scenes, width, height)}`;
    let result;
    await untilTrue(async () => (result = await differing(scene)).differing === 0, 10000);
    return result;
  }
  async function inFrame(name, html) {
    fs.writeFileSync(path.join(scenes, name), `<!DOCTYPE html><title>frame</title><link rel="icon" href="/vorlan.svg">${html}`);
    await driver.switchTo().defaultContent();
    await driver.get(`${server.url}/scenes/${name}`);
    const { By } = await import('selenium-webdriver');
    await driver.switchTo().frame(await driver.findElement(By.css('iframe')));
  }

  test('its title, and a first picture that is the offscreen renderer\'s', async () => {
    await driver.switchTo().defaultContent();
    await driver.get(`${server.url}/vorlan.html`);
    assert.ok(await untilTrue(async () => (await presentsSoFar()) >= 1), 'a first picture');
    assert.equal(await driver.getTitle(), title);
    const seen = await showsTheScene();
    assert.equal(seen.differing, 0, JSON.stringify(seen));
  });

  // A host's stricter policies, and the folder's own address under a path of
  // the host's: the first picture as from anywhere else.
  test('under a policy that requires Trusted Types, and at its folder\'s address, the page starts', async () => {
    const requireTrustedTypes = `${strictPolicy}; require-trusted-types-for 'script'; trusted-types vorlan`;
    for (const [how, serving, address] of [['Trusted Types required', { policy: requireTrustedTypes }, 'vorlan.html'],
                                           ['its folder\'s address', {}, 'apps/vorlan/']]) {
      const from = await serve({ '/scenes/': scenes, '/apps/vorlan/': pageDir, '/': pageDir }, serving);
      try {
        await driver.switchTo().defaultContent();
        await driver.get(`${from.url}/${address}`);
        assert.ok(await untilTrue(async () => (await presentsSoFar()) >= 1), `${how}: a first picture`);
        assert.equal(await driver.getTitle(), title, how);
      } finally {
        await from.close();
      }
    }
  });

  // Printed, the picture has its proportions on the paper's other shape.
  test('printed on A4, the scene has the proportions it has on the screen', async t => {
    await driver.switchTo().defaultContent();
    await driver.get(`${server.url}/vorlan.html`);
    assert.ok(await untilTrue(async () => (await presentsSoFar()) >= 1), 'a first picture');
    const onScreen = await driver.executeScript(`
      const canvas = document.getElementById('vorlan-window');
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      return (${redOutlineBox})(data, canvas.width, canvas.height, 4);`);
    let pdf;
    try {
      pdf = Buffer.from(await driver.printPage({ width: 21.0, height: 29.7 }), 'base64');
    } catch (error) {
      t.skip(`WebKit's driver does not print: ${error.message}`);
      return;
    }
    const paper = printedPage(pdf);
    const printed = redOutlineBox(paper.data, paper.width, paper.height, 3);
    assert.ok(printed.across > 100, JSON.stringify(printed));
    assert.ok(Math.abs(printed.ratio / onScreen.ratio - 1) < 0.03,
              `${printed.ratio.toFixed(3)} as wide as it is tall on paper, ${onScreen.ratio.toFixed(3)} on the screen`);
  });

  // Shapes a window of this browser cannot take, in frames of that size:
  // wide, tall, odd, and a pixel ratio's worth of device pixels on a frame
  // a fraction of a CSS pixel wide (as a zoom makes it).
  test('opened at any shape, the first picture is the renderer\'s for that shape', async () => {
    for (const [width, height] of [[800, 600], [1000, 400], [333, 777], [641, 359]]) {
      await inFrame(`frame-${width}x${height}.html`, `<iframe src="/vorlan.html" width="${width}" height="${height}"></iframe>`);
      assert.ok(await untilTrue(async () => (await presentsSoFar()) >= 1), `${width} x ${height}: a first picture`);
      const seen = await showsTheScene();
      assert.equal(seen.differing, 0, `${width} x ${height}: ${JSON.stringify(seen)}`);
    }
  });

  // Opened once, the page opens again with its server gone, from what its
  // service worker kept.
  test('once opened, it opens without its server', async () => {
    const from = await serve({ '/': pageDir });
    const workerActive = () => driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      if (!navigator.serviceWorker) return done('no service workers');
      navigator.serviceWorker.getRegistration().then(r => done(r?.active?.state ?? 'none'), error => done(String(error)));`);
    let state;
    try {
      await driver.switchTo().defaultContent();
      await driver.get(`${from.url}/vorlan.html`);
      assert.ok(await untilTrue(async () => (await presentsSoFar()) >= 1), 'a first picture');
      assert.ok(await untilTrue(async () => (state = await workerActive()) === 'activated', 20000), `its worker: ${state}`);
    } finally {
      await from.close();
    }
    for (const address of ['vorlan.html', '']) {
      await driver.get(`${from.url}/${address}`);
      assert.ok(await untilTrue(async () => (await presentsSoFar()) >= 1), `/${address} without a server: a first picture`);
      assert.equal(await driver.getTitle(), title, `/${address} without a server`);
    }
  });

  // Where it cannot start, the page's own words say why and what to do.
  test('where it cannot start, the page says why and what to do', async () => {
    const partial = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-webkit-partial-'));
    for (const file of fs.readdirSync(pageDir).filter(name => /^vorlan(\.html|\.css|-start\.js|\.js|\.svg)$/.test(name)))
      fs.copyFileSync(path.join(pageDir, file), path.join(partial, file));
    const partialServer = await serve({ '/': partial });
    const brokenServer = await serve({ '/': pageDir }, { breakOff: /\.wasm(\.gz)?$/ });
    const noWasmServer = await serve({ '/': pageDir }, { policy: "default-src 'self'; script-src 'self'; style-src 'self'" });
    // The status's words, or where the start script never ran, the words that say so.
    const status = () => driver.executeScript(`
      const shown = element => element && !element.hidden && getComputedStyle(element).display !== 'none';
      const status = document.getElementById('vorlan-status'), noStart = document.getElementById('vorlan-no-start');
      return shown(noStart) ? noStart.textContent : shown(status) ? status.textContent : '';`);
    try {
      for (const { how, open, said } of [
        { how: 'served without its module', open: () => driver.get(`${partialServer.url}/vorlan.html`),
          said: /vorlan\.wasm, could not be loaded.*python3 -m http\.server/s },
        { how: 'its download broken off', open: () => driver.get(`${brokenServer.url}/vorlan.html`),
          said: /download .*vorlan\.wasm, broke off.*Reload/ },
        { how: 'under a policy without \'wasm-unsafe-eval\'', open: () => driver.get(`${noWasmServer.url}/vorlan.html`),
          said: /security policy .*forbids .*compile WebAssembly, so reloading will not help.*'wasm-unsafe-eval'/s },
        // WebKit takes 'self' in a sandboxed document for its opaque origin,
        // and refuses the page its start script under the strict policy.
        { how: 'in a frame sandboxed without allow-same-origin',
          open: () => inFrame('sandboxed.html', '<iframe sandbox="allow-scripts" src="/vorlan.html"></iframe>'),
          said: /sandboxed\s+without allow-same-origin.*allow-scripts allow-same-origin/s },
      ]) {
        await driver.switchTo().defaultContent();
        await open();
        let words = '';
        await untilTrue(async () => /could not start|cannot start/.test(words = await status()));
        assert.match(words, said, how);
      }
    } finally {
      await driver.switchTo().defaultContent();
      await partialServer.close();
      await brokenServer.close();
      await noWasmServer.close();
      fs.rmSync(partial, { recursive: true, force: true });
    }
  });
});
