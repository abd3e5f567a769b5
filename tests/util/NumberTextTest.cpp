/*
 * Checks that doubles are written with the fewest digits that read back unchanged.
 */
#include "util/NumberText.h"

#include <gtest/gtest.h>
#include <limits>

TEST(NumberText, ShortestTextWithAFractionOrAnExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.0"},      {1, "1.0"},       {-1, "-1.0"},
        {0.25, "0.25"},  {1e-05, "1e-05"}, {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"}, {2880, "2880.0"}, {1.5, "1.5"},
    };
    // 0.1 + 0.2 needs 17 digits to stay distinct from 0.3; 2880 gains a .0.
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::shortest(c.value), c.text) << c.text;
    EXPECT_EQ(NumberText::shortest(std::numeric_limits<double>::infinity()), "inf");
}
