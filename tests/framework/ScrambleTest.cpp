/*
 * Pins the scrambler's byte format with one worked vector, then checks the pair by its properties:
 * UnScramble must undo Scramble, given the number of characters wanted.
 */
#include "framework/Scramble.h"

#include <gtest/gtest.h>

using namespace telvaran;

TEST(Scramble, KnownVector) {
    // Worked by hand: key 4E61 -> 'a'^4E = 2F; key FEA3 -> 'b'^FE = 9C; then 58 for 'c'.
    const QByteArray scrambled("\x2F\x9C\x58", 3);
    EXPECT_EQ(Scramble(QStringLiteral("abc")), scrambled);
    EXPECT_EQ(UnScramble(scrambled, 3), QStringLiteral("abc"));
}

TEST(Scramble, RoundTrip) {
    // Its 300-character entry runs past what an 8-bit position counter could hold.
    const QString texts[] = {QString(), QStringLiteral("parola"), QString::fromUtf16(u"\u00FF\u00E7\u0001 x"),
                             QString(300, u'A')};
    for (const QString& text : texts)
        EXPECT_EQ(UnScramble(Scramble(text), int(text.size())), text);
}

TEST(Scramble, CountLimits) {
    const QByteArray data = Scramble(QStringLiteral("abcdef"));
    EXPECT_EQ(UnScramble(data, 3), QStringLiteral("abc"));
    // A count beyond the data yields just what is there; zero and negative counts yield nothing.
    EXPECT_EQ(UnScramble(data, 100), QStringLiteral("abcdef"));
    EXPECT_TRUE(UnScramble(data, 0).isEmpty());
    EXPECT_TRUE(UnScramble(data, -5).isEmpty());
}

TEST(Scramble, EqualBytesScrambleDifferently) {
    // Equal neighbours must differ because the key changes from byte to byte.
    const QByteArray data = Scramble(QStringLiteral("aaaa"));
    EXPECT_NE(data[0], data[1]);
    EXPECT_NE(data[1], data[2]);
}
