// What the page's tests and measurements share: the build served over
// loopback, Debian's Chromium headless, and the offscreen renderer's pictures.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

// Whether the driver is installed (npm ci in tests/web, which
// scripts/install-deps test runs): a build tree made by hand may lack it.
export const driverInstalled = fs.existsSync(new URL('./node_modules/puppeteer-core/package.json', import.meta.url));
export const driverMissing = 'the tests\' driver is not installed (npm ci in tests/web; scripts/install-deps test does it)';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.png': 'image/png', '.css': 'text/css', '.svg': 'image/svg+xml', '.gz': 'application/gzip',
                '.webmanifest': 'application/manifest+json' };

// What a careful host sets, and what the page must work under.
export const strictPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";

// Serves each folder's files under its prefix ("/" for the first), a
// folder's address its index.html, and nothing else, on a free loopback port
// (or `port`), under the strict policy (or `policy`); with
// `compress`, every response gzipped to a browser that takes it, as many
// hosts serve; with `gzAsEncoding`, a file ending .gz as the file before that
// ending, gzip-encoded, as a host that takes the ending for an encoding does;
// with `wasmAs`, a .wasm file as that type, as a host that does not know the
// ending says; with `breakOff`, a file whose path it matches broken off
// halfway, its connection lost.
export async function serve(folders, { compress = false, gzAsEncoding = false, wasmAs, breakOff, policy = strictPolicy,
                                      port = 0 } = {}) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    for (const [prefix, folder] of Object.entries(folders)) {
      if (!url.pathname.startsWith(prefix)) continue;
      const name = decodeURIComponent(url.pathname.slice(prefix.length));
      const file = path.join(folder, path.normalize(name === '' || name.endsWith('/') ? `${name}index.html` : name));
      if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) break;
      const encoded = gzAsEncoding && file.endsWith('.gz');
      const extension = path.extname(encoded ? file.slice(0, -3) : file);
      const headers = { 'Content-Type': (extension === '.wasm' && wasmAs) || types[extension] || 'application/octet-stream',
                        'Content-Security-Policy': policy, 'X-Content-Type-Options': 'nosniff',
                        ...(encoded && { 'Content-Encoding': 'gzip' }) };
      if (compress && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
        response.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', Vary: 'Accept-Encoding' });
        response.end(zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
        return;
      }
      if (breakOff?.test(url.pathname)) {
        const bytes = fs.readFileSync(file);
        response.writeHead(200, { ...headers, 'Content-Length': bytes.length });
        response.write(bytes.subarray(0, bytes.length >> 1), () => response.socket?.destroy());
        return;
      }
      response.writeHead(200, headers);
      fs.createReadStream(file).pipe(response);
      return;
    }
    response.writeHead(404);
    response.end();
  });
  await new Promise(resolve => server.listen(port, '127.0.0.1', resolve));
  // NOTE: Chromium opens connections ahead of its requests; one that never
  // sent a request kept close() waiting for minutes (a test of 3 s took
  // 112 s in CI), so the connections are ended with the server.
  const close = () => new Promise(resolve => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return { url: `http://127.0.0.1:${server.address().port}`, close };
}

// The two browser engines people use, as Debian ships them: Chromium over
// the DevTools protocol, Firefox ESR over WebDriver BiDi.
export const engines = {
  chromium: process.env.CHROMIUM || '/usr/bin/chromium',
  firefox: process.env.FIREFOX || '/usr/bin/firefox-esr',
};

