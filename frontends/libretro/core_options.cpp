// SPDX-License-Identifier: MIT
#include "frontends/libretro/core_options.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/controllers/controller_input.h"

namespace {

struct PadButton {
  unsigned id;
  const char* key;
  const char* name;
  const char* defaultKey;  // a value of kKeypadChoices
};
// Keypad 1-8 on the eight buttons a pad has besides B and A, "*" and "#" on Select and
// Start, in the order another ColecoVision core documents, so that a player's hands need
// not learn a second layout; 9 and 0 go on the right stick (kStickDirections).
constexpr std::array<PadButton, kKeypadPadButtons> kPadButtons = {{
    {RETRO_DEVICE_ID_JOYPAD_X, "zantorwin_pad_x", "X", "1"},
    {RETRO_DEVICE_ID_JOYPAD_Y, "zantorwin_pad_y", "Y", "2"},
    {RETRO_DEVICE_ID_JOYPAD_R, "zantorwin_pad_r", "R", "3"},
    {RETRO_DEVICE_ID_JOYPAD_L, "zantorwin_pad_l", "L", "4"},
    {RETRO_DEVICE_ID_JOYPAD_R2, "zantorwin_pad_r2", "R2", "5"},
    {RETRO_DEVICE_ID_JOYPAD_L2, "zantorwin_pad_l2", "L2", "6"},
    {RETRO_DEVICE_ID_JOYPAD_R3, "zantorwin_pad_r3", "R3", "7"},
    {RETRO_DEVICE_ID_JOYPAD_L3, "zantorwin_pad_l3", "L3", "8"},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, "zantorwin_pad_select", "Select", "*"},
    {RETRO_DEVICE_ID_JOYPAD_START, "zantorwin_pad_start", "Start", "#"},
}};

// The right stick pushed left is 9 and pushed right 0, as the two keys sit on the keypad's
// row and a keyboard's; up and down are free for whatever a game wants.
struct StickDirection {
  const char* key;
  const char* name;
  const char* defaultKey;
};
constexpr std::array<StickDirection, kKeypadStickDirections> kStickDirections = {{
    {"zantorwin_pad_rs_left", "Right Stick Left", "9"},
    {"zantorwin_pad_rs_right", "Right Stick Right", "0"},
    {"zantorwin_pad_rs_up", "Right Stick Up", "none"},
    {"zantorwin_pad_rs_down", "Right Stick Down", "none"},
}};

struct KeypadChoice {
  const char* value;
  const char* label;
  uint32_t key;  // a ControllerInput bit; 0 for none
};
constexpr std::array<KeypadChoice, 13> kKeypadChoices = {{
    {"none", "None", 0},
    {"1", "Keypad 1", ControllerInput::Keypad(1)},
    {"2", "Keypad 2", ControllerInput::Keypad(2)},
    {"3", "Keypad 3", ControllerInput::Keypad(3)},
    {"4", "Keypad 4", ControllerInput::Keypad(4)},
    {"5", "Keypad 5", ControllerInput::Keypad(5)},
    {"6", "Keypad 6", ControllerInput::Keypad(6)},
    {"7", "Keypad 7", ControllerInput::Keypad(7)},
    {"8", "Keypad 8", ControllerInput::Keypad(8)},
    {"9", "Keypad 9", ControllerInput::Keypad(9)},
    {"0", "Keypad 0", ControllerInput::Keypad(0)},
    {"*", "Keypad *", ControllerInput::kStar},
    {"#", "Keypad #", ControllerInput::kHash},
}};

}  // namespace

const std::array<unsigned, kKeypadPadButtons> kKeypadPadButtonIds = [] {
  std::array<unsigned, kKeypadPadButtons> ids{};
  for (int b = 0; b < kKeypadPadButtons; ++b) ids[b] = kPadButtons[b].id;
  return ids;
}();

