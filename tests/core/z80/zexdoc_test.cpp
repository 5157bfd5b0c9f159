// SPDX-License-Identifier: MIT
// The documented-flags exerciser, one ctest case per group so that groups run in parallel.
// Groups built on forms that are invalid sequences here are taken out of the program's own
// table; every other group must report OK.
#include <gtest/gtest.h>

#include <string>

#include "tools/zex/zex_harness.h"

namespace {

constexpr int kGroupCount = 67;
const std::string kZexdoc = std::string(ZW_TESTDATA_DIR) + "/z80/zex/zexdoc.com";

class ZexdocGroup : public testing::TestWithParam<int> {};

TEST_P(ZexdocGroup, ReportsOk) {
  z80test::ZexHarness zex;
  ASSERT_TRUE(zex.Load(kZexdoc)) << "exerciser missing or unreadable: " << kZexdoc;
  ASSERT_EQ(zex.groups.size(), static_cast<size_t>(kGroupCount));
  const auto group = zex.groups[GetParam()];
  if (z80test::UsesInvalidForms(group.name)) {
    GTEST_SKIP() << group.name << " uses forms that trap here";
  }
  zex.Select({group});
  zex.Run(uint64_t{50'000'000'000});
  ASSERT_TRUE(zex.finished) << group.name << ": did not finish; output:\n" << zex.output;
  EXPECT_EQ(zex.unexpectedTraps, 0);
  EXPECT_NE(zex.output.find(group.name), std::string::npos) << zex.output;
  EXPECT_NE(zex.output.find("  OK"), std::string::npos) << zex.output;
  EXPECT_EQ(zex.output.find("ERROR"), std::string::npos) << zex.output;
  EXPECT_NE(zex.output.find("Tests complete"), std::string::npos) << zex.output;
}

// Seven groups come out: the IXH/IXL/IYH/IYL forms of the ALU, INC/DEC and LD.
TEST(Zexdoc, SevenGroupsUseInvalidForms) {
  z80test::ZexHarness zex;
  ASSERT_TRUE(zex.Load(kZexdoc)) << "exerciser missing or unreadable: " << kZexdoc;
  int removed = 0;
  for (const auto& g : zex.groups) removed += z80test::UsesInvalidForms(g.name) ? 1 : 0;
  EXPECT_EQ(removed, 7);
}

INSTANTIATE_TEST_SUITE_P(Groups, ZexdocGroup, testing::Range(0, kGroupCount));

}  // namespace
