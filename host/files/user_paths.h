// SPDX-License-Identifier: MIT
// Where the host programs find the user's files: the XDG base directories and the boot ROM.
// Shared by the desktop program and the headless runner, so both look in the same places.
//
// Threads: any; every call reads the environment at the moment of the call.
#pragma once

#include <string>
#include <vector>

// $XDG_CONFIG_HOME, or $HOME/.config when it is unset, empty or not absolute; empty when
// no home directory can be found ($HOME, else the password database).
std::string XdgConfigHome();
// $XDG_DATA_HOME, or $HOME/.local/share, by the same rule.
std::string XdgDataHome();

// The user's pictures directory: XDG_PICTURES_DIR from <XdgConfigHome()>/user-dirs.dirs as
// xdg-user-dirs writes it ("$HOME/..." or an absolute path, in double quotes), else
// $HOME/Pictures; empty when no home directory can be found.
std::string XdgPicturesDirectory();
// The value of `name` in the text of a user-dirs.dirs file, "$HOME" replaced by `home`;
// empty when it is not there or not in the file's form.
std::string UserDirsValue(const std::string& text, const std::string& name,
                          const std::string& home);

// The running program's own file (/proc/self/exe, links resolved); empty when unknown.
std::string ProcessExecutablePath();
// Its directory with a trailing "/"; "./" when unknown.
std::string ExecutableDirectory();

// The places COLECO.ROM is looked for, in order: the user's data directory
// (<XdgDataHome()>/zantorwin/, left out when there is none), then `executableDirectory`.
std::vector<std::string> BootRomCandidates(const std::string& executableDirectory);
