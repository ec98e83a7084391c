#include "app/analysis/ProgressLine.h"

#include <gtest/gtest.h>

namespace ppm {
namespace {

TEST(ProgressLine, SaysFilesDoneTheNextOneAndTheTimeLeft) {
  EXPECT_EQ(ProgressText({0, 10, std::nullopt, std::nullopt}), "ppm-meter: 0 of 10 files");
  EXPECT_EQ(ProgressText({3, 10, 40.7, 65.2}),
            "ppm-meter: 3 of 10 files, the next 40 %, about 1 min 6 s left");
  EXPECT_EQ(ProgressText({0, 1, 150.0, 3700.0}),
            "ppm-meter: 0 of 1 file, the next 99 %, about 1 h 1 min left");
  EXPECT_EQ(ProgressText({9, 10, 0.0, 0.4}), "ppm-meter: 9 of 10 files, the next 0 %, about 1 s left");
}

}  // namespace
}  // namespace ppm
