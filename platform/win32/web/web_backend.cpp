#include "web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "web_canvas_bytes.h"
#include "win32_failures.h"

namespace {

// The page's side, in the page's own words. What the page did comes as
// numbers in a queue that the program takes at its own pace, as a desktop's
// events wait for the next look.
enum PageEvent { resized = 0, hidden = 1, shown = 2, repaint = 3 };

EM_JS(void, listenToThePage, (), {
    // presents and frames are counted for whoever watches the page (its tests).
    const page = Module.vorlanPage = {events: [], presents: 0, frames: 0, context: null, ratio: devicePixelRatio,
                                      memoryBytes: () => HEAPU8.buffer.byteLength};
    addEventListener('resize', () => page.events.push(0));
    // NOTE: the canvas takes the device pixels the browser snapped its box
    // to: at 175 % zoom its CSS size times the ratio is a pixel off, and a
    // canvas a pixel off is blurred. A count more than a pixel from that
    // estimate is ignored (headless browsers count CSS pixels).
    const canvas = document.getElementById('vorlan-window');
    if (canvas && typeof ResizeObserver === 'function') {
        const observer = new ResizeObserver(entries => {
            const entry = entries[entries.length - 1];
            const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
            if (!device) return;
            const box = {width: entry.contentRect.width, height: entry.contentRect.height, ratio: devicePixelRatio,
                         device: [Math.round(device.inlineSize), Math.round(device.blockSize)]};
            const estimate = [Math.round(box.width * box.ratio), Math.round(box.height * box.ratio)];
            if (Math.abs(box.device[0] - estimate[0]) > 1 || Math.abs(box.device[1] - estimate[1]) > 1) box.device = estimate;
            page.box = box;
            if (box.device[0] !== estimate[0] || box.device[1] !== estimate[1]) page.events.push(3);
        });
        try {
            observer.observe(canvas, {box: 'device-pixel-content-box'});
        } catch (error) {
            observer.observe(canvas);  // a browser without it: the estimate stands
        }
    }
    document.addEventListener('visibilitychange', () => page.events.push(document.hidden ? 1 : 2));
    if (document.hidden) page.events.push(1);
});

EM_JS(int, takePageEvent, (), {
    const event = Module.vorlanPage.events.shift();
    return event === undefined ? -1 : event;
});

EM_JS(void, setPageTitle, (const char* utf8), { document.title = UTF8ToString(utf8); });

// The canvas's box, which fills the viewport: its size in whole CSS pixels
// (the client area), and the device pixels it covers, as the browser last
// said them for this very box, or else its size times the pixel ratio.
EM_JS(void, measureCanvasBox, (int* measured), {
    const canvas = document.getElementById('vorlan-window');
    const ratio = devicePixelRatio || 1;
    const rect = canvas ? canvas.getBoundingClientRect() : {width: innerWidth, height: innerHeight};
    const box = Module.vorlanPage.box;
    const known = box && box.width === rect.width && box.height === rect.height && box.ratio === ratio;
    HEAP32[measured >> 2] = Math.round(rect.width);
    HEAP32[(measured >> 2) + 1] = Math.round(rect.height);
    HEAP32[(measured >> 2) + 2] = known ? box.device[0] : Math.round(rect.width * ratio);
    HEAP32[(measured >> 2) + 3] = known ? box.device[1] : Math.round(rect.height * ratio);
});
// A length in CSS pixels, in device pixels.
EM_JS(int, inDevicePixels, (int css), { return Math.round(css * (devicePixelRatio || 1)); });

struct CanvasBox {
    win32::ClientSize css, device;
};

CanvasBox measuredCanvasBox() {
    int measured[4] = {};
    measureCanvasBox(measured);
    return {{std::max(measured[0], 0), std::max(measured[1], 0)}, {std::max(measured[2], 0), std::max(measured[3], 0)}};
}

EM_JS(int, openCanvas, (), {
    const canvas = document.getElementById('vorlan-window');
    Module.vorlanPage.context = canvas ? canvas.getContext('2d', {alpha: false}) : null;
    // A context given back after a loss is blank: the picture is put there anew.
    if (canvas) canvas.addEventListener('contextrestored', () => Module.vorlanPage.events.push(3));
    return Module.vorlanPage.context ? 1 : 0;
});

// NOTE: the background is put there when the program first waits, and only
// if no picture came since the window was shown: the page shows nothing
// before then, and filling a canvas about to be covered costs the first
// picture milliseconds.
EM_JS(void, fillCanvasUnlessPresented, (int width, int height, int red, int green, int blue), {
    const page = Module.vorlanPage;
    const presentsWhenShown = page.presents;
    queueMicrotask(() => {
        if (page.presents !== presentsWhenShown) return;
        const context = page.context;
        context.canvas.width = width;
        context.canvas.height = height;
        context.fillStyle = 'rgb(' + red + ',' + green + ',' + blue + ')';
        context.fillRect(0, 0, width, height);
    });
});

// The canvas's backing store is sized in device pixels and our own stretch
// fills it; the page's style stretches the element to the viewport's CSS
// pixels, one to one with those device pixels, so the lines stay sharp.
// The picture comes a band of rows at a time, from the top; the canvas takes
// its size with the first band. False where the canvas has lost its context
// (the browser took its memory back): nothing reaches it until the context
// is restored.
EM_JS(int, putPixels, (const void* rgba, int width, int height, int top, int rows), {
    const page = Module.vorlanPage;
    const canvas = page.context.canvas;
    if (page.context.isContextLost && page.context.isContextLost()) return 0;  // no ?.: emcc's minifier predates it
    if (top === 0 && (canvas.width !== width || canvas.height !== height)) {
        canvas.width = width;
        canvas.height = height;
    }
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * rows * 4);
    page.context.putImageData(new ImageData(bytes, width, rows), 0, top);
    if (top + rows < height) return 1;
    if (page.presents++ == 0) {
        performance.mark('vorlan-first-picture');
        if (Module.vorlanFirstPicture) Module.vorlanFirstPicture();
    }
    return 1;
});

