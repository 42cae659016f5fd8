// The page's figures, each beside its floor, in one run of the same headless
// Chromium: its weight, its first picture (and on slow 4G), a still page's main-thread time,
// a changing frame's cost in WebAssembly beside the native benchmark's, with what the page adds to it,
// and the program's start and first frame in WebAssembly before anything is optimised.
// For people to read; nothing here is asserted.
//   node tests/web/measure.mjs [ROUNDS]   (from the checkout, after the default preset's build and the web
//   preset's with -DBUILD_TESTING=ON, which builds the frame-cost page and the floors in WebAssembly)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { launch, serve } from './support.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const pageDir = path.join(root, 'build-web/app');
const frameCostDir = path.join(root, 'build-web/bench/web');
const rounds = Number(process.argv[2] ?? 5);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = values => `${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)}`;

// The floors, pages of our own that do the least a page of their kind can,
// served as the page is, under the strict policy: their scripts and style in
// files of their own.
const floors = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-floors-'));
fs.writeFileSync(path.join(floors, 'floor.css'), 'body{margin:0}canvas{display:block;width:100vw;height:100vh}');
fs.writeFileSync(path.join(floors, 'paint-once.html'), `<!DOCTYPE html><title>floor</title>
<link rel="icon" href="data:,"><link rel="stylesheet" href="floor.css">
<canvas width="800" height="600"></canvas><script src="paint-once.js"></script>`);
fs.writeFileSync(path.join(floors, 'paint-once.js'), `
const context = document.querySelector('canvas').getContext('2d');
context.fillStyle = '#ff0'; context.fillRect(0, 0, 800, 600);
performance.mark('vorlan-first-picture');`);
fs.writeFileSync(path.join(floors, 'empty-loop.html'), `<!DOCTYPE html><title>floor</title>
<link rel="icon" href="data:,"><script src="empty-loop.js"></script>`);
fs.writeFileSync(path.join(floors, 'empty-loop.js'), 'const loop = () => requestAnimationFrame(loop); loop();');
fs.writeFileSync(path.join(frameCostDir, 'frame-cost.html'), `<!DOCTYPE html><title>frame cost</title>
<link rel="icon" href="data:,"><script src="frame-cost-start.js"></script>
<script src="vorlan-frame-cost.js"></script>`);
fs.writeFileSync(path.join(frameCostDir, 'frame-cost-start.js'),
                 'var Module = {print: text => { window.frameCost = text; }};');
// The same floors in WebAssembly, emscripten's glue and all: what is left
// between them and the page is the page's own.
fs.writeFileSync(path.join(frameCostDir, 'floor-paint-once.html'), `<!DOCTYPE html><title>floor</title>
<link rel="icon" href="data:,"><link rel="stylesheet" href="/floors/floor.css">
<canvas width="800" height="600"></canvas><script src="vorlan-floor-paint-once.js"></script>`);
fs.writeFileSync(path.join(frameCostDir, 'floor-frame-loop.html'), `<!DOCTYPE html><title>floor</title>
<link rel="icon" href="data:,"><script src="vorlan-floor-frame-loop.js"></script>`);

const server = await serve({ '/floors/': floors, '/bench/': frameCostDir, '/': pageDir });
const browser = await launch();

// DevTools' "Slow 4G" with its processor four times slower: a first visit on
// a phone, nothing in the cache.
async function throttle(session) {
  await session.send('Network.setCacheDisabled', { cacheDisabled: true });
  await session.send('Network.emulateNetworkConditions', {
    offline: false, latency: 562.5, downloadThroughput: 1.6e6 / 8 * 0.9, uploadThroughput: 750e3 / 8 * 0.9 });
  await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
}

