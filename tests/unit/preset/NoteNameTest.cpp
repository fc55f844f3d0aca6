/*
 * Checks NoteName on a table of MIDI note numbers: there are twelve notes to an octave and octaves
 * count from -2 at note 0, so 60 gives "C 3". A natural note gets a blank where a sharp would
 * stand, and without the octave only those two characters remain.
 */
#include "preset/NoteName.h"

#include <gtest/gtest.h>

namespace zelton {
namespace {

struct Named {
    int note;
    const char* withOctave;
    const char* withoutOctave;
};

class NoteNameTest : public testing::TestWithParam<Named> {};

TEST_P(NoteNameTest, LetterSharpOrBlankThenOctave) {
    EXPECT_EQ(NoteName(GetParam().note, true), GetParam().withOctave);
    EXPECT_EQ(NoteName(GetParam().note, false), GetParam().withoutOctave);
}

// The octave rounds down for negative notes, so -1 gives "B -3". 200 is 16 octaves and 8 notes up,
// so it gives G# in octave 16 - 2 = 14.
INSTANTIATE_TEST_SUITE_P(
    Notes, NoteNameTest,
    testing::Values(Named{0, "C -2", "C "}, Named{1, "C#-2", "C#"}, Named{2, "D -2", "D "},
                    Named{3, "D#-2", "D#"}, Named{4, "E -2", "E "}, Named{5, "F -2", "F "},
                    Named{6, "F#-2", "F#"}, Named{7, "G -2", "G "}, Named{8, "G#-2", "G#"},
                    Named{9, "A -2", "A "}, Named{10, "A#-2", "A#"}, Named{11, "B -2", "B "},
                    Named{12, "C -1", "C "}, Named{22, "A#-1", "A#"}, Named{23, "B -1", "B "},
                    Named{24, "C 0", "C "}, Named{60, "C 3", "C "}, Named{61, "C#3", "C#"},
                    Named{127, "G 8", "G "},
                    // Outside the label's range the name still stays within the letter table.
                    Named{-1, "B -3", "B "}, Named{200, "G#14", "G#"}));

} // namespace
} // namespace zelton