// As root Chromium needs --no-sandbox; the rest keeps it from reaching for
// the network, which this machine does not have. With `scale`, the browser
// is as on a screen of that scale (or at that zoom) in a window of
// `window` = [width, height], its viewport as the window makes it.
export async function launch(engine = 'chromium', { scale, window = [700, 400] } = {}) {
  // Imported here, so that a test file can say what is missing before it is needed.
  const { default: puppeteer } = await import('puppeteer-core');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), `vorlan-${engine}-`));
  const scaled = scale ? { defaultViewport: null } : {};
  const browser = await (engine === 'firefox'
    ? puppeteer.launch({
      browser: 'firefox', executablePath: engines.firefox, headless: true, userDataDir, ...scaled,
      ...(scale && { extraPrefsFirefox: { 'layout.css.devPixelsPerPx': String(scale) },
                      args: [`--width=${window[0]}`, `--height=${window[1]}`] }),
    })
    : puppeteer.launch({
      executablePath: engines.chromium,
      headless: true,
      userDataDir,
      ...scaled,
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--disable-renderer-backgrounding',
             '--disable-background-timer-throttling',
             ...(scale ? [`--force-device-scale-factor=${scale}`, `--window-size=${window[0]},${window[1]}`] : [])],
    }));
  // A profile given to puppeteer is left as it is: gone once the browser's
  // process has ended (closed or crashed; it still writes there after its
  // connection is closed), not a few megabytes more in the temporary folder
  // on every run of the tests. At worst a folder stays behind, never a test
  // failed for it.
  browser.process()?.once('exit', () => {
    try {
      fs.rmSync(userDataDir, { recursive: true, force: true, maxRetries: 3 });
    } catch {}
  });
  return browser;
}

// The offscreen renderer's picture for a client size, as a PNG in `folder`.
export function snapshot(folder, width, height) {
  const name = `scene-${width}x${height}.png`;
  const file = path.join(folder, name);
  if (!fs.existsSync(file)) execFileSync(process.env.VORLAN_SNAPSHOT, [file, `${width}x${height}`]);
  return name;
}

// Runs in the page: how many of the program's canvas pixels differ from the
// picture at `url`, and their sizes; exact, as the same device code drew both.
export async function differingPixels(page, url) {
  return page.evaluate(countDifferingPixels, url);
}

// The same, as a function of the page's own, for any driver to run there.
export async function countDifferingPixels(url) {
  const canvas = document.getElementById('vorlan-window');
  const image = await createImageBitmap(await (await fetch(url)).blob(),
                                        { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  const reference = new OffscreenCanvas(image.width, image.height).getContext('2d');
  reference.drawImage(image, 0, 0);
  const expected = reference.getImageData(0, 0, image.width, image.height).data;
  // Not yet the size (an empty canvas has no pixels to read at all).
  if (canvas.width !== image.width || canvas.height !== image.height)
    return { differing: -1, seen: [canvas.width, canvas.height], expected: [image.width, image.height] };
  const seen = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let differing = 0;
  for (let i = 0; i < seen.length; i += 4)
    if (seen[i] !== expected[i] || seen[i + 1] !== expected[i + 1] || seen[i + 2] !== expected[i + 2]) ++differing;
  return { differing, seen: [canvas.width, canvas.height], expected: [image.width, image.height] };
}

// Waits until the program has put its picture on the canvas `count` times in all.
export async function presents(page, count, timeout = 10000) {
  await page.waitForFunction(count => (globalThis.Module?.vorlanPage?.presents ?? 0) >= count, { timeout }, count);
}

export const presentsSoFar = page => page.evaluate(() => globalThis.Module?.vorlanPage?.presents ?? 0);

// The box of the red outline's pixels in a picture of `channels` bytes a
// pixel, and its width over its height: the scene's proportions, however
// large or blended it was drawn. Self-contained, for a page to run too.
export function redOutlineBox(data, width, height, channels) {
  let left = width, right = -1, top = height, bottom = -1;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const at = (y * width + x) * channels;
      if (data[at] > 180 && data[at + 1] < 90 && data[at + 2] < 90) {
        left = Math.min(left, x); right = Math.max(right, x);
        top = Math.min(top, y); bottom = Math.max(bottom, y);
      }
    }
  const across = right - left + 1, down = bottom - top + 1;
  return { left, top, across, down, ratio: across / down };
}

// The first page of a PDF as the picture a printer puts on paper, at `dpi`,
// through poppler's pdftoppm: { width, height, data } of RGB bytes.
export function printedPage(pdf, dpi = 100) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlan-printed-'));
  try {
    fs.writeFileSync(path.join(folder, 'page.pdf'), pdf);
    execFileSync('pdftoppm', ['-r', String(dpi), '-f', '1', '-l', '1', '-singlefile', path.join(folder, 'page.pdf'),
                              path.join(folder, 'page')]);
    const ppm = fs.readFileSync(path.join(folder, 'page.ppm'));
    // P6, width, height, 255, one whitespace byte, then the pixels.
    const header = ppm.subarray(0, 64).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
    return { width: Number(header[1]), height: Number(header[2]), data: ppm.subarray(header[0].length) };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}
