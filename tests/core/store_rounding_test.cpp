#include "store/TableLayout.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace tessarin;

namespace {

std::string shortest(double value)
{
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// The reference: the value's shortest decimal text in plain notation, cut
// after `scale` decimals by hand and carried up when the first digit cut is 5
// or more, then read back by the C library. Text all the way, so it shares
// nothing with the rounding under test but the notion of the shortest text.
double decimalReference(double value, int scale)
{
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    EXPECT_EQ(error, std::errc());
    std::string text(buffer, end);
    std::string whole = text.substr(0, text.find('.'));
    std::string decimals = text.find('.') == std::string::npos ? std::string() : text.substr(text.find('.') + 1);
    const bool up = decimals.size() > size_t(scale) && decimals[size_t(scale)] >= '5';
    decimals.resize(size_t(scale), '0');
    std::string digits = whole + decimals;
    if (up) {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    const std::string rounded = (value < 0 ? "-" : "") + digits + "e-" + std::to_string(scale);
    const double result = std::strtod(rounded.c_str(), nullptr);
    return result == 0.0 ? 0.0 : result;
}

TEST(Rounding, DecidesOnTheShortestDecimalText)
{
    const struct
    {
        double in;
        int scale;
        double out;
    } cases[] = {
        // Below a half in decimal, however close: down.
        {101.2649965447137, 2, 101.26},
        {0.12499999999, 2, 0.12},
        {2.4999999999999, 0, 2},
        {999999.4999999, 0, 999999},
        {-101.2649965447137, 2, -101.26},
        // Halves in decimal that binary stores just below: away from zero.
        {1.005, 2, 1.01},
        {2.675, 2, 2.68},
        {0.285, 2, 0.29},
        {-2.5, 0, -3},
        {-1.005, 2, -1.01},
        {1.0005, 3, 1.001},
        {8.345, 2, 8.35},
        // Carries into a new digit, large and tiny magnitudes, nothing left.
        {9.995, 2, 10},
        {999999.995, 2, 1000000},
        {4503599627370495.5, 0, 4503599627370496},
        {1e300, 2, 1e300},
        {0.004, 2, 0},
        {0.005, 2, 0.01},
        {123.4, 3, 123.4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfAwayFromZero(c.in, c.scale), c.out) << c.in << " at " << c.scale;

    // A negative value that rounds to nothing is a plain zero; what is not a
    // number stays as it is.
    EXPECT_FALSE(std::signbit(roundHalfAwayFromZero(-0.004, 2)));
    EXPECT_TRUE(std::isnan(roundHalfAwayFromZero(std::nan(""), 2)));
    EXPECT_EQ(roundHalfAwayFromZero(INFINITY, 2), INFINITY);
}

// A million values between 0.001 and 10^6, each at the scales 0 to 3, against
// the decimal reference. A third are arbitrary doubles; a third are decimals
// one digit longer than the scale (every tenth of them a half); a third lie
// near a half, "…4999…" or "…5000…1" in decimal, where binary rounding and
// the shortest text part ways.
TEST(Rounding, AgreesWithDecimalArithmeticOnAMillionValues)
{
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> logMagnitude(std::log(0.001), std::log(1e6));
    std::uniform_int_distribution<int> scales(0, 3);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> nines(3, 12);
    int mismatches = 0;
    for (int n = 0; n < 1'000'000; ++n) {
        double value = std::exp(logMagnitude(random));
        if (n % 3 != 0) {
            // Rebuild the value as a decimal of chosen digits after `shape` decimals.
            const int shape = scales(random);
            char head[64];
            std::snprintf(head, sizeof head, "%.*f", shape,
                          std::floor(value * std::pow(10.0, shape)) / std::pow(10.0, shape));
            std::string text = head;
            if (shape == 0)
                text += '.';
            if (n % 3 == 1) {
                text += char('0' + digit(random));
            } else {
                const bool below = digit(random) < 5;
                text += below ? '4' : '5';
                text += std::string(size_t(nines(random)), below ? '9' : '0');
                text += char('1' + digit(random) % 9);
            }
            value = std::strtod(text.c_str(), nullptr);
            if (value < 0.001 || value > 1e6)
                continue;
        }
        for (int scale = 0; scale <= 3; ++scale) {
            const double expected = decimalReference(value, scale);
            const double actual = roundHalfAwayFromZero(value, scale);
            if (actual != expected && ++mismatches <= 10)
                ADD_FAILURE() << shortest(value) << " at " << scale << ": " << shortest(actual) << " instead of "
                              << shortest(expected);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