// NOTE: the wait of every frame, as a callback rather than promises: a still
// page's main thread is measurably less busy. Each frame also compares the
// pixel ratio, since not every browser fires an event when a window moves
// to a screen of another ratio.
EM_JS(void, nextAnimationFrame, (), {
    return Asyncify.handleSleep(wakeUp => requestAnimationFrame(() => {
        const page = Module.vorlanPage;
        page.frames++;
        if (page.ratio !== devicePixelRatio) {
            page.ratio = devicePixelRatio;
            page.events.push(3);
        }
        wakeUp();
    }));
});

EM_ASYNC_JS(void, showDialog, (const char* caption, const char* text), {
    await Module.vorlanShowDialog(UTF8ToString(caption), UTF8ToString(text));
});

// NOTE: the picture goes to the canvas in bands of this many pixels: small
// memory at any viewport (a whole 4K picture is 33 MB), kept in the cache
// from the stretch to the canvas, and taken faster than one whole picture.
constexpr int pixelsPerBand = 1 << 17;

// Past this many device pixels a side, or this many in all, the canvas
// holds fewer than the screen has and the browser stretches it the rest of
// the way: a browser's own canvas limits lie near there, and the canvas's
// own memory grows beyond what a page should take.
constexpr int largestSide = 8192;
constexpr double largestArea = 8192.0 * 4608.0;
static_assert(pixelsPerBand >= largestSide, "a band holds at least one row of the widest canvas");

}  // namespace

