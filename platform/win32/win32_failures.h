// Every failure the platform puts into words, named once: the identifier the
// code decides by, and the words people read. A line is said after
// "<program>: "; a reason goes inside a line (after "cannot present to the
// window: ", or joined with others into why no display could be used).
// The words take %s, %d and %u alone, each checked against its argument as
// the code compiles.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

// clang-format off
#define WIN32_FAILURES(X)                                                                                      \
    /* Lines */                                                                                                \
    X(UnexpectedArgument,   "unexpected argument '%s'; '%s --help' lists what it takes")                       \
    X(WriteError,           "write error: %s")                                                                 \
    X(NoDisplay,            "cannot open a window: no display available (%s)")                                 \
    X(WindowNotCreated,     "%s") /* the backend's reason is all there is to say */                            \
    X(LostXServer,          "lost the connection to the X server at DISPLAY=%s: it closed the connection")     \
    X(LostCompositor,       "lost the connection to the Wayland compositor at WAYLAND_DISPLAY=%s: %s")         \
    X(SdlCrashedAsItStarted, "cannot open a window: SDL %s crashed as it started on the Wayland compositor at WAYLAND_DISPLAY=%s") \
    X(CompositorEndedForProtocolError, "it ended the connection for a protocol error: %s")                     \
    X(LibwaylandGaveUp,     "libwayland gave up on it: %s")                                                    \
    X(BackBufferTooLarge,   "a %u x %u back buffer is larger than %u pixels on a side")                        \
    X(NoMemoryForBackBuffer, "no memory for a %u x %u back buffer")                                            \
    X(NoMemoryForDevice,    "no memory for a device")                                                          \
    X(CannotPresent,        "cannot present to the window: %s")                                                \
    X(InOthersWords,        "%s") /* a library's own reason, as it gave it */                                  \
    /* Why no display could be used */                                                                         \
    X(NoDisplayNamed,       "neither DISPLAY nor WAYLAND_DISPLAY is set")                                      \
    X(WaylandWithoutRuntimeDir, "WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR is not")                           \
    X(NoRuntimeDirForSocket, "XDG_RUNTIME_DIR is not set, where the Wayland socket %s would be")               \
    X(NoServerAnswers,      "no display server answers at %s") /* places joined by " nor at " */               \
    X(XServerRefuses,       "the X server at %s refuses the connection: %s")                                   \
    X(XServerClosedConnection, "the X server at %s closed the connection as the program started")            \
    X(XServerLacksScreen,   "the X server at %s has no screen %d (it has %d screen%s)")                        \
    X(CannotConnectToX,     "cannot connect to the X server at %s: %s")                                        \
    X(CheckEndedUnanswered, "the process asking it ended without an answer")                                   \
    X(AuthorityNotAFile,    "its authorisation file %s is not a regular file")                                 \
    X(AuthorityTooLarge,    "its authorisation file %s is %u MB, more than one holds (%u MB at most)")         \
    X(CompositorWithoutSeat, "the Wayland compositor at %s has no seat, which SDL %s cannot start without")    \
    X(CompositorClosedConnection, "the Wayland compositor at %s closed the connection as the program started") \
    X(TooFewDescriptors,    "only %u files may be open at once (ulimit -n %u), fewer than the %u a Wayland window needs") \
    X(NoLibEgl,             "there is no libEGL.so.1")                                                         \
    X(LibEglIncomplete,     "libEGL.so.1 lacks EGL 1.0's functions")                                           \
    X(EglCannotStart,       "EGL cannot start on the Wayland display (EGL error %s)")                          \
    X(NoEglForWaylandWindow, "SDL %s makes a Wayland window only through EGL, which cannot start here (%s): "  \
                             "Mesa's EGL and its drivers (libegl-mesa0, libgl1-mesa-dri) are missing or cannot load") \
    /* Why a window cannot be presented to */                                                                  \
    X(WindowGone,           "the window is gone")                                                              \
    X(OutOfMemory,          "out of memory")                                                                   \
    X(NoWindowSurface,      "no window surface")                                                               \
    X(NoRenderer,           "no renderer")                                                                     \
    X(SurfaceTooLarge,      "the client area (%d x %d) is larger than a window surface may be (%d a side)")    \
    X(NotAnX11Window,       "not an X11 window")                                                               \
    X(XServerElsewhere,     "the X server is not on this machine")                                             \
    X(XServerMapsNoFiles,   "the X server cannot map memory from a file (MIT-SHM 1.2)")                        \
    X(VisualUnknown,        "the window's visual cannot be had")                                               \
    X(NotTwentyFourBit,     "the window's pixels are not 24-bit")                                              \
    X(OtherByteOrder,       "the X server takes pixels in the other byte order than this machine's")           \
    X(NotEightBitChannels,  "the window's visual is not 8 bits a channel in 32-bit words")                     \
    X(XConnectionBroken,    "the connection to the X server is broken")                                        \
    X(NoTrueColourVisual,   "the window's visual has no colour channels of whole bytes a pixel")               \
    X(TooLargeForXImage,    "the client area is larger than X can take in one image")                          \
    X(NoMemoryToShare,      "no memory to share with the X server")                                            \
    X(SharedMemoryUnmapped, "the X server did not map the memory shared with it")                              \
    X(NotAWaylandWindow,    "not a Wayland window")                                                            \
    X(CompositorSilent,     "the Wayland compositor did not answer")                                           \
    X(CompositorSharesNoMemory, "the Wayland compositor offers no shared memory (wl_shm)")                     \
    X(CompositorTakesOtherByteOrder, "the Wayland compositor takes no pixels in this machine's byte order")    \
    X(TooLargeForWaylandBuffer, "the client area is larger than a Wayland buffer can be")                      \
    X(NoMemoryToShareWithCompositor, "no memory to share with the Wayland compositor")                         \
    X(FileSizeLimitBelowPicture, "the file-size limit (ulimit -f, %u KB) is less than the window's picture "    \
                                 "(%u KB), which goes to the Wayland compositor in a file")                    \
    X(OnePageOneWindow,     "a page shows one window")                                                         \
    X(NoCanvasContext,      "the page's canvas gives no 2D drawing context")