// A first visit unless `kept`: the page's service worker, which keeps its
// files after a first visit, is passed by; kept, it serves them.
async function firstPicture(url, { slow = false, kept = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  if (!kept) await session.send('Network.setBypassServiceWorker', { bypass: true });
  if (slow) await throttle(session);
  await page.goto(url, { timeout: 120000 });
  await page.waitForFunction(() => performance.getEntriesByName('vorlan-first-picture').length > 0, { timeout: 120000 });
  // When the picture came, and on the way: the module fetched, the program started.
  const at = await page.evaluate(() => ({
    picture: performance.getEntriesByName('vorlan-first-picture')[0].startTime,
    fetched: performance.getEntriesByType('resource').find(entry => entry.name.endsWith('/vorlan.wasm.gz'))?.responseEnd,
    started: performance.getEntriesByName('vorlan-main')[0]?.startTime,
  }));
  await page.close();
  return at;
}

// A still page's main thread over some seconds: how long it was in tasks
// (which swells when a loaded machine keeps the thread waiting for a
// processor), the processor time it took, and the page's own turn each frame,
// from the animation frame to its asking for the next (a mean: the page's
// clock has 100 us steps).
async function mainThreadMs(url, seconds) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.evaluateOnNewDocument(() => {
    const turns = globalThis.vorlanTurns = [];
    const request = requestAnimationFrame.bind(globalThis);
    let began;
    globalThis.requestAnimationFrame = callback => {
      if (began !== undefined) turns.push(performance.now() - began);
      began = undefined;
      return request(time => { began = performance.now(); callback(time); });
    };
  });
  await page.goto(url);
  await new Promise(resolve => setTimeout(resolve, 1000));  // past the start
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const read = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    return ['TaskDuration', 'ThreadTime'].map(name => metrics.find(m => m.name === name).value * 1000);
  };
  const before = await read();
  await page.evaluate(() => { vorlanTurns.length = 0; });
  await new Promise(resolve => setTimeout(resolve, seconds * 1000));
  const [inTasks, processor] = (await read()).map((value, i) => value - before[i]);
  const turn = await page.evaluate(() => vorlanTurns.reduce((sum, ms) => sum + ms, 0) / vorlanTurns.length * 1000);
  await page.close();
  return { inTasks, processor, turn };
}

// What a browser fetches (the module gzipped, as the page asks for it),
// served as it is and gzipped.
const pageFiles = ['vorlan.html', 'vorlan.css', 'vorlan-start.js', 'vorlan.js', 'vorlan.wasm.gz', 'vorlan.svg'];
const asItIs = pageFiles.map(name => fs.statSync(path.join(pageDir, name)).size);
const weight = pageFiles.map(name => zlib.gzipSync(fs.readFileSync(path.join(pageDir, name)), { level: 9 }).length);
const kilobytes = sizes => `${(sizes.reduce((a, b) => a + b) / 1000).toFixed(1)} KB`;
console.log(`page weight as it is ${kilobytes(asItIs)}, after gzip -9 ${kilobytes(weight)} ` +
            `(${pageFiles.map((name, i) => `${name} ${asItIs[i]}, ${weight[i]}`).join('; ')} bytes)`);

const pictures = { program: [], kept: [], floor: [], wasmFloor: [], fetched: [], started: [] };
const still = { program: [], floor: [], wasmFloor: [] };
const beside = (values, floor) => `${(median(values) / median(floor)).toFixed(2)} times`;
const stillFigure = which => {
  const [program, floor, wasmFloor] = ['program', 'floor', 'wasmFloor'].map(page => still[page].map(m => m[which]));
  return `${median(program).toFixed(1)} ms (${range(program)}), an empty animation-frame loop ` +
    `${median(floor).toFixed(1)} ms (${range(floor)}): ${beside(program, floor)}, and one in WebAssembly ` +
    `${median(wasmFloor).toFixed(1)} ms: ${beside(program, wasmFloor)}`;
};
for (let round = 0; round < rounds; ++round) {
  const program = await firstPicture(`${server.url}/vorlan.html`);
  pictures.program.push(program.picture);
  pictures.fetched.push(program.fetched);
  pictures.started.push(program.started);
  pictures.kept.push((await firstPicture(`${server.url}/vorlan.html`, { kept: true })).picture);
  pictures.floor.push((await firstPicture(`${server.url}/floors/paint-once.html`)).picture);
  pictures.wasmFloor.push((await firstPicture(`${server.url}/bench/floor-paint-once.html`)).picture);
  still.program.push(await mainThreadMs(`${server.url}/vorlan.html`, 5));
  still.floor.push(await mainThreadMs(`${server.url}/floors/empty-loop.html`, 5));
  still.wasmFloor.push(await mainThreadMs(`${server.url}/bench/floor-frame-loop.html`, 5));
}
console.log(`first picture after navigation: ${median(pictures.program).toFixed(0)} ms ` +
            `(${range(pictures.program)}), a page painting a canvas once ${median(pictures.floor).toFixed(0)} ms ` +
            `(${range(pictures.floor)}): ${beside(pictures.program, pictures.floor)}, and one painting it from ` +
            `WebAssembly ${median(pictures.wasmFloor).toFixed(0)} ms: ${beside(pictures.program, pictures.wasmFloor)}; ` +
            `on the way, vorlan.wasm.gz fetched at ${median(pictures.fetched).toFixed(0)} ms, ` +
            `the program started at ${median(pictures.started).toFixed(0)} ms; a visit served by the page's ` +
            `service worker ${median(pictures.kept).toFixed(0)} ms (${range(pictures.kept)})`);
