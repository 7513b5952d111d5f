// What the tests of the shell, of the sheet and the end-to-end tests share: the per-user profile
// of the program, and the emulated machine as the kvlmachine tool sees it (the image named by
// KVL_MACHINE, which the test's own folder holds).
#pragma once

#include "tests/support/Programs.h"

#include <optional>
#include <string>

namespace shelltest
{
// $XDG_CONFIG_HOME/Korvel/Branding.conf.
std::string ProfileFile();
// The whole file, or nullopt when it does not exist.
std::optional<std::string> ProfileText();
// Sets [Options] FirstBoot, or removes the file for nullopt.
void SetFirstBoot(std::optional<int> value);
// FirstBoot as the file holds it; nullopt when the file or the entry is missing.
std::optional<int> FirstBoot();

// kvlmachine and programs as processes of their own: tests/support/Programs.h.
using kvltest::Boot;
using kvltest::Machine;
using kvltest::Process;

// How many ReadBrandingStatus requests the machine's journal holds.
int StatusQueries();
} // namespace shelltest
