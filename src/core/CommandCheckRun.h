#pragma once

#include "core/StartArguments.h"

#include <functional>

namespace telvaran {

// "Telvaran --check": reads Telvaran.Conf, registers the core's key tables and those that
// `registerAreas` adds, then checks the command file (or lists the keys) and prints the result on
// standard output. Starts nothing else: no window, lock, balloon or network; writes no file.
// Returns the exit code: 0 every section would run, 1 some would not, 2 no file to read (or bad
// arguments).
int RunCommandCheck(const CheckRequest& request, const std::function<void()>& registerAreas);

} // namespace telvaran
