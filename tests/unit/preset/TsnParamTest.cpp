/*
 * Unit tests for TsnParam, a store of kPresetCount presets of kPresetSize bytes each. They pin the
 * starting contents of every preset and check that SetByte keeps only the low eight bits and
 * touches exactly one byte. They also check that a bad preset or byte index stops debug builds at
 * an assertion, while release builds leave every block unchanged and read back zero or false.
 */
#include "preset/TsnParam.h"

#include <climits>
#include <gtest/gtest.h>

namespace zelton {
namespace {

TEST(TsnParamTest, EveryPresetStartsWithTheValuesTheWindowShowsBeforeAnyPreset) {
    // The seventeen starting bytes are written out, so a change to kStartPreset or to the
    // constructor shows up here.
    const PresetBlock expected = {0,   12, 255, 255, 255, 255, 255, 255, 255,
                                  255, 12, 24,  1,   15,  0,   0,   0};
    const TsnParam store;
    for (int preset = 0; preset < kPresetCount; ++preset) {
        EXPECT_EQ(store.Preset(preset), expected) << "preset " << preset;
        for (int index = 0; index < kPresetSize; ++index)
            EXPECT_EQ(store.GetByte(preset, index), expected[static_cast<std::size_t>(index)]);
    }
}

// One case of SetByte: the int passed in and the byte expected back, which is its value modulo
// 256; for example -2 gives 254, 257 gives 1 and INT_MIN gives 0.
struct StoredValue {
    int value;
    std::uint8_t stored;
};

class SetByteTest : public testing::TestWithParam<StoredValue> {};

TEST_P(SetByteTest, StoresTheLowEightBits) {
    TsnParam store;
    store.SetByte(2, kClockDivider, GetParam().value);
    EXPECT_EQ(store.GetByte(2, kClockDivider), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Values, SetByteTest,
                         testing::Values(StoredValue{0, 0}, StoredValue{1, 1},
                                         StoredValue{127, 127}, StoredValue{255, 255},
                                         StoredValue{256, 0}, StoredValue{257, 1},
                                         StoredValue{511, 255}, StoredValue{-1, 255},
                                         StoredValue{-2, 254}, StoredValue{-255, 1},
                                         StoredValue{-256, 0}, StoredValue{INT_MAX, 255},
                                         StoredValue{INT_MIN, 0}));

TEST(TsnParamTest, SetByteChangesOnlyThatByteOfThatPreset) {
    TsnParam store;
    store.SetByte(3, kTriggerDuration, 200);
    for (int preset = 0; preset < kPresetCount; ++preset) {
        for (int index = 0; index < kPresetSize; ++index) {
            const std::uint8_t expected = preset == 3 && index == kTriggerDuration
                                              ? 200
                                              : kStartPreset[static_cast<std::size_t>(index)];
            EXPECT_EQ(store.GetByte(preset, index), expected) << preset << ":" << index;
        }
    }
}

// Distinct values go to byte 0 and to the last byte of each preset, e.g. 11 and 21 for preset 1,
// which shows that neighbouring blocks do not overlap at their edges.
TEST(TsnParamTest, FirstAndLastByteOfEveryPresetAreTheirOwn) {
    TsnParam store;
    for (int preset = 0; preset < kPresetCount; ++preset) {
        store.SetByte(preset, 0, 10 + preset);
        store.SetByte(preset, kPresetSize - 1, 20 + preset);
    }
    for (int preset = 0; preset < kPresetCount; ++preset) {
        EXPECT_EQ(store.GetByte(preset, 0), 10 + preset);
        EXPECT_EQ(store.GetByte(preset, kPresetSize - 1), 20 + preset);
    }
}

struct BadIndex {
    int preset;
    int index;
};

class BadIndexTest : public testing::TestWithParam<BadIndex> {};

// A bad index is a programming error: debug builds stop at the assertion; release builds
// neither read nor write outside the four blocks (the sanitizers would catch it).
TEST_P(BadIndexTest, AssertsInDebugAndTouchesNothingInRelease) {
    // The threadsafe style runs each death test in a freshly started copy of the test binary
    // instead of a plain fork.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    TsnParam store;
    const auto [preset, index] = GetParam();
    EXPECT_DEBUG_DEATH(store.SetByte(preset, index, 99), "");
    // In release the read of a bad index must not die and must give 0.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(store.GetByte(preset, index), 0), "");
    for (int p = 0; p < kPresetCount; ++p)
        EXPECT_EQ(store.Preset(p), kStartPreset);
}

INSTANTIATE_TEST_SUITE_P(Indices, BadIndexTest,
                         testing::Values(BadIndex{-1, 0}, BadIndex{4, 0}, BadIndex{0, -1},
                                         BadIndex{0, 17}, BadIndex{3, 17}, BadIndex{INT_MIN, 0},
                                         BadIndex{0, INT_MAX}));

TEST(TsnParamTest, BadPresetIndexForABlockOrAFileAsserts) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    TsnParam store;
    // In release, Preset with a bad index gives an all-zero block and the file calls return false.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(store.Preset(4), PresetBlock{}), "");
    EXPECT_DEBUG_DEATH(EXPECT_FALSE(store.SavePresetToFile(-1, "unused.ZN3")), "");
    EXPECT_DEBUG_DEATH(EXPECT_FALSE(store.LoadPresetFromFile(4, "unused.ZN3")), "");
}

} // namespace
} // namespace zelton
