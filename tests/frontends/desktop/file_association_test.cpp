// SPDX-License-Identifier: MIT
#include "frontends/desktop/file_association.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QMimeDatabase>
#include <chrono>
#include <functional>

#include "frontends/desktop/dialogs/message_boxes.h"
#include "frontends/desktop/settings_file.h"
#include "resources/icons/icons.h"
#include "resources/string_table.h"
#include "tests/frontends/desktop/scripted_presenter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

// Runs the desktop's file association setup in a temporary home and checks each file it leaves,
// the boxes it shows and the tools it starts. The Association fixture points HOME, the XDG base
// directories and PATH into that home; Offer then feeds scripted answers to OfferFileAssociation,
// and the tests compare the shown boxes and the written files with the expected constants below.
// The description file carries state between calls: once it is written the question is not asked
// again, so a test that wants a second full run in the same home removes the configuration
// directory first. The last tests call the Exec quoting and the mimeapps.list editing directly, on
// tables of cases.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using Box = std::pair<std::string, MessageKind>;
// Text and kind together, as presenter.Boxes() returns them, so a test compares the whole sequence
// of boxes in one step.
const Box kQuestion{StringTable::Get(StringTable::kMsgOfferAssociation), MessageKind::YesNo};
const Box kFailed{StringTable::Get(StringTable::kMsgAssociationFailed), MessageKind::Error};

// The blank forces quotes around the path in Exec, while the non-ASCII letter must come through
// unchanged.
const std::string kExecutable = "/opt/Zantor Spiele/bin/zäntorwin";
// Compared byte for byte with the written file, so the order of the keys and the blank line
// between the groups count too. The executable appears in both groups and must be quoted the same
// way in each.
const std::string kDesktopEntry =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Version=1.4\n"
    "Name=ZantorWin 97\n"
    "GenericName=ColecoVision Emulator\n"
    "Comment=Play ColecoVision game cartridges\n"
    "Icon=zantorwin\n"
    "Exec=\"/opt/Zantor Spiele/bin/zäntorwin\" %f\n"
    "Terminal=false\n"
    "MimeType=application/x-colecovision-rom;application/zip;\n"
    "Categories=Game;Emulator;\n"
    "Actions=Run;\n"
    "\n"
    "[Desktop Action Run]\n"
    "Name=Run\n"
    "Exec=\"/opt/Zantor Spiele/bin/zäntorwin\" %f\n";
// The whole file when there was no mimeapps.list before; TheUsersOtherDefaultsAreKept covers
// merging into an existing one.
const std::string kMimeappsList =
    "[Default Applications]\n"
    "application/x-colecovision-rom=zantorwin.desktop;\n";

