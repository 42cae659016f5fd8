#include "wayland/libdecor_plugins.h"

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace

bool libdecorPluginsLoad() {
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

}  // namespace win32::wayland
