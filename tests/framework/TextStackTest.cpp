/*
 * Checks a shared last-in, first-out stack of texts: PopText(true) removes the top entry and
 * PopText(false) only looks at it. Later tests rely on earlier ones having emptied it.
 */
#include "framework/TextStack.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace telvaran;

// The stack is process-wide: every test here leaves it empty, as it found it.

TEST(TextStack, LastInFirstOutAndPeek) {
    PushText(QStringLiteral("bir"));
    PushText(QStringLiteral("iki"));
    EXPECT_EQ(PopText(false), QStringLiteral("iki"));
    EXPECT_EQ(PopText(false), QStringLiteral("iki")) << "peeking must not remove";
    EXPECT_EQ(PopText(true), QStringLiteral("iki"));
    EXPECT_EQ(PopText(true), QStringLiteral("bir"));
    EXPECT_TRUE(PopText(true).isEmpty());
}

TEST(TextStack, EmptyStackGivesEmptyText) {
    EXPECT_TRUE(PopText(false).isEmpty());
    EXPECT_TRUE(PopText(true).isEmpty());
    // An empty entry and an empty stack read the same, so the result alone cannot tell them apart.
    PushText(QString());
    EXPECT_TRUE(PopText(true).isEmpty()) << "an empty text is a valid entry";
    EXPECT_TRUE(PopText(true).isEmpty());
}

TEST(TextStack, ConcurrentPushesAreAllKept) {
    constexpr int perThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < perThread; ++i)
                PushText(QStringLiteral("x"));
        });
    for (auto& thread : threads)
        thread.join();
    int count = 0;
    // Counting starts after the joins and stops at the first text that is not x, which the emptied
    // stack supplies; 4 threads of 500 pushes must give 2000.
    while (PopText(true) == QStringLiteral("x"))
        ++count;
    EXPECT_EQ(count, 4 * perThread);
}