// Runs a program without a shell, its output into `log`; the exit status, -1 if it could
// not be started.
int RunProgram(std::vector<std::string> argv, const std::string& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 must be the log before it is copied to 2; in the other order errors would go to
  // the test's own output and the log would miss them.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The pointers lead into argv's own strings, which is why argv is taken by value: they are
  // writable and outlive the spawn. The list has to end in a null pointer.
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  // The program is looked up in this process's PATH, which the fixture points at the fake tools;
  // callers that need a real tool put originalPath back first.
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal has no exit status and also gives -1, so it cannot pass for a
  // success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A temporary home whose name holds blanks, non-ASCII letters and shell syntax, with the
// base directories pointed into it and PATH pointed at a directory of fake tools.
class Association : public ::testing::Test {
 protected:
  // Only bin is made. The configuration and data directories stay absent, so a test can tell from
  // their existence whether anything was written there.
  void SetUp() override { fs::create_directories(bin); }

  // The body runs under /bin/sh and the file needs its execute permission to be started as a
  // program. Within the body $0 is the tool's path, so "$0.args" names a file beside it in bin.
  void AddTool(const std::string& name, const std::string& body) {
    WriteFile(bin + "/" + name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(bin + "/" + name, fs::perms::owner_all);
  }

  // Replaces leftover answers and forgets earlier boxes, so presenter.Boxes() afterwards holds
  // those of this call alone. Files stay as they are, which lets a test play a second start by
  // calling it again.
  int Offer(std::vector<int> answers) {
    presenter.answers.assign(answers.begin(), answers.end());
    presenter.shown.clear();
    return OfferFileAssociation(boxes, kExecutable);
  }

  // Members are initialised in the order written: the directory first, then the paths built from
  // it, then the environment that points at them.
  TempDir temp{"zw-association"};
  // If a path reached a shell unquoted, the substitutions would run and leave a file named pwned,
  // which RefreshToolsGetTheirDirectoryAsOneArgument looks for.
  const std::string root = temp / "Spiele Ünïcode $(touch pwned) `touch pwned`";
  const std::string config = root + "/config";
  const std::string data = root + "/data";
  const std::string bin = root + "/bin";
  // Has to stand before pathEnv, which replaces PATH; after it, this would read the directory of
  // fake tools.
  const std::string originalPath = getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin";
  ScopedEnv homeEnv{"HOME", root};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", config};
  ScopedEnv dataEnv{"XDG_DATA_HOME", data};
  ScopedEnv pathEnv{"PATH", bin};
  ScriptedPresenter presenter;
  MessageBoxes boxes{nullptr, nullptr, 1024};
};

TEST_F(Association, PathsComeFromTheBaseDirectories) {
  const AssociationPaths paths = CurrentAssociationPaths();
  EXPECT_EQ(paths.description, config + "/zantorwin/description");
  EXPECT_EQ(paths.mimeappsList, config + "/mimeapps.list");
  EXPECT_EQ(paths.mimePackage, data + "/mime/packages/zantorwin.xml");
  EXPECT_EQ(paths.cartridgeIcon,
            data + "/icons/hicolor/32x32/mimetypes/application-x-colecovision-rom.png");
  EXPECT_EQ(paths.programIcon, data + "/icons/hicolor/32x32/apps/zantorwin.png");
  EXPECT_EQ(paths.desktopEntry, data + "/applications/zantorwin.desktop");
  EXPECT_EQ(paths.mimeDirectory, data + "/mime");
  EXPECT_EQ(paths.applicationsDirectory, data + "/applications");
}

// A No is remembered through the description alone: the second call is given a Yes, yet shows no
// box and writes no data.
TEST_F(Association, FirstRunWithNoWritesOnlyTheDescription) {
  EXPECT_EQ(Offer({kButtonNo}), 1);
  EXPECT_EQ(presenter.Boxes(), std::vector{kQuestion});
  EXPECT_EQ(ReadFile(config + "/zantorwin/description"),
            StringTable::Get(StringTable::kProductDescription) + "\n");
  EXPECT_FALSE(fs::exists(data));
  EXPECT_FALSE(fs::exists(config + "/mimeapps.list"));

  // The question does not come back.
  EXPECT_EQ(Offer({kButtonYes}), 1);
  EXPECT_TRUE(presenter.Boxes().empty());
  EXPECT_FALSE(fs::exists(data));
}

TEST_F(Association, FirstRunWithYesWritesEveryEntry) {
  EXPECT_EQ(Offer({kButtonYes}), 1);
  EXPECT_EQ(presenter.Boxes(), std::vector{kQuestion});
  const AssociationPaths paths = CurrentAssociationPaths();
  EXPECT_EQ(ReadFile(paths.description), StringTable::Get(StringTable::kProductDescription) + "\n");
  EXPECT_EQ(ReadFile(paths.mimePackage), CartridgeMimeXml());
  EXPECT_EQ(ReadFile(paths.cartridgeIcon), IconPng(kCartridgeIcon));
  EXPECT_EQ(ReadFile(paths.programIcon), IconPng(kProgramIcon));
  EXPECT_EQ(ReadFile(paths.desktopEntry), kDesktopEntry);
  EXPECT_EQ(ReadFile(paths.mimeappsList), kMimeappsList);
  for (const std::string& file : {paths.mimePackage, paths.cartridgeIcon, paths.desktopEntry}) {
    // The files must be readable by others and not executable, whatever private mode they may have
    // had while being written.
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << file;
  }

  // A second start asks nothing and changes nothing.
  fs::remove(paths.mimeappsList);
  EXPECT_EQ(Offer({kButtonYes}), 1);
  EXPECT_TRUE(presenter.Boxes().empty());
  EXPECT_FALSE(fs::exists(paths.mimeappsList));
}

TEST_F(Association, TheDesktopEntryIsValid) {
  // desktop-file-validate is a real tool, not to be found in the fixture's bin.
  ScopedEnv path("PATH", originalPath);
  Offer({kButtonYes});
  const std::string log = temp / "validate.log";
  EXPECT_EQ(RunProgram({"desktop-file-validate", CurrentAssociationPaths().desktopEntry}, log), 0);
  EXPECT_EQ(ReadFile(log), "");  // not even a warning or a hint
}

TEST_F(Association, TheMimeTypeRecognisesCartridgesByTheirHeader) {
  // Lets Offer find the real update-mime-database, which builds the mime.cache checked below.
  ScopedEnv path("PATH", originalPath);
  Offer({kButtonYes});
  ASSERT_TRUE(fs::exists(data + "/mime/mime.cache")) << "update-mime-database did not run";

  struct FileCase {
    const char* name;
    std::string contents;
    bool cartridge;
  };
  // The explicit length of 4 keeps the zero byte in the header, where a plain C string would end;
  // with 8188 more bytes each such file is 8192 long. Both byte orders of the signature count,
  // also with the extension in capitals. nes.rom and reversed.rom show that the extension is not
  // enough, notes.txt that the two signature bytes are not either.
  const FileCase files[] = {
      {"game.rom", std::string("\xAA\x55\x00\x80", 4) + std::string(8188, '\0'), true},
      {"other.ROM", std::string("\x55\xAA\x00\x80", 4) + std::string(8188, '\0'), true},
      {"nes.rom", std::string("NES\x1A", 4) + std::string(8188, '\0'), false},
      {"reversed.rom", std::string("\x55\x55\xAA\xAA", 4) + std::string(8188, '\0'), false},
      {"notes.txt", "\xAA\x55 text", false},
  };
  QMimeDatabase database;
  for (const FileCase& file : files) {
    WriteFile(temp / file.name, file.contents);
    const QMimeType type = database.mimeTypeForFile(QString::fromStdString(temp / file.name));
    EXPECT_EQ(type.name() == kCartridgeMimeType, file.cartridge)
        << file.name << ": " << type.name().toStdString();
  }
  const QMimeType type = database.mimeTypeForName(kCartridgeMimeType);
  EXPECT_EQ(type.comment().toStdString(), StringTable::Get(StringTable::kFileTypeDescription));
  EXPECT_EQ(type.iconName().toStdString(), kCartridgeIconName);
}

// One obstacle and its result: block puts something in the way before the offer, errors is the
// number of failure boxes, and missing names the entries not to be compared, as pointers to
// members because the paths are known only at run time.
struct FailureCase {
  const char* name;
  std::function<void(const AssociationPaths&)> block;
  int errors;
  std::vector<std::string AssociationPaths::*> missing;
};

TEST_F(Association, EachEntryThatCannotBeWrittenReportsAndTheRestAreWritten) {
  using P = AssociationPaths;
  // Directories and files in the way fail for root too.
  auto directory = [](const std::string& path) { fs::create_directories(path); };
  // A plain file where a directory is needed blocks everything beneath it: in the way of data it
  // costs four entries, in the way of config two.
  auto file = [](const std::string& path) { WriteFile(path, "in the way"); };
  const FailureCase cases[] = {
      {"desktop entry", [&](const P& p) { directory(p.desktopEntry); }, 1, {&P::desktopEntry}},
      {"both icons",
       [&](const P& p) {
         directory(p.cartridgeIcon);
         directory(p.programIcon);
       },
       2,
       {&P::cartridgeIcon, &P::programIcon}},
      {"mime package", [&](const P& p) { directory(p.mimePackage); }, 1, {&P::mimePackage}},
      {"mimeapps.list", [&](const P& p) { directory(p.mimeappsList); }, 1, {&P::mimeappsList}},
      {"data directory",
       [&](const P&) { file(data); },
       4,
       {&P::mimePackage, &P::cartridgeIcon, &P::programIcon, &P::desktopEntry}},
      {"configuration directory",
       [&](const P&) { file(config); },
       2,
       {&P::description, &P::mimeappsList}},
  };
  for (const FailureCase& c : cases) {
    // Clears the obstacle of the case before and the description with it, without which the
    // question would not be asked again.
    fs::remove_all(config);
    fs::remove_all(data);
    const AssociationPaths paths = CurrentAssociationPaths();
    c.block(paths);
    Offer({kButtonYes});

    std::vector<Box> expected{kQuestion};
    // One box for each entry that failed, after the question: the blocked data directory gives
    // five boxes in all.
    expected.insert(expected.end(), c.errors, kFailed);
    EXPECT_EQ(presenter.Boxes(), expected) << c.name;
    const std::pair<std::string P::*, std::string> contents[] = {
        {&P::description, StringTable::Get(StringTable::kProductDescription) + "\n"},
        {&P::mimePackage, CartridgeMimeXml()},
        {&P::cartridgeIcon, std::string(IconPng(kCartridgeIcon))},
        {&P::programIcon, std::string(IconPng(kProgramIcon))},
        {&P::desktopEntry, kDesktopEntry},
        {&P::mimeappsList, kMimeappsList},
    };
    for (const auto& [member, text] : contents) {
      // The blocked entries are skipped; the rest must have their full contents, which shows that
      // a failure does not end the run.
      if (std::find(c.missing.begin(), c.missing.end(), member) != c.missing.end()) continue;
      EXPECT_EQ(ReadFile(paths.*member), text) << c.name << ": " << paths.*member;
    }
  }
}

// With a file in place of the configuration directory the answer cannot be recorded, so the second
// call asks again. After a No only the description is attempted, hence one failure box, where a
// Yes gives two in the same situation.
TEST_F(Association, AnUnwrittenDescriptionAsksAgainNextTime) {
  WriteFile(config, "in the way");
  Offer({kButtonNo});
  EXPECT_EQ(presenter.Boxes(), (std::vector{kQuestion, kFailed}));
  Offer({kButtonNo});
  EXPECT_EQ(presenter.Boxes(), (std::vector{kQuestion, kFailed}));
}

TEST_F(Association, TheUsersOtherDefaultsAreKept) {
  const std::string list =
      "[Added Associations]\n"
      "application/x-colecovision-rom=other.desktop;\n"
      "\n"
      "[Default Applications]\n"
      "text/plain=editor.desktop;\n"
      "application/x-colecovision-rom=other.desktop;\n";
  const std::string real = root + "/dotfiles/mimeapps.list";
  WriteFile(real, list);
  fs::create_directories(config);
  // A mimeapps.list kept elsewhere through a link must be written through it; replacing the link
  // by a new file would leave the real one unchanged.
  fs::create_symlink(real, config + "/mimeapps.list");
  Offer({kButtonYes});
  EXPECT_TRUE(fs::is_symlink(config + "/mimeapps.list"));
  // Our entry goes to the front and other.desktop stays behind it as the next choice. The same key
  // under Added Associations is left alone, since only the default group is edited.
  EXPECT_EQ(ReadFile(real),
            "[Added Associations]\n"
            "application/x-colecovision-rom=other.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "text/plain=editor.desktop;\n"
            "application/x-colecovision-rom=zantorwin.desktop;other.desktop;\n");
}

TEST_F(Association, RefreshToolsGetTheirDirectoryAsOneArgument) {
  for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
    // Records the number of arguments and then each on its own line. A path split at its blanks
    // would give a count above 1.
    AddTool(tool, "{ echo \"$#\"; printf '%s\\n' \"$@\"; } > \"$0.args\"");
  }
  Offer({kButtonNo});
  EXPECT_FALSE(fs::exists(bin + "/update-mime-database.args"));

  // Forgets the No, so that the next offer asks and goes through with the Yes.
  fs::remove_all(config);
  Offer({kButtonYes});
  EXPECT_EQ(ReadFile(bin + "/update-mime-database.args"), "1\n" + data + "/mime\n");
  EXPECT_EQ(ReadFile(bin + "/update-desktop-database.args"), "1\n" + data + "/applications\n");
  // A substitution run by a shell would leave its file in the current directory, so that is
  // checked as well as the root.
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(root + "/pwned"));
}

