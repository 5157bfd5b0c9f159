// The runner as users call it: a subprocess with arguments, its exit status and output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HeadlessRun : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zw-headless-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path file = dir / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }
  std::string WriteText(const std::string& name, const std::string& text) {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }

  Result Run(const std::vector<std::string>& args) {
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      std::freopen(out.c_str(), "w", stdout);
      std::freopen(err.c_str(), "w", stderr);
      const std::string program = std::string(ZW_BIN_DIR) + "/zantorwin-headless";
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

  // A boot ROM that meets one invalid sequence and then loops on itself.
  std::string TrapBios() {
    std::vector<uint8_t> bios(0x2000, 0x00);
    bios[0x10] = 0xED;  // ED 70: invalid, reported with its address
    bios[0x11] = 0x70;
    bios[0x12] = 0x18;  // JR 0012h
    bios[0x13] = 0xFE;
    return Write("bios.rom", bios);
  }
  std::string Cartridge() {
    std::vector<uint8_t> cart(0x100, 0x00);
    cart[0] = 0x55;
    cart[1] = 0xAA;
    return Write("cart.rom", cart);
  }

  fs::path dir;
};

TEST_F(HeadlessRun, BadArgumentsGiveUsageAndStatus2) {
  const std::string cart = Cartridge();
  const std::string bios = TrapBios();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--frames", "ten", cart},
      {"--depth", "12", cart},
      {"--screenshot-at", "x.png", cart},
      {"--bogus", cart},
      {"--bios", bios, "--input", (dir / "missing.txt").string(), cart},
      {"--bios", bios, "--input", WriteText("bad.txt", "5 0 jump down\n"), cart},
  };
  for (const auto& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    EXPECT_NE(r.err.find("Usage"), std::string::npos) << r.err;
  }
}

TEST_F(HeadlessRun, MissingBootRomGivesMessage29AndStatus3) {
  for (const std::string& bios :
       {(dir / "none.rom").string(), dir.string(), Write("empty.rom", {})}) {
    const Result r = Run({"--bios", bios, Cartridge()});
    EXPECT_EQ(r.status, 3) << bios;
    EXPECT_NE(r.err.find("Unable to locate and open the ColecoVision OS ROM image (COLECO.ROM)."),
              std::string::npos)
        << r.err;
  }
}

TEST_F(HeadlessRun, RefusedCartridgeGivesMessage25AndStatus4) {
  const std::string bad = Write("bad.rom", {0x12, 0x34, 0x56});
  const Result r = Run({"--bios", TrapBios(), bad});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find(bad + " is not a valid ColecoVision cartridge ROM image."),
            std::string::npos)
      << r.err;
}

TEST_F(HeadlessRun, ReportsFramesCyclesAndTheFirstInvalidInstruction) {
  const Result r = Run({"--bios", TrapBios(), "--frames", "30", "--json", Cartridge()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto report = nlohmann::json::parse(r.out);
  EXPECT_EQ(report["frames"], 30);
  // Whole slices of 23,866 cycles until the one that completed the 30th period; every
  // Execute inside them overshoots its limit by less than one instruction (JR: 12).
  const uint64_t slices = (30u * 59666u) / 23866u + 1;
  const uint64_t cycles = report["cycles"];
  EXPECT_GE(cycles, slices * 23866u);
  EXPECT_LE(cycles, slices * 23866u + (slices + 30) * 12u);
  EXPECT_GT(report["host_seconds"].get<double>(), 0.0);
  EXPECT_NEAR(report["speed"].get<double>(), cycles / 3.58e6 / report["host_seconds"].get<double>(),
              1e-6 * report["speed"].get<double>());
  EXPECT_EQ(report["invalid_instructions"], 1);
  EXPECT_EQ(report["first_invalid"]["address"], 0x10);
  EXPECT_EQ(report["first_invalid"]["byte"], 0x70);

  const Result line = Run({"--bios", TrapBios(), "--frames", "2", Cartridge()});
  ASSERT_EQ(line.status, 0) << line.err;
  EXPECT_NE(line.out.find("frames 2 "), std::string::npos) << line.out;
  EXPECT_NE(line.out.find("invalid-instructions 1 first-invalid 0010:70"), std::string::npos)
      << line.out;
}

}  // namespace