namespace {

constexpr const char* kSgm = "zantorwin_sgm";
constexpr const char* kSpriteLimit = "zantorwin_sprite_limit";
constexpr const char* kPalette = "zantorwin_palette";
constexpr const char* kBorder = "zantorwin_border";
constexpr const char* kRegion = "zantorwin_region";
constexpr const char* kVramTiming = "zantorwin_vram_timing";

struct Choice {
  const char* value;
  const char* label;
};

struct OptionSpec {
  const char* key;
  std::string desc;
  std::string descCategorized;
  const char* info;
  const char* category;
  std::vector<Choice> choices;
  const char* defaultValue;
};

const std::vector<OptionSpec>& Specs() {
  static const std::vector<OptionSpec> specs = [] {
    const std::vector<Choice> onOff = {{"enabled", "Enabled"}, {"disabled", "Disabled"}};
    std::vector<OptionSpec> list = {
        {kSgm, "Super Game Module", "Super Game Module",
         "A Super Game Module in the expansion port (more RAM and a second sound chip), as "
         "programs built for it need. Takes effect at the next reset.",
         "system", onOff, "enabled"},
        {kSpriteLimit, "Sprite Limit", "Sprite Limit",
         "Enabled: four sprites per line at most, as the console shows them (flicker where a "
         "game relies on it). Disabled: every sprite drawn.",
         "video", onOff, "disabled"},
        {kPalette,
         "Palette",
         "Palette",
         "The program's colour table, or colours computed from the video chip's signal "
         "levels.",
         "video",
         {{"table", "ZantorWin"}, {"computed", "Computed from the chip"}},
         "table"},
        {kBorder, "Border", "Border",
         "Enabled: the 272 x 208 frame with its 8-pixel border. Disabled: the 256 x 192 "
         "picture alone.",
         "video", onOff, "enabled"},
        {kRegion,
         "Console",
         "Console",
         "The NTSC console (60 frames a second) or the PAL one (313 lines, 50 frames a "
         "second, the TMS9929A's colours; its boot ROM reports 50). Takes effect at the "
         "next reset; the front end's frame rate follows when the core is loaded again.",
         "system",
         {{"ntsc", "NTSC"}, {"pal", "PAL"}},
         "ntsc"},
        {kVramTiming, "VRAM Timing", "VRAM Timing",
         "Enabled: the video chip takes VRAM accesses during the picture only between its "
         "own fetches, and one that comes too soon after the last is lost, as on the "
         "console. Disabled: every access lands, for programs written only for emulators.",
         "system", onOff, "enabled"},
    };
    std::vector<Choice> keys;
    for (const KeypadChoice& choice : kKeypadChoices) keys.push_back({choice.value, choice.label});
    for (const PadButton& button : kPadButtons) {
      list.push_back({button.key, std::string("RetroPad ") + button.name,
                      std::string(button.name) + " Button",
                      "The keypad key this RetroPad button presses, on both controllers.", "input",
                      keys, button.defaultKey});
    }
    for (const StickDirection& direction : kStickDirections) {
      list.push_back({direction.key, std::string("RetroPad ") + direction.name, direction.name,
                      "The keypad key the right stick pushed this way presses, on both "
                      "controllers.",
                      "input", keys, direction.defaultKey});
    }
    return list;
  }();
  return specs;
}

// A choice's value as the front end reports it, checked against what was offered.
const char* ValueOf(retro_environment_t environment, const OptionSpec& spec) {
  retro_variable variable{spec.key, nullptr};
  if (environment == nullptr || !environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable) ||
      variable.value == nullptr) {
    return spec.defaultValue;
  }
  for (const Choice& choice : spec.choices) {
    if (std::strcmp(choice.value, variable.value) == 0) return choice.value;
  }
  return spec.defaultValue;
}

uint32_t KeypadKey(const char* value) {
  for (const KeypadChoice& choice : kKeypadChoices) {
    if (std::strcmp(choice.value, value) == 0) return choice.key;
  }
  return 0;
}

