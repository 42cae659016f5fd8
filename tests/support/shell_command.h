// Shell commands the packaging and release tests run, and the tools and
// files they need that a developer's machine may lack.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct Ran {
    int exitCode = -1;
    std::string output;
};

// A shell command's exit code and standard output.
inline Ran run(const std::string& command) {
    Ran ran;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return ran;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;) ran.output.append(chunk, n);
    const int status = pclose(pipe);
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// Where `what` is missing: the test is skipped on a developer's machine,
// saying what makes it, and fails in CI, which has everything.
inline void needs(bool present, const std::string& what, const std::string& madeBy) {
    if (present) return;
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "CI lacks " << what;
    GTEST_SKIP() << "no " << what << " (" << madeBy << ")";
}
