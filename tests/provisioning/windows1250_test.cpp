// The Windows-1250 conversion: the Hungarian letters become their single bytes, what the code page cannot hold is
// refused, and every assigned byte comes back unchanged.

#include "provisioning/bytes/windows1250.h"

#include <gtest/gtest.h>

namespace bolvexa {
namespace {

TEST(Windows1250, EncodesTheHungarianLettersToTheirSingleBytes) {
    EXPECT_EQ(toWindows1250("Példafalva, Fö u. átutalás, elsö, Erfüllungsdatum"),
              "P\xE9ldafalva, F\xF6 u. \xE1tutal\xE1s, els\xF6, Erf\xFCllungsdatum");
    EXPECT_EQ(toWindows1250("őŐűŰ€Šž"), "\xF5\xD5\xFB\xDB\x80\x8A\x9E");
    EXPECT_EQ(toWindows1250(""), "");
}

TEST(Windows1250, RefusesWhatItCannotEncode) {
    for (const char* text : {"日本", "ø", "ñ", "\xF0\x9F\x98\x80", "\xC3", "\xE9t\xE9", "\xC0\x80", "\xED\xA0\x80"}) {
        EXPECT_FALSE(toWindows1250(text).has_value()) << text;
    }
}

TEST(Windows1250, EveryAssignedByteComesBackUnchanged) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::string utf8 = fromWindows1250(one);
        const bool unassigned = byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98;
        if (unassigned) {
            EXPECT_EQ(utf8, "\xEF\xBF\xBD") << byte;
        } else {
            EXPECT_EQ(toWindows1250(utf8), one) << byte;
        }
    }
}

} // namespace
} // namespace bolvexa
