// SPDX-License-Identifier: MIT
// zantorwin-headless: runs a cartridge without a window or a sound device.
#include <array>
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "core/cartridge/cartridge_boards.h"
#include "core/controllers/controller_types.h"
#include "frontends/headless/headless_runner.h"
#include "frontends/headless/input_script.h"

namespace {

// Turns the command line into a HeadlessOptions, runs the cartridge with it and turns the outcome
// into output and an exit status. CLI11 first fills the options and some plain strings; the
// helpers above main then parse the N:FILE and N:TYPE entries, and main converts the remaining
// words to flags and enums. The runner is built only after all of that, since it takes the
// finished options. The report goes to standard output, while warnings and errors go to standard
// error, so the report can be piped or compared by itself.
constexpr const char* kName = "zantorwin-headless";

// Splits each N:FILE entry into its frame number and path, keeping the order typed. A malformed
// entry throws the parser's own exception type, so main reports it as it does any other bad
// argument; option is there only to name the culprit in the message.
std::vector<std::pair<uint32_t, std::string>> FramesAndFiles(
    const char* option, const std::vector<std::string>& entries) {
  std::vector<std::pair<uint32_t, std::string>> result;
  for (const std::string& entry : entries) {
    const size_t colon = entry.find(':');
    // Only the first colon separates, so a path may hold more of them: "120:a:b.png" is frame 120
    // and file "a:b.png". Both sides must be non-empty.
    if (colon == std::string::npos || colon == 0 || colon + 1 == entry.size()) {
      throw CLI::ValidationError(option, "expected N:FILE, got \"" + entry + "\"");
    }
    const std::string number = entry.substr(0, colon);
    // Digits alone are let through because stoul would also take leading spaces and signs. Nine
    // digits at most means 999999999 at most, which fits 32 bits, so neither stoul nor the cast
    // below can overflow.
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) {
      throw CLI::ValidationError(option, "bad frame number \"" + number + "\"");
    }
    result.emplace_back(static_cast<uint32_t>(std::stoul(number)), entry.substr(colon + 1));
  }
  return result;
}

// The input names, wrapped and indented.
std::string InputNameLines() {
  // Starts with the indent, and width begins at 2 to count it.
  std::string lines = "  ";
  size_t width = 2;
  // The added space ends the last name as well, so the loop finds each name by the space after it
  // and needs no special case at the end.
  std::string names = ScriptInputNames() + " ";
  for (size_t at = 0, space; (space = names.find(' ', at)) != std::string::npos; at = space + 1) {
    const std::string name = names.substr(at, space - at);
    // The space after a name counts towards the 80 columns. At width 73 "purple" ends at exactly
    // 80 and stays; at width 74 it would reach 81 and moves to a new line.
    if (width + name.size() + 1 > 80) {
      lines += "\n  ";
      width = 2;
    }
    lines += name + " ";
    width += name.size() + 1;
  }
  return lines + "\n";
}

// The controller types by the names --controller takes.
std::string ControllerTypeNames() {
  std::string names;
  for (const ControllerType type : ControllerTypes()) {
    names += std::string(names.empty() ? "" : ", ") + std::string(ControllerTypeName(type));
  }
  return names;
}

// --controller N:TYPE, in order, as the hardware allows them together: the Roller
// Controller takes both ports, so another type named for the other port is a contradiction.
std::array<ControllerType, 2> ControllerChoices(const std::vector<std::string>& entries) {
  // A port that is not mentioned keeps the hand controller. The named array records which ports
  // were typed, because a type that changes on an unnamed port is no contradiction.
  std::array<ControllerType, 2> types{ControllerType::Hand, ControllerType::Hand};
  std::array<bool, 2> named{false, false};
  for (const std::string& entry : entries) {
    const size_t colon = entry.find(':');
    const std::string port = entry.substr(0, colon);
    // The colon is tested before the substr, which needs a real position. An entry without one,
    // such as "0", has a valid port but no type, and so gets the message that lists the types.
    const auto type = colon == std::string::npos
                          ? std::nullopt
                          : FindControllerType(std::string_view(entry).substr(colon + 1));
    if (port != "0" && port != "1") {
      throw CLI::ValidationError("--controller",
                                 "expected N:TYPE with N 0 or 1, got \"" + entry + "\"");
    }
    if (!type) {
      throw CLI::ValidationError("--controller",
                                 "\"" + entry + "\": the types are " + ControllerTypeNames());
    }
    const int n = port == "1" ? 1 : 0;
    // ChooseControllerType gets both ports because one choice can change the other port too. The
    // copy shows whether it did.
    const std::array<ControllerType, 2> before = types;
    ChooseControllerType(types, n, *type);
    // Refuses a choice that altered a port the user had already named. With "0:driving" and then
    // "1:roller", port 0 was named and would lose its driving controller, so the entry is an
    // error; "1:roller" alone passes, as port 0 was never named. Naming the same port twice is
    // allowed, and the later entry replaces the earlier one.
    if (named[1 - n] && types[1 - n] != before[1 - n]) {
      throw CLI::ValidationError("--controller", "\"" + entry +
                                                     "\": the Roller Controller takes both ports, "
                                                     "so the other port's type cannot differ");
    }
    named[n] = true;
  }
  return types;
}

