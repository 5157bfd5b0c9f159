// SPDX-License-Identifier: MIT
// One version everywhere, the project's: the about box, the headless runner's --version,
// the libretro core's description and its system info, and what the save states record.
#include <dlfcn.h>
#include <libretro.h>

#include <QLabel>
#include <cstdio>
#include <memory>

#include "core/machine/state_image.h"
#include "frontends/desktop/dialogs/about_box.h"
#include "resources/version.h"
#include "tests/frontends/desktop/dialog_test_support.h"

namespace {

// Collects what a shell command writes to standard output. If popen fails the pipe is null, so the
// loop is skipped, the result is an empty string and pclose is not called.
std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) text += buffer;
  return text;
}

TEST(Version, EveryProgramShowsTheProjectsVersion) {
  const std::string version = ZW_PROJECT_VERSION;
  EXPECT_EQ(std::string(kProgramVersion), version);
  EXPECT_EQ(std::string(EmulatorVersion()), version) << "recorded in the save states";
  EXPECT_EQ(Output(std::string(ZW_BIN_DIR) + "/zantorwin-headless --version"),
            "zantorwin-headless " + version + "\n");
  // The closing quote and newline are part of the search, so a longer version that merely starts
  // with this one does not match.
  EXPECT_NE(ReadFile(ZW_LIBRETRO_INFO).find("display_version = \"" + version + "\"\n"),
            std::string::npos);

  // RTLD_NOW resolves the core's symbols at load, so a missing one fails here with dlerror's
  // reason; RTLD_LOCAL keeps its symbols from serving libraries loaded later.
  void* core = dlopen(ZW_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(core, nullptr) << dlerror();
  auto* info = reinterpret_cast<void (*)(retro_system_info*)>(dlsym(core, "retro_get_system_info"));
  ASSERT_NE(info, nullptr);
  retro_system_info system{};
  info(&system);
  // Compared before dlclose, since library_version may point into the core's own memory.
  EXPECT_EQ(std::string(system.library_version), version);
  dlclose(core);
}

TEST_F(DialogTest, TheAboutBoxShowsTheVersion) {
  MainWindow& window = Start();
  AboutBox box(&window);
  const QString version = QString::fromUtf8(ZW_PROJECT_VERSION);
  EXPECT_EQ(box.windowTitle(), "About ZantorWin 97 (" + version + ")");
  // Found by its object name; the assertion guards the dereference below.
  auto* line = box.findChild<QLabel*>(QStringLiteral("version"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "Version " + version);
}

}  // namespace