CoreOptions FromValues(const std::vector<const char*>& values) {
  CoreOptions options;
  const auto is = [](const char* value, const char* wanted) {
    return std::strcmp(value, wanted) == 0;
  };
  const std::vector<OptionSpec>& specs = Specs();
  for (size_t i = 0; i < specs.size(); ++i) {
    const char* key = specs[i].key;
    const char* value = values[i];
    if (is(key, kSgm)) {
      options.superGameModule = is(value, "enabled");
    } else if (is(key, kSpriteLimit)) {
      options.spriteLimit = is(value, "enabled");
    } else if (is(key, kPalette)) {
      options.palette = is(value, "computed") ? PaletteChoice::Computed : PaletteChoice::Table;
    } else if (is(key, kBorder)) {
      options.border = is(value, "enabled");
    } else if (is(key, kRegion)) {
      options.region = is(value, "pal") ? VideoStandard::Pal : VideoStandard::Ntsc;
    } else if (is(key, kVramTiming)) {
      options.vramTiming = is(value, "enabled");
    } else {
      for (int b = 0; b < kKeypadPadButtons; ++b) {
        if (is(key, kPadButtons[b].key)) options.padKeys[b] = KeypadKey(value);
      }
      for (int d = 0; d < kKeypadStickDirections; ++d) {
        if (is(key, kStickDirections[d].key)) options.stickKeys[d] = KeypadKey(value);
      }
    }
  }
  return options;
}

}  // namespace

CoreOptions DefaultCoreOptions() {
  std::vector<const char*> values;
  for (const OptionSpec& spec : Specs()) values.push_back(spec.defaultValue);
  return FromValues(values);
}

CoreOptions ReadCoreOptions(retro_environment_t environment) {
  std::vector<const char*> values;
  for (const OptionSpec& spec : Specs()) values.push_back(ValueOf(environment, spec));
  return FromValues(values);
}

const char* KeypadKeyName(uint32_t key) {
  for (const KeypadChoice& choice : kKeypadChoices) {
    if (choice.key == key) return choice.label;
  }
  return "None";
}

void RegisterCoreOptions(retro_environment_t environment) {
  const std::vector<OptionSpec>& specs = Specs();
  unsigned version = 0;
  if (!environment(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version)) version = 0;

  if (version >= 2) {
    static retro_core_option_v2_category categories[] = {
        {"system", "System", "The console's hardware."},
        {"video", "Video", "The picture."},
        {"input", "Input", "The keypad keys on the RetroPad's buttons and right stick."},
        {nullptr, nullptr, nullptr},
    };
    static std::vector<retro_core_option_v2_definition> definitions;
    definitions.assign(specs.size() + 1, retro_core_option_v2_definition{});
    for (size_t i = 0; i < specs.size(); ++i) {
      const OptionSpec& spec = specs[i];
      retro_core_option_v2_definition& definition = definitions[i];
      definition.key = spec.key;
      definition.desc = spec.desc.c_str();
      definition.desc_categorized = spec.descCategorized.c_str();
      definition.info = spec.info;
      definition.category_key = spec.category;
      for (size_t c = 0; c < spec.choices.size(); ++c) {
        definition.values[c] = {spec.choices[c].value, spec.choices[c].label};
      }
      definition.default_value = spec.defaultValue;
    }
    static retro_core_options_v2 options;
    options = {categories, definitions.data()};
    if (environment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &options)) return;
  }

  // "Description; default|other|...", the first value being the default.
  static std::vector<std::string> texts;
  static std::vector<retro_variable> variables;
  texts.clear();
  variables.clear();
  for (const OptionSpec& spec : specs) {
    std::string text = spec.desc + "; " + spec.defaultValue;
    for (const Choice& choice : spec.choices) {
      if (std::strcmp(choice.value, spec.defaultValue) != 0)
        text += std::string("|") + choice.value;
    }
    texts.push_back(text);
  }
  for (size_t i = 0; i < specs.size(); ++i) variables.push_back({specs[i].key, texts[i].c_str()});
  variables.push_back({nullptr, nullptr});
  environment(RETRO_ENVIRONMENT_SET_VARIABLES, variables.data());
}
