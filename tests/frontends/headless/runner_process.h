// SPDX-License-Identifier: MIT
// The runner as users call it, for the tests: a subprocess with arguments (and standard
// input, and a memory limit), its exit status and output, in a temporary directory of its
// own; boot ROMs holding a test program; the demo cartridge's arguments.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace runner_test {

namespace fs = std::filesystem;

inline const std::string kBinDir = ZW_BIN_DIR;
inline const std::string kRunner = kBinDir + "/zantorwin-headless";
inline constexpr size_t kFramePixels = 272 * 208;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool Has(const std::string& text, const std::string& fragment) {
  return text.find(fragment) != std::string::npos;
}

// A boot ROM image holding a whole test program at 0x0000, followed by a loop on itself.
// Its jump table keeps the open boot ROM's contract for entries it does not provide: the
// entry at 0x1FF7 (ACTIVATE, slot 50) jumps to a stub that writes its slot number to port
// 0x0F and returns. The contract is copied here rather than relying on the built boot ROM,
// whose set of missing entries shrinks as routines are written.
inline std::vector<uint8_t> BootProgram(std::initializer_list<uint8_t> code) {
  std::vector<uint8_t> rom(0x2000, 0x00);
  std::copy(code.begin(), code.end(), rom.begin());
  rom[code.size()] = 0x18;  // JR $
  rom[code.size() + 1] = 0xFE;
  const std::initializer_list<uint8_t> stub = {
      0xF5,        // 1F00 PUSH AF
      0x3E, 50,    //      LD A,50
      0xD3, 0x0F,  //      OUT (0Fh),A
      0xF1,        //      POP AF
      0xC9,        //      RET
  };
  std::copy(stub.begin(), stub.end(), rom.begin() + 0x1F00);
  rom[0x1FF7] = 0xC3;  // JP 1F00h
  rom[0x1FF8] = 0x00;
  rom[0x1FF9] = 0x1F;
  return rom;
}

// The pieces test programs are made of.
inline constexpr uint8_t kInvalid[] = {0xED, 0x70};  // reported with its address and second byte
inline constexpr uint8_t kCallStub[] = {0x31, 0x00, 0x74,
                                        0xCD, 0xF7, 0x1F};  // LD SP,7400h; CALL 1FF7h

class HeadlessRun : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return temp / name; }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return temp.Write(name, bytes);
  }
  std::string WriteText(const std::string& name, const std::string& text) {
    return temp.Write(name, text);
  }

  Result Run(const std::vector<std::string>& args, const std::string& input = "",
             const std::string& program = kRunner) {
    const fs::path in = dir / "stdin.txt";
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    std::ofstream(in) << input;
    const pid_t pid = fork();
    if (pid == 0) {
      if (memoryLimitMb > 0) LimitMemory(memoryLimitMb);
      std::freopen(stdinPath.empty() ? in.c_str() : stdinPath.c_str(), "r", stdin);
      std::freopen(out.c_str(), "w", stdout);
      std::freopen(err.c_str(), "w", stderr);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    return result;
  }

  std::string Bios(const std::string& name, std::initializer_list<uint8_t> code) {
    return Write(name, BootProgram(code));
  }
  std::string Bios(const std::string& name, const uint8_t* code, size_t size) {
    std::vector<uint8_t> rom = BootProgram({});
    std::copy(code, code + size, rom.begin());
    rom[size] = 0x18;
    rom[size + 1] = 0xFE;
    return Write(name, rom);
  }
  std::string CleanBios() { return Bios("clean.rom", {}); }
  std::string InvalidBios() { return Bios("invalid.rom", kInvalid, sizeof(kInvalid)); }
  std::string StubBios() { return Bios("stub.rom", kCallStub, sizeof(kCallStub)); }
  std::string Cartridge() {
    std::vector<uint8_t> cart(0x100, 0x00);
    cart[0] = 0x55;
    cart[1] = 0xAA;
    return Write("cart.rom", cart);
  }
  // Four 16 KB banks, bank k filled with 0x10 + k, the header where the last one starts.
  std::string MegaCart() {
    std::vector<uint8_t> cart(0x10000);
    for (size_t i = 0; i < cart.size(); ++i) cart[i] = static_cast<uint8_t>(0x10 + i / 0x4000);
    cart[0xC000] = 0x55;
    cart[0xC001] = 0xAA;
    return Write("mega.rom", cart);
  }

  // In the child: at most `megabytes` of memory (under AddressSanitizer, whose shadow
  // memory an address-space limit would not leave room for, of resident memory).
  static void LimitMemory(size_t megabytes) {
#if defined(__SANITIZE_ADDRESS__)
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string limited = std::string(options != nullptr ? options : "") +
                                ":hard_rss_limit_mb=" + std::to_string(megabytes);
    setenv("ASAN_OPTIONS", limited.c_str(), 1);
#else
    const rlimit limit{megabytes << 20, megabytes << 20};
    setrlimit(RLIMIT_AS, &limit);
#endif
  }

  TempDir temp{"zw-headless"};
  const fs::path& dir = temp.path;
  // For the next runs: standard input from this file rather than the text given, and a
  // memory limit.
  std::string stdinPath;
  size_t memoryLimitMb = 0;
};

class HeadlessDemo : public HeadlessRun {
 protected:
  std::vector<std::string> Args(std::vector<std::string> more) const {
    more.insert(more.begin(), {"--bios", kBinDir + "/COLECO.ROM", "--frames", "40"});
    more.push_back(kBinDir + "/demo.rom");
    return more;
  }
};

}  // namespace runner_test