// clang-format on

namespace win32 {

enum class Why : unsigned char {
#define WIN32_FAILURE_NAME(name, words) name,
    WIN32_FAILURES(WIN32_FAILURE_NAME)
#undef WIN32_FAILURE_NAME
};

inline constexpr const char* failureWords[] = {
#define WIN32_FAILURE_WORDS(name, words) words,
    WIN32_FAILURES(WIN32_FAILURE_WORDS)
#undef WIN32_FAILURE_WORDS
};

// The words as they stand, with their conversions unfilled.
constexpr const char* wordsOf(Why why) { return failureWords[std::size_t(why)]; }

namespace failure_detail {

template <typename Argument>
constexpr char conversionFor() {
    using Plain = std::decay_t<Argument>;
    if constexpr (std::is_same_v<Plain, const char*> || std::is_same_v<Plain, char*>) return 's';
    else if constexpr (std::is_same_v<Plain, int>) return 'd';
    else if constexpr (std::is_same_v<Plain, unsigned>) return 'u';
    else return '?';
}

// Whether the words' conversions are, in order, the ones the arguments ask.
constexpr bool takes(const char* words, const char* conversions) {
    for (; *words; ++words) {
        if (*words != '%') continue;
        if (*++words == '\0') return false;  // a lone % at the end
        if (*words == '%') continue;
        if (*conversions == '\0' || *words != *conversions++) return false;
    }
    return *conversions == '\0';
}

template <Why why, typename... Arguments>
constexpr bool checked() {
    constexpr char conversions[] = {conversionFor<Arguments>()..., '\0'};
    return takes(wordsOf(why), conversions);
}

// The words with their arguments, cut short to fit; allocates nothing.
void formatWords(char* text, std::size_t size, Why why, ...) noexcept;

}  // namespace failure_detail

// A failure as it is handed on, from where it was met up to the one place
// that tells it (win32_platform.h): what the code decides by, and the words.
// Fixed room, so that running out of memory can be handed on too.
struct Failure {
    Why why = Why::InOthersWords;
    char words[512] = {};
};

template <Why why, typename... Arguments>
Failure failureOf(Arguments... arguments) noexcept {
    static_assert(failure_detail::checked<why, Arguments...>(), "the words take other arguments");
    Failure failure{why, {}};
    failure_detail::formatWords(failure.words, sizeof(failure.words), why, arguments...);
    return failure;
}

// A value, or the failure that stood in its way.
template <typename Value>
class Failable {
public:
    template <typename From>
        requires std::is_convertible_v<From, Value>
    Failable(From&& value) : m_value(std::forward<From>(value)) {}
    Failable(const Failure& failure) : m_failure(failure) {}
    bool failed() const { return m_failure.has_value(); }
    const Failure& failure() const { return *m_failure; }
    Value& value() { return m_value; }
    const Value& value() const { return m_value; }

private:
    Value m_value{};
    std::optional<Failure> m_failure;
};

// The words alone, for a phrase that is joined with others into one reason
// (every place no display answered at).
template <Why why, typename... Arguments>
std::string wordsFor(Arguments... arguments) {
    return failureOf<why>(arguments...).words;
}

}  // namespace win32
