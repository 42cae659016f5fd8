// What the Windows program's window has inside under this machine's Wine.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "shell_command.h"

// The client area this Wine gives an overlapped 800 x 600 window, asked as
// the program asks for its own (vorlan-client-size, in the Windows build):
// each Wine draws its frame its own way (Wine 8 leaves 792 x 573, Wine 10
// 792 x 566). A failure is added where it cannot say.
inline std::pair<int, int> clientAreaUnderWine(const std::string& wine, const std::string& prefix,
                                               const std::string& tool) {
    const Ran ran = run("WINEPREFIX='" + prefix + "' WINEDEBUG=-all '" + wine + "' '" + tool + "'");
    int width = 0, height = 0;
    if (ran.exitCode != 0 || std::sscanf(ran.output.c_str(), "%d %d", &width, &height) != 2)
        ADD_FAILURE() << tool << ": exit code " << ran.exitCode << ", said: " << ran.output;
    return {width, height};
}
