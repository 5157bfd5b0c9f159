// SPDX-License-Identifier: MIT
// The pictures directory as xdg-user-dirs records it: the file's forms, the fallback.
#include "host/files/user_paths.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

// Checks how one variable's value is taken from the text of a user-dirs.dirs file, then how the
// pictures directory is found through such a file on disk. The first test passes strings and a
// fixed home straight to the parser. The second points the environment at a temporary directory
// and rewrites one file between lookups, so each answer has to follow the file as it then stands.
TEST(UserDirs, ValuesInTheFilesForm) {
  const struct {
    const char* text;
    std::string expected;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
      {"# comment\n  XDG_PICTURES_DIR=\"/srv/pics\"\n", "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", "/home/u/My \"Pics\""},
      {"XDG_PICTURES_DIR=\"$HOME\"", "/home/u"},
      {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "/b"},
      {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},     // relative: not allowed
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},  // another variable
      {"XDG_PICTURES_DIR=\"/not closed\n", ""},
      {"XDG_PICTURES_DIRS=\"/other\"\n", ""},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserDirsValue(c.text, "XDG_PICTURES_DIR", "/home/u"), c.expected) << c.text;
  }
}

TEST(UserDirs, PicturesDirectoryFromTheFileElseHomePictures) {
  TempDir home{"zw-userdirs"};
  ScopedEnv homeVariable("HOME", home.path.string());
  ScopedEnv config("XDG_CONFIG_HOME", home / ".config");
  EXPECT_EQ(XdgPicturesDirectory(), home / "Pictures") << "no file";
  // The expected path has no trailing slash, so the one in the file must be dropped.
  WriteFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder/\"\n");
  EXPECT_EQ(XdgPicturesDirectory(), home / "Bilder");
  WriteFile(home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
  EXPECT_EQ(XdgPicturesDirectory(), home / "Pictures") << "unset in the file";
}

}  // namespace