namespace win32 {

WebWindowBackend::WebWindowBackend() { listenToThePage(); }

ClientSize WebWindowBackend::deviceSize(HWND window) {
    const ClientSize css = clientSize(window);
    if (css.width <= 0 || css.height <= 0) return {};
    ClientSize device = {inDevicePixels(css.width), inDevicePixels(css.height)};
    if (m_shown) device = measuredCanvasBox().device;
    if (device.width <= 0 || device.height <= 0) return {};
    // Within what a canvas should hold.
    const double scale = std::min({1.0, largestSide / double(device.width), largestSide / double(device.height),
                                   std::sqrt(largestArea / (double(device.width) * device.height))});
    return {std::max(1, int(std::lround(device.width * scale))), std::max(1, int(std::lround(device.height * scale)))};
}

std::optional<Failure> WebWindowBackend::createWindow(HWND window, const std::string& utf8Title, POINT,
                                                      ClientSize size, bool) {
    if (m_window) return failureOf<Why::OnePageOneWindow>();
    m_window = window;
    m_createdSize = size;
    setPageTitle(utf8Title.c_str());
    return std::nullopt;
}

void WebWindowBackend::destroyWindow(HWND window) {
    if (m_window == window) m_window.reset();
}

void WebWindowBackend::showWindow(HWND window, ShowState, std::uint32_t background) {
    // The page is shown as it is; the canvas has the class background until
    // the first present, at the size that present will need.
    if (m_window != window) return;
    m_shown = true;
    if (canvasOpen()) return;  // said when the device is made for it
    const ClientSize size = deviceSize(window);
    fillCanvasUnlessPresented(size.width, size.height, int(background >> 16 & 0xFF), int(background >> 8 & 0xFF),
                              int(background & 0xFF));
}

// NOTE: until it is shown, the window has the size it was made with, as on
// a desktop, whatever the page's: the back buffer made then is that size,
// not one pixel (a page of no area) nor a gigabyte (a wall of screens).
// Shown, it is the viewport.
ClientSize WebWindowBackend::clientSize(HWND window) {
    if (m_window != window) return {};
    if (!m_shown) return m_createdSize;
    return measuredCanvasBox().css;
}

void WebWindowBackend::pollEvents(std::vector<WindowEvent>& events) {
    if (!m_window) return;
    for (int event; (event = takePageEvent()) >= 0;) {
        switch (event) {
            case resized: events.push_back({WindowEvent::Kind::Resized, *m_window, clientSize(*m_window)}); break;
            case hidden: events.push_back({WindowEvent::Kind::Minimized, *m_window, {}}); break;
            case shown: events.push_back({WindowEvent::Kind::Restored, *m_window, {}}); break;
            case repaint: events.push_back({WindowEvent::Kind::Exposed, *m_window, {}}); break;
            default: break;
        }
    }
}

// None where the canvas can be drawn on.
std::optional<Failure> WebWindowBackend::canvasOpen() {
    // The page's 2D context, asked for once it has given one: it stays.
    if (!m_canvasOpen) m_canvasOpen = openCanvas();
    if (!m_canvasOpen) return failureOf<Why::NoCanvasContext>();
    return std::nullopt;
}

std::optional<Failure> WebWindowBackend::preparePresentation(HWND window) {
    if (m_window != window) return failureOf<Why::WindowGone>();
    return canvasOpen();
}

Failable<PixelSpan> WebWindowBackend::lockClientPixels(HWND window, int firstRow) {
    if (m_window != window) return PixelSpan{};
    if (std::optional<Failure> noCanvas = canvasOpen()) return *noCanvas;
    const ClientSize css = clientSize(window);
    if (css.width <= 0 || css.height <= 0) return PixelSpan{};
    const ClientSize device = deviceSize(window);
    if (firstRow < 0 || firstRow >= device.height) return PixelSpan{};
    const int rows = std::min(device.height - firstRow, std::max(1, pixelsPerBand / device.width));
    // NOTE: a page whose memory is full at the first present (a phone, many
    // tabs) would abort on a failed allocation; the picture is refused
    // instead, and comes once the memory is there.
    if (!m_pixels) {
        m_pixels.reset(static_cast<std::uint32_t*>(std::malloc(pixelsPerBand * sizeof(std::uint32_t))));
        if (!m_pixels) {
            m_band = {};
            return failureOf<Why::OutOfMemory>();
        }
    }
    m_band = {device, firstRow, rows};
    return PixelSpan{m_pixels.get(), device.width, rows, device.width,
                     0, firstRow, device, firstRow + rows < device.height};
}

bool WebWindowBackend::presentClientPixels(HWND window) {
    if (m_window != window || !m_pixels || m_band.rows == 0) return false;
    // In place: the next band is written anew.
    std::uint32_t* const pixels = m_pixels.get();
    toCanvasBytes(pixels, std::size_t(m_band.whole.width) * std::size_t(m_band.rows));
    return putPixels(pixels, m_band.whole.width, m_band.whole.height, m_band.top, m_band.rows) != 0;
}

// NOTE: each present waits here for the next animation frame, giving the
// page its turn (ASYNCIFY unwinds the stack to the browser and back): the
// pace is the display's, and a hidden page costs nothing until it shows.
bool WebWindowBackend::waitForNextFrame(HWND) {
    nextAnimationFrame();
    return true;
}

void WebWindowBackend::showMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool) {
    showDialog(utf8Caption.c_str(), utf8Text.c_str());
}

}  // namespace win32
