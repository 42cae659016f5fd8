/*
 * Judges pictures of the program's window pixel by pixel, and takes a running program through its
 * life on a desktop. A picture is judged against the scene's geometry, by where its outlines lie,
 * or against an offscreen rendering, colour by colour. Checks on a live window poll, since a
 * window is drawn some time after it is asked for: pictureOnce keeps the latest picture, and its
 * callers judge that picture again to get the failure message. showsFollowsAndCloses runs these
 * checks in a fixed order, each step starting from the window the step before left.
 */
#include "window_checks.h"

#include <algorithm>
#include <array>
#include <thread>

#include "offscreen_scene.h"
#include "pictures.h"
#include "scene_geometry.h"

namespace e2e {

using namespace scene_geometry;

namespace {

}  // namespace

// The bounding box of the yellow pixels, so other colours inside it do not matter. Yellow from x =
// 10 to x = 409 gives a left of 10 and a width of 409 - 10 + 1 = 400.
std::optional<PlaceInPicture> clientAreaPlaceIn(const Image& output) {
    // Each bound starts beyond the opposite edge, so the first yellow pixel sets all four; a right
    // still at -1 means there was none.
    int left = output.width, right = -1, top = output.height, bottom = -1;
    for (int y = 0; y < output.height; ++y)
        for (int x = 0; x < output.width; ++x)
            if (output.at(x, y) == pictures::yellow) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return std::nullopt;
    return PlaceInPicture{left, top, right - left + 1, bottom - top + 1};
}

std::optional<Image> clientAreaIn(const Image& output) {
    const std::optional<PlaceInPicture> place = clientAreaPlaceIn(output);
    if (!place) return std::nullopt;
    Image area{place->width, place->height, {}};
    // Row by row, the order in which a pixel's index is y * width + x.
    for (int y = place->y; y < place->y + place->height; ++y)
        for (int x = place->x; x < place->x + place->width; ++x) area.pixels.push_back(output.at(x, y));
    return area;
}

Image drawnAt(int width, int height) {
    OffscreenScene offscreen;
    // Resized after construction and before the frame is drawn: the back buffer keeps the size it
    // was made at, and the picture is scaled to the client area.
    offscreen.resizeClient(width, height);
    offscreen.drawFrame();
    return offscreen.presented();
}

namespace {

::testing::AssertionResult outlineInPlace(const Image& image, const char* name, bool (*tint)(std::uint32_t),
                                          const std::vector<Point>& outline) {
    const auto [along, across] = measure(image, tint, 0);
    const auto [wantAlong, wantAcross] = expected(outline, View{image.width, image.height}, 0);
    // Signed, measured less expected: a low edge at 101.5 where 100 is expected misses by 1.5 and
    // fails, while a miss of exactly 1 passes. The first miss over the limit is the one reported.
    const double misses[] = {along.low - wantAlong.low, along.high - wantAlong.high, across.low - wantAcross.low,
                             across.high - wantAcross.high};
    for (const double miss : misses)
        if (std::abs(miss) > 1.0)
            return ::testing::AssertionFailure() << "the " << name << " outline is " << miss << " pixels off at "
                                                 << image.width << " x " << image.height;
    return ::testing::AssertionSuccess();
}

// Only exact matches of these are compared; a pixel of any other colour, such as a blend at an
// edge, is passed over.
constexpr std::array sceneColours = {pictures::yellow, pictures::black, pictures::red, pictures::blue,
                                     pictures::green};

// Looks in a square, not a circle: a distance of 1 covers up to 9 pixels, fewer at the picture's
// border, where places outside it are skipped.
bool hasNear(const Image& image, int x, int y, std::uint32_t colour, int distance) {
    for (int dy = -distance; dy <= distance; ++dy)
        for (int dx = -distance; dx <= distance; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.width && ny < image.height && image.at(nx, ny) == colour) return true;
        }
    return false;
}

// Pixels of `from` whose colour is one of the scene's and has none of it near in `to`.
int unmatched(const Image& from, const Image& to, int distance, Image* marks) {
    int count = 0;
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x) {
            const std::uint32_t colour = from.at(x, y);
            if (std::find(sceneColours.begin(), sceneColours.end(), colour) == sceneColours.end()) continue;
            if (hasNear(to, x, y, colour, distance)) continue;
            ++count;
            // Indexed by the width of `from`, so `marks` must have the size of `from`.
            if (marks) marks->pixels[std::size_t(y) * std::size_t(from.width) + std::size_t(x)] = 0xFF00FF;
        }
    return count;
}

}  // namespace

::testing::AssertionResult showsTheScene(const Image& image) {
    if (image.at(5, 5) != pictures::yellow) return ::testing::AssertionFailure() << "no yellow background";
    if (auto red = outlineInPlace(image, "red", isRedTint, redOutline); !red) return red;
    return outlineInPlace(image, "green", isGreenTint, greenOutline);
}

::testing::AssertionResult sameColoursWithin(const Image& seen, const Image& drawn, int distance,
                                             const std::string& name) {
    // Must come first: the comparison goes by position, and both passes mark one picture of this
    // size.
    if (seen.width != drawn.width || seen.height != drawn.height)
        return ::testing::AssertionFailure() << "seen " << seen.width << " x " << seen.height << ", drawn "
                                             << drawn.width << " x " << drawn.height;
    Image marks{seen.width, seen.height, std::vector<std::uint32_t>(seen.pixels.size(), pictures::white)};
    // Both ways, as one alone misses thin shapes. A red line one pixel wide that is only in
    // `drawn` leaves yellow within 1 of every pixel `seen` has there, so only the second pass
    // finds it.
    const int missing = unmatched(seen, drawn, distance, &marks) + unmatched(drawn, seen, distance, &marks);
    if (missing == 0) return ::testing::AssertionSuccess();
    // Without a name nothing is saved, so a caller that polls can compare many times without
    // writing files.
    if (name.empty()) return ::testing::AssertionFailure() << missing << " pixels differ";
    return ::testing::AssertionFailure() << missing << " pixels have no pixel of their colour within " << distance
                                         << " in the other picture; see " << pictures::save(seen, name + "-seen")
                                         << ", " << pictures::save(drawn, name + "-drawn") << ", "
                                         << pictures::save(marks, name + "-difference");
}

