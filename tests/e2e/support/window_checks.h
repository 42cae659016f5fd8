// What a person checks in the program's window, written once for every
// platform the program runs on.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "image.h"
#include "launched_program.h"
#include "x_desktop.h"

namespace e2e {

// Yellow behind, and the red and green outlines with their proportions and
// centres: their extents lie within a pixel of the geometry's for a view that
// follows this picture's size.
::testing::AssertionResult showsTheScene(const Image& image);

// Each of the scene's colours covers the same pixels in both pictures, give
// or take `distance`: every pixel of it in one has one of it that near in the
// other. On failure both pictures and their difference are saved as NAME-*.png
// (with a NAME).
::testing::AssertionResult sameColoursWithin(const Image& seen, const Image& drawn, int distance,
                                             const std::string& name);

// Where the program's client area shows in a picture of a whole output:
// what is yellow there, as nothing else is; none where nothing is.
struct PlaceInPicture {
    int x = 0, y = 0, width = 0, height = 0;
};
std::optional<PlaceInPicture> clientAreaPlaceIn(const Image& output);
// Its pixels.
std::optional<Image> clientAreaIn(const Image& output);

// What the program shows in a client area of `width` x `height` of the
// display's pixels, its back buffer made at the window's 800 x 600 (so, on
// a scaled display, what it shows at its logical size).
Image drawnAt(int width, int height);

// The program's window once it shows the scene's yellow, found anew by title
// meanwhile (SDL makes the window again as it gives it a renderer); 0 where
// none does within the timeout.
XWindow windowShowingTheScene(XDesktop& desktop, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The picture once `accept` holds for it, or the last one seen after `timeout`.
std::optional<Image> pictureOnce(XDesktop& desktop, XWindow window, const std::function<bool(const Image&)>& accept,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(3));

// The first picture, once it shows (within 30 s), is the offscreen renderer's for a back
// buffer of width x height under the first projection, colour by colour
// within a pixel; on failure the pictures are saved as NAME-*.png.
::testing::AssertionResult showsTheFirstFrame(XDesktop& desktop, XWindow window, int width, int height,
                                              const std::string& name);

struct PlatformUnderTest {
    std::string name;  // for pictures saved on failure
    Launch launch;
    int clientWidth, clientHeight;  // what the program's 800 x 600 window has inside there
    std::chrono::milliseconds appearWithin;
    std::chrono::milliseconds closeWithin;
};

// The program's life on a desktop with a window manager: its window found by
// title with the client size the platform gives it, a first picture the same
// as our offscreen renderer's for that back buffer, the proportions kept
// through resizes, the scene back after another window covered it and after
// minimise and restore, and exit code 0 once the window is closed.
void showsFollowsAndCloses(XDesktop& desktop, const PlatformUnderTest& platform);

}  // namespace e2e