console.log(`a still page's main thread over 5 s, in tasks: ${stillFigure('inTasks')}; ` +
            `its processor time: ${stillFigure('processor')}; its turn each frame ` +
            `${median(still.program.map(m => m.turn)).toFixed(0)} us, the empty loop's ` +
            `${median(still.floor.map(m => m.turn)).toFixed(0)} us, the one in WebAssembly's ` +
            `${median(still.wasmFloor.map(m => m.turn)).toFixed(0)} us`);

// Served as it is, and gzipped, as many hosts serve it: on slow 4G the page's bytes weigh.
const compressed = await serve({ '/floors/': floors, '/': pageDir }, { compress: true });
for (const [served, url] of [['as it is', server.url], ['gzipped', compressed.url]]) {
  const slow = { program: [], floor: [] };
  for (let round = 0; round < Math.min(rounds, 3); ++round) {
    slow.program.push((await firstPicture(`${url}/vorlan.html`, { slow: true })).picture);
    slow.floor.push((await firstPicture(`${url}/floors/paint-once.html`, { slow: true })).picture);
  }
  console.log(`first picture on slow 4G with a 4 times slower processor, nothing cached, served ${served}: ` +
              `${median(slow.program).toFixed(0)} ms (${range(slow.program)}), the page painting a canvas once ` +
              `${median(slow.floor).toFixed(0)} ms (${range(slow.floor)}): ` +
              `${(median(slow.program) / median(slow.floor)).toFixed(2)} times`);
}
await compressed.close();

// In turns with the native benchmark, as the machine's speed drifts: the
// WebAssembly figure steady, and over the first frames, which run partly
// unoptimised.
const bench = path.join(root, 'build/bench/vorlan_bench');
const costs = [], firstCosts = [], conversions = [], starts = [], natives = [];
for (let round = 0; round < rounds; ++round) {
  const page = await browser.newPage();
  await page.goto(`${server.url}/bench/frame-cost.html`);
  await page.waitForFunction(() => window.frameCost !== undefined, { timeout: 120000 });
  const [steady, first, conversion, start] =
    [...(await page.evaluate(() => window.frameCost)).matchAll(/([\d.]+) us/g)].map(m => Number(m[1]));
  costs.push(steady);
  firstCosts.push(first);
  conversions.push(conversion);
  starts.push(start / 1000);
  await page.close();
  if (!fs.existsSync(bench)) continue;
  const report = JSON.parse(execFileSync(bench, ['--benchmark_filter=BM_FrameChanging/800/600$', '--benchmark_format=json']));
  natives.push(report.benchmarks[0].real_time);
}
const native = natives.length === 0 ? 'not built (the default preset\'s build/bench/vorlan_bench)'
  : `${median(natives).toFixed(1)} us native (BM_FrameChanging, ${range(natives)}): ` +
    `${(median(costs) / median(natives)).toFixed(2)} times in WebAssembly`;
console.log(`a changing 800 x 600 frame in WebAssembly: ${median(costs).toFixed(1)} us (${range(costs)}), ` +
            `over its first 500 frames ${median(firstCosts).toFixed(1)} us; ${native}; and the page's conversion of ` +
            `its picture to the canvas's bytes ${median(conversions).toFixed(1)} us (${range(conversions)})`);
console.log(`the program's start and first frame in WebAssembly, offscreen, before anything is optimised: ` +
            `${median(starts).toFixed(1)} ms (${range(starts)})`);

await browser.close();
await server.close();
fs.rmSync(floors, { recursive: true, force: true });
for (const name of ['frame-cost.html', 'frame-cost-start.js', 'floor-paint-once.html', 'floor-frame-loop.html'])
  fs.rmSync(path.join(frameCostDir, name), { force: true });
