#include "wayland/libdecor.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace win32::wayland {

namespace {

// Each plugin libdecor would try in one directory, the files named *.so:
// how many there are, loaded; none where one cannot be, or the directory
// cannot be read (libdecor would say so).
std::optional<int> pluginsIn(const std::string& directory) {
    DIR* listing = opendir(directory.c_str());
    if (!listing) return std::nullopt;
    std::optional<int> loaded = 0;
    while (const dirent* entry = readdir(listing)) {
        const char* extension = std::strrchr(entry->d_name, '.');
        if (!extension || std::strcmp(extension, ".so") != 0) continue;
        // The path as libdecor writes it, so that its own dlopen finds this
        // one, kept loaded, without looking at the file again.
        void* plugin = dlopen((directory + "/" + entry->d_name).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!plugin || !dlsym(plugin, "libdecor_plugin_description")) {
            loaded.reset();
            break;
        }
        ++*loaded;
    }
    closedir(listing);
    return loaded;
}

// NOTE: libdecor's frame is drawn into files of shared memory (2.2 MB at
// 800 x 600), and its plugin crashed when a file-size limit refused one.
bool underAFileSizeLimit() {
    rlimit size = {};
    return getrlimit(RLIMIT_FSIZE, &size) == 0 && size.rlim_cur != RLIM_INFINITY;
}

// NOTE: libdecor's cairo plugin has Pango start threads for its fonts, two
// at once beside the start's watch, and GLib aborts the program (SIGTRAP)
// where it cannot start one (a limit on processes, ulimit -u).
constexpr int threadsLibdecorNeeds = 3;

bool threadsToSpare() {
    std::atomic<bool> stop{false};
    std::vector<std::thread> spared;
    try {
        for (int i = 0; i < threadsLibdecorNeeds; ++i)
            spared.emplace_back([&stop] { while (!stop) std::this_thread::yield(); });
    } catch (const std::system_error&) {
    }
    const bool enough = spared.size() == std::size_t(threadsLibdecorNeeds);
    stop = true;
    for (std::thread& thread : spared) thread.join();
    return enough;
}

// NOTE: libdecor says each plugin it cannot load in its own words, then
// draws no frame.
bool pluginsLoad() {
    // Where libdecor looks: LIBDECOR_PLUGIN_DIR's directories where it is
    // set, however empty, and its own otherwise.
    const char* named = std::getenv("LIBDECOR_PLUGIN_DIR");
    const std::string_view directories = named ? named : VORLAN_LIBDECOR_PLUGIN_DIR;
    int loaded = 0;
    for (std::size_t start = 0; start <= directories.size();) {
        const std::size_t end = std::min(directories.find(':', start), directories.size());
        if (end > start) {
            const std::optional<int> here = pluginsIn(std::string(directories.substr(start, end - start)));
            if (!here) return false;
            loaded += *here;
        }
        start = end + 1;
    }
    return loaded > 0;  // with none, libdecor says it falls back on no decorations
}

}  // namespace

bool libdecorCanDrawFrames() { return !underAFileSizeLimit() && threadsToSpare() && pluginsLoad(); }

}  // namespace win32::wayland