TEST_F(Association, AHangingRefreshToolIsStopped) {
  // The marker proves that the tool was started. exec puts sleep in the shell's place, so stopping
  // the child stops the sleep itself and leaves no process behind it; the path is absolute because
  // PATH holds only the fake tools.
  AddTool("update-mime-database", ": > \"$0.started\"; exec /bin/sleep 60");
  const auto start = std::chrono::steady_clock::now();
  ExpectFinishes("the association with a hanging tool", [&] { Offer({kButtonYes}); });
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(fs::exists(bin + "/update-mime-database.started"));
  EXPECT_GT(elapsed, std::chrono::seconds(1));  // it did hang, and was waited for a while
  EXPECT_LT(elapsed, std::chrono::seconds(15));
  // Stopped and reaped: no child is left.
  errno = 0;
  // With WNOHANG a child still running would give 0 and an ended but unreaped one its process id;
  // only having no child at all gives -1 with ECHILD.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // The hanging tool costs time but not the entry, which is still complete.
  EXPECT_EQ(ReadFile(CurrentAssociationPaths().desktopEntry), kDesktopEntry);
}

TEST(DesktopExec, ArgumentsAreQuotedAndEscapedAsTheEntryFormatWants) {
  // Two layers of escaping add up: inside quotes $, a backquote, a double quote and a backslash
  // get a backslash, and the entry's string format then doubles each backslash. So $ ends up
  // behind two backslashes, and one backslash becomes four. A percent sign is doubled, but does
  // not by itself call for quotes.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/zantorwin", "/usr/bin/zantorwin"},
      {"/usr/bin/zäntorwin", "/usr/bin/zäntorwin"},
      {"/opt/My Games/zantorwin", "\"/opt/My Games/zantorwin\""},
      {"/opt/it's/zw", "\"/opt/it's/zw\""},
      {"/opt/$HOME/`id`/zw", "\"/opt/\\\\$HOME/\\\\`id\\\\`/zw\""},
      {"/opt/a\"b/zw", "\"/opt/a\\\\\"b/zw\""},
      {"/opt/a\\b/zw", "\"/opt/a\\\\\\\\b/zw\""},
      {"/opt/100%/zw", "/opt/100%%/zw"},
      {"/opt/a b%f/zw", "\"/opt/a b%%f/zw\""},
      {"/opt/line\nbreak", "\"/opt/line\\nbreak\""},
  };
  for (const auto& [argument, expected] : cases) {
    EXPECT_EQ(DesktopExecArgument(argument), expected) << argument;
  }
}