// Built at run time so that the input and controller lists come from the same tables the parsers
// use. The exit statuses, by contrast, are typed out as text: a change to a kExit constant has to
// be repeated here.
std::string Footer() {
  return std::string(
             "Input script (--input FILE, or - for standard input): one event a line,\n"
             "  FRAME CONTROLLER INPUT down|up     e.g. \"120 0 fire-left down\"\n"
             "  FRAME CONTROLLER spin N            N pulses of the controller's spinner (the\n"
             "                                     Super Action Controller's roller, the\n"
             "                                     wheel), spread over the next frame\n"
             "  FRAME CONTROLLER roll DX DY        the Roller Controller's trackball: DX\n"
             "                                     pulses on port 1 (X), DY on port 2 (Y)\n"
             "with '#' starting a comment. FRAME counts completed NMI periods (the event is\n"
             "applied before the first slice after them); CONTROLLER is 0 or 1; pulses are\n"
             "signed, positive turning right (or up). Inputs:\n") +
         InputNameLines() +
         "fire-left is the joystick-side button (CVBasic's cont1.button, the Super Action\n"
         "Controller's yellow one), fire-right the keypad-side one (cont1.button2, orange);\n"
         "purple and blue are the Super Action Controller's others, pedal the driving\n"
         "controller's. Every input held reaches the controller together: both fire\n"
         "buttons and keypad keys (several keys read as the keypad's lines combine them).\n"
         "\n"
         "Controllers (--controller N:TYPE, N 0 or 1): " +
         ControllerTypeNames() +
         ";\nthe Roller Controller takes both ports.\n"
         "\n"
         "Report: one line (or --json), with the frames and cycles run, the cartridge's type\n"
         "(standard or megacart, with its bank count), whether the Super Game Module was\n"
         "attached, the host time, the invalid instructions and the calls into boot ROM\n"
         "entries not provided (each with the first address), and the VRAM accesses lost\n"
         "to the video chip's timing (with the first one's instruction and VRAM address).\n"
         "--stable drops the host time\n"
         "and adds SHA-256 hashes of the last frame (RGB bytes), the VRAM and the audio\n"
         "(16-bit samples), so the line can be kept as a golden result.\n"
         "\n"
         "Exit status (the lowest applies when several do):\n"
         "  0 success                         5 an output file could not be written\n"
         "  1 the machine could not be set up 6 --fail-on invalid, and one was executed\n"
         "  2 bad arguments                   7 --fail-on os-stub, and one was called\n"
         "  3 boot ROM not loaded             8 an --expect-screenshot frame differed\n"
         "  4 cartridge refused               9 the --load-state file was refused\n"
         "                                   10 --fail-on vram-timing, and one was lost\n"
         "                                   11 the --eeprom file was refused\n"
         "                                   12 a --break address was reached\n"
         "                                   13 the --until address was never reached\n"
         "                                   14 an --expect-ram byte was not there\n"
         "\n"
         "Addresses (--break, --until, --expect-ram): $8024, 0x8024, 8024h, or a name from\n"
         "the --symbols files, each with +offset or -offset; a stop is reported as\n"
         "\"stop break|until PC\" (the JSON report's \"stop\" says why and where).\n"
         "\n"
         "Save states (--load-state, --save-state) hold the whole machine but not the\n"
         "controllers' keys: a run that starts from one gets its keys from its own --input.\n"
         "A state loads only with the cartridge it was saved with.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // The parser keeps references to these variables and writes to them during parse, so each one
  // bound to an option must stay alive until then.
  HeadlessOptions options;
  std::vector<std::string> screenshotsAt;
  std::vector<std::string> expectedScreenshots;
  std::vector<std::string> failOn;
  std::vector<std::string> saveStates;
  std::vector<std::string> controllers;
  bool json = false;
  bool stable = false;

  CLI::App app{"Runs a ColecoVision cartridge headless and reports how it ran.", kName};
  app.set_version_flag("--version", std::string(kName) + " " + ZW_VERSION);
  app.footer(Footer());
  app.add_option("CARTRIDGE", options.cartridge,
                 "cartridge image (.rom), or a zip archive holding one")
      ->required();
  app.add_option("--entry", options.entry,
                 "the cartridge image to run from a zip archive that holds several (its name "
                 "in the archive)");
  app.add_option(
      "--bios", options.bios,
      "boot ROM; default: COLECO.ROM in ~/.local/share/zantorwin ($XDG_DATA_HOME), else beside "
      "the executable");
  app.add_option("--frames", options.frames, "NMI periods to run")->default_val(600);
  // default_val stores the value as well as showing it in the help. The PAL default is chosen only
  // after parsing, once the region is known.
  app.add_option("--nmi-frequency", options.nmiFrequency,
                 "NMIs per emulated second, 1-1000: 60 for NTSC programs, 50 for PAL")
      ->default_val(ConsoleMachine::kDefaultNmiFrequency);
  // Options with two fixed words are read into strings that IsMember limits to those words, so the
  // comparisons after parsing can treat whatever is not the one word as the other.
  std::string region = "ntsc";
  app.add_option("--region", region,
                 "the NTSC console or the PAL one (313 lines, its clock and colours, its boot "
                 "ROM reporting 50); with pal, --nmi-frequency defaults to 50")
      ->default_val("ntsc")
      ->check(CLI::IsMember({"ntsc", "pal"}));
  std::string vramTiming = "on";
  app.add_option("--vram-timing", vramTiming,
                 "on: VRAM accesses only in the video chip's access windows, one too soon "
                 "after the last lost, as on the console; off: every access lands")
      ->default_val("on")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_flag("--sprite-limit", options.spriteLimit,
               "draw only four sprites a line, as the console does (default: every sprite)");
  // A vector option would otherwise go on taking the bare words after it. With extra arguments
  // off, "--controller 0:driving game.rom" takes one value and leaves game.rom as the cartridge;
  // the other repeatable options here do the same.
  app.add_option("--controller", controllers,
                 "N:TYPE, what is plugged into port N (0 or 1): hand (default), super-action, "
                 "roller (both ports), driving, none; repeatable")
      ->allow_extra_args(false);
  // The board names are collected from the table of kinds, so the help text follows whatever that
  // table holds.
  std::string boards;
  for (const CartridgeBoardKind& kind : CartridgeBoardKinds()) {
    boards += std::string(boards.empty() ? "" : ", ") + kind.name;
  }
  app.add_option("--board", options.board,
                 "the cartridge's board, where the image cannot tell: " + boards +
                     " (default: the image's rules; activision's EEPROM is a 24C256, or a "
                     "24C02 for a 256-byte --eeprom file)");
  app.add_option("--eeprom", options.eeprom,
                 "the cartridge's EEPROM as MAME keeps it: read before the run (a missing file "
                 "is a new, erased one) and written after it");
  app.add_option("--input", options.inputFile, "controller script (see below); - for stdin");
  app.add_option("--screenshot", options.screenshot, "PNG of the picture after the last frame");
  app.add_option("--screenshot-at", screenshotsAt, "N:FILE, the same after frame N; repeatable")
      ->allow_extra_args(false);
  app.add_option("--expect-screenshot", expectedScreenshots,
                 "N:FILE, fail unless the picture after frame N is the PNG FILE exactly "
                 "(else it is written to FILE.actual.png); repeatable")
      ->allow_extra_args(false);
  app.add_option("--depth", options.depth, "depth used for rendering screenshots")
      ->default_val(32)
      ->check(CLI::IsMember({8, 16, 24, 32}));
  app.add_option("--audio", options.audio, "WAV (16-bit, 48 kHz, mono) of the sound");
  app.add_option("--vgm", options.vgm, "VGM file of both sound chips' writes over the run");
  app.add_option("--vram", options.vram, "the 16 KB of video memory after the last frame");
  app.add_option("--ram", options.ram,
                 "the 64 KB the CPU sees after the last frame (ROM, RAM, selected banks)");
  app.add_option("--load-state", options.loadState,
                 "start from this save state (of the same cartridge); frame numbers count "
                 "from it");
  app.add_option("--save-state", saveStates,
                 "N:FILE, write a save state after frame N (at the end of the slice that "
                 "completes it); repeatable")
      ->allow_extra_args(false);
  std::string sgm = "on";
  app.add_option("--sgm", sgm, "whether the Super Game Module is attached")
      ->default_val("on")
      ->check(CLI::IsMember({"on", "off"}));
  // The comma delimiter makes "--fail-on invalid,os-stub" the same as giving the option twice, and
  // each piece is checked against the list separately.
  app.add_option("--fail-on", failOn,
                 "fail if an invalid instruction is executed (invalid), a boot ROM "
                 "entry not provided is called (os-stub) or a VRAM access is lost "
                 "(vram-timing); repeatable")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(CLI::IsMember({"invalid", "os-stub", "vram-timing"}));
  app.add_option("--trace", options.trace,
                 "one line for every instruction run (cycle, PC, bytes, disassembly, "
                 "registers, flags) into FILE");
  app.add_option("--symbols", options.symbolFiles,
                 "label file (z80asm -L, SDCC .noi or .map, gasm80 listing, ADDRESS NAME "
                 "lines): names in the trace and for addresses typed; repeatable")
      ->allow_extra_args(false);
  app.add_option("--break", options.breaks,
                 "ADDRESS: stop and fail (status 12) when the instruction there is about to "
                 "run; ADDRESS@BANK for a banked board's bank; repeatable")
      ->allow_extra_args(false);
  app.add_option("--until", options.until,
                 "ADDRESS: stop there, the run's end; fail (status 13) if never reached");
  app.add_option("--expect-ram", options.expectedRam,
                 "ADDRESS=BYTE: fail (status 14) unless memory, as the CPU sees it, holds "
                 "BYTE there after the run; repeatable")
      ->allow_extra_args(false);
  app.add_flag("--json", json, "the report as one JSON object instead of a line");
  app.add_flag("--stable", stable, "a report without host timings, with hashes (see below)");

  // The N:FILE and N:TYPE entries are parsed inside the try because their errors are ParseErrors
  // too. Help and version requests also derive from ParseError, so their handlers must come first;
  // otherwise asking for help would end as a usage error.
  try {
    app.parse(argc, argv);
    options.screenshotsAt = FramesAndFiles("--screenshot-at", screenshotsAt);
    options.expectedScreenshots = FramesAndFiles("--expect-screenshot", expectedScreenshots);
    options.saveStates = FramesAndFiles("--save-state", saveStates);
    options.controllers = ControllerChoices(controllers);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kExitOk;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    // Line breaks in the message become spaces, which keeps the complaint on one line of standard
    // error.
    std::string message = e.what();
    for (char& c : message) {
      if (c == '\n') c = ' ';
    }
    std::cerr << kName << ": " << message << "; see --help\n";
    return kExitUsage;
  }
  // Separate tests rather than a choice of one, since several conditions may be named and each
  // sets its own flag.
  for (const std::string& check : failOn) {
    if (check == "invalid") options.failOnInvalid = true;
    if (check == "os-stub") options.failOnOsStub = true;
    if (check == "vram-timing") options.failOnVramTiming = true;
  }
  options.region = region == "pal" ? VideoStandard::Pal : VideoStandard::Ntsc;
  // A default does not count as given, so count tells a typed 60 from the default 60: "--region
  // pal" alone switches to the PAL rate, while "--region pal --nmi-frequency 60" keeps 60.
  if (options.region == VideoStandard::Pal && app.count("--nmi-frequency") == 0) {
    options.nmiFrequency = ConsoleMachine::kPalNmiFrequency;
  }
  options.vramTiming = vramTiming == "on";
  // Decided before the run, because the runner gets its options when it is built. JSON output asks
  // for the audio hash even without --stable.
  options.hashAudio = json || stable;
  options.superGameModule = sgm == "on";

  try {
    HeadlessRunner runner(options);
    const int status = runner.Run();
    // Warnings are printed before the status is looked at, so they appear whichever way the run
    // ended.
    for (const std::string& warning : runner.Warnings())
      std::cerr << kName << ": warning: " << warning << "\n";
    // Arguments that parsed but that the runner turned down get the same "see --help" ending as
    // the parser's own errors, and no report is printed.
    if (status == kExitUsage) {
      for (const std::string& error : runner.Errors())
        std::cerr << kName << ": " << error << "; see --help\n";
      return status;
    }
    // With these statuses the errors are the whole answer: nothing is written to standard output,
    // so a script reading the report finds it empty rather than misleading.
    if (status == kExitMachine || status == kExitBios || status == kExitCartridge ||
        status == kExitState || status == kExitEeprom) {
      for (const std::string& error : runner.Errors()) std::cerr << kName << ": " << error << "\n";
      return status;
    }
    // Any other status, including a failed check such as --fail-on or --expect-ram, still prints
    // the report, followed by the errors that explain the status. A comparison that failed can
    // therefore be examined from the same run.
    const HeadlessReport& report = runner.Report();
    std::cout << (json ? report.ToJson(stable) : report.ToLine(stable)) << "\n";
    for (const std::string& error : runner.Errors()) std::cerr << kName << ": " << error << "\n";
    return status;
  } catch (const std::exception& e) {
    // An exception from building or running the machine, or from making the report, ends with the
    // machine status instead of terminating the process.
    std::cerr << kName << ": " << e.what() << "\n";
    return kExitMachine;
  }
}
