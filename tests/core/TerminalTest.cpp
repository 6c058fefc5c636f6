/*
 * Checks the text of the set number: zero-padded to four digits (7 gives 0007), longer numbers
 * uncut, empty while unset.
 */
#include "core/Terminal.h"

#include <gtest/gtest.h>

using telvaran::TTerminal;

TEST(TerminalTest, SetNoStrHasFourDigitsAndIsEmptyWhileUnset) {
    TTerminal terminal;
    EXPECT_EQ(terminal.SetNoStr(), QString());
    terminal.setSetNo(7);
    EXPECT_EQ(terminal.SetNoStr(), QStringLiteral("0007"));
    terminal.setSetNo(12345);
    EXPECT_EQ(terminal.SetNoStr(), QStringLiteral("12345"));
    EXPECT_FALSE(terminal.ComputerName().isEmpty());
}