// Only the desktop entry holds the executable's path, so it alone fails, with one box, and the
// MIME package is still written.
TEST(DesktopExec, APathThatIsNotUtf8WritesNoEntry) {
  TempDir temp;
  ScopedEnv config("XDG_CONFIG_HOME", temp / "config");
  ScopedEnv data("XDG_DATA_HOME", temp / "data");
  ScopedEnv path("PATH", temp.path);
  ScriptedPresenter presenter;
  presenter.answers = {kButtonYes};
  MessageBoxes boxes(nullptr, nullptr, 1024);
  OfferFileAssociation(boxes, "/opt/\xFF\xFE/zantorwin");
  EXPECT_EQ(presenter.Boxes(), (std::vector{kQuestion, kFailed}));
  EXPECT_FALSE(fs::exists(CurrentAssociationPaths().desktopEntry));
  EXPECT_TRUE(fs::exists(CurrentAssociationPaths().mimePackage));
}

TEST(MimeappsList, OursBecomesTheDefaultAndEveryOtherLineStays) {
  // In order: an empty list gains the group; a new line goes at the end of the group, before the
  // blank line; blanks around the key and values are dropped and our.desktop moves to the front
  // without appearing twice; a list already right stays the same; a last line without a newline is
  // completed before the group is added; a commented key and the longer key t/xy are not taken for
  // t/x.
  const std::pair<const char*, const char*> cases[] = {
      {"", "[Default Applications]\nt/x=our.desktop;\n"},
      {"[Default Applications]\ntext/plain=ed.desktop;\n\n[Added Associations]\na/b=c;\n",
       "[Default Applications]\ntext/plain=ed.desktop;\nt/x=our.desktop;\n\n"
       "[Added Associations]\na/b=c;\n"},
      {"[Default Applications]\n t/x = old.desktop; our.desktop;other.desktop\n",
       "[Default Applications]\nt/x=our.desktop;old.desktop;other.desktop;\n"},
      {"[Default Applications]\nt/x=our.desktop;\n", "[Default Applications]\nt/x=our.desktop;\n"},
      {"[Added Associations]\nt/x=old.desktop;",
       "[Added Associations]\nt/x=old.desktop;\n\n[Default Applications]\nt/x=our.desktop;\n"},
      {"# comment\n[Default Applications]\n# t/x=kept\nt/xy=kept;\n",
       "# comment\n[Default Applications]\n# t/x=kept\nt/xy=kept;\nt/x=our.desktop;\n"},
  };
  for (const auto& [list, expected] : cases) {
    EXPECT_EQ(WithDefaultApplication(list, "t/x", "our.desktop"), expected) << list;
  }
}

}  // namespace