std::optional<Image> pictureOnce(XDesktop& desktop, XWindow window, const std::function<bool(const Image&)>& accept,
                                 std::chrono::milliseconds timeout) {
    std::optional<Image> image;
    waitFor([&] {
        auto seen = desktop.pixels(window);
        // A failed read keeps the picture before it, so a window that goes away still leaves its
        // last one to judge.
        if (seen) image = std::move(seen);
        return image && accept(*image);
    }, timeout);
    return image;
}

::testing::AssertionResult showsTheFirstFrame(XDesktop& desktop, XWindow window, int width, int height,
                                              const std::string& name) {
    OffscreenScene offscreen(width, height);
    offscreen.drawFrame();
    const Image drawn = offscreen.presented();
    // A loaded machine (Wine under load above all) takes its time to draw
    // at all; once it has, the picture is the one to judge.
    if (!waitFor([&] { return desktop.pixelAt(window, 5, 5) == pictures::yellow; }, std::chrono::seconds(30)))
        return ::testing::AssertionFailure() << "nothing drawn in 30 s";
    // Compared without a name while waiting, then once more with it below, so only the final
    // picture is saved on failure.
    const auto seen = pictureOnce(desktop, window, [&](const Image& picture) {
        return bool(sameColoursWithin(picture, drawn, 1, ""));
    });
    if (!seen) return ::testing::AssertionFailure() << "the window shows nothing";
    return sameColoursWithin(*seen, drawn, 1, name);
}

void showsFollowsAndCloses(XDesktop& desktop, const PlatformUnderTest& platform) {
    LaunchedProgram program(platform.launch);
    ASSERT_GT(program.pid(), 0);
    XWindow window = 0;
    ASSERT_TRUE(waitFor([&] { return (window = desktop.find(title)) != 0; }, platform.appearWithin))
        << "no window titled " << title << "; the program said: " << program.errors();
    ASSERT_TRUE(waitFor([&] { return desktop.pixelAt(window, 5, 5) == pictures::yellow; }, std::chrono::seconds(5)));
    program.reportSinceLaunch((platform.name + ": launch to first frame").c_str());

    const int width = platform.clientWidth, height = platform.clientHeight;
    EXPECT_EQ(desktop.size(window), (std::pair{width, height}));
    // The back buffer takes the client size, under the projection for 800 x 600.
    EXPECT_TRUE(showsTheFirstFrame(desktop, window, width, height, platform.name + "-first"));
    std::optional<Image> image;

    // The size is part of what is waited for: right after a resize the old picture may still show
    // a valid scene. On a timeout the last picture comes back whatever it shows, so callers check
    // it again.
    const auto sceneAt = [&](int w, int h) {
        auto seen = pictureOnce(desktop, window, [&](const Image& picture) {
            return picture.width == w && picture.height == h && showsTheScene(picture);
        });
        if (seen && !showsTheScene(*seen))
            std::printf("picture: %s\n", pictures::save(*seen, platform.name + "-" + std::to_string(w)).c_str());
        return seen;
    };
    // Narrower, wider and square; 600 x 600 comes last because the steps after the loop wait for
    // that size.
    for (const auto& [w, h] : {std::pair{400, 600}, {1000, 400}, {600, 600}}) {
        desktop.resize(window, w, h);
        image = sceneAt(w, h);
        ASSERT_TRUE(image) << w << " x " << h;
        EXPECT_EQ(image->width, w);
        EXPECT_TRUE(showsTheScene(*image));
    }

    desktop.coverAndUncover(window);
    image = sceneAt(600, 600);
    ASSERT_TRUE(image);
    EXPECT_TRUE(showsTheScene(*image)) << "after another window covered it and went";

    desktop.minimize(window);
    // Waited for before restoring, or the wait for a viewable window below could pass before the
    // window had gone.
    EXPECT_TRUE(waitFor([&] { return !desktop.viewable(window); }, std::chrono::seconds(3))) << "minimised";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    desktop.restore(window);
    ASSERT_TRUE(waitFor([&] { return desktop.viewable(window); }, std::chrono::seconds(3))) << "restored";
    image = sceneAt(600, 600);
    ASSERT_TRUE(image);
    EXPECT_TRUE(showsTheScene(*image)) << "after restoring";

    desktop.close(window);
    // A program still running at the deadline has no exit code, which is unequal to 0 and fails
    // too.
    EXPECT_EQ(program.exitCode(platform.closeWithin), 0) << program.errors();
}

XWindow windowShowingTheScene(XDesktop& desktop, std::chrono::milliseconds timeout) {
    XWindow window = 0;
    const bool shown = waitFor([&] {
        window = desktop.find(title);
        return window && desktop.pixelAt(window, 5, 5) == pictures::yellow;
    }, timeout);
    // `window` may hold one that was found but never turned yellow, so it counts only if the wait
    // succeeded.
    return shown ? window : 0;
}

}  // namespace e2e
