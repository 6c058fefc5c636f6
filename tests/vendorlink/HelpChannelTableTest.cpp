#include "vendorlink/HelpChannelTable.h"

#include <gtest/gtest.h>

using namespace telvaran;
using namespace Qt::StringLiterals;

namespace {

HelpChannel channel(const QString& guid, int state = 1) {
    HelpChannel c;
    c.GUId = guid;
    c.IP = u"127.0.0.1"_s;
    c.Port = 8856;
    c.Name = u"Kanal "_s + guid;
    c.State = state;
    return c;
}

ChannelList list(std::initializer_list<const char16_t*> guids) {
    ChannelList l;
    for (const char16_t* guid : guids)
        l.Channels.push_back(channel(QString::fromUtf16(guid)));
    return l;
}

QString currentGuid(const HelpChannelTable& table) {
    return table.CurrentRow() ? table.CurrentRow()->Channel.GUId : u"-"_s;
}

QStringList guids(const HelpChannelTable& table) {
    QStringList result;
    for (const HelpChannelRow& row : table.Rows())
        result << row.Channel.GUId;
    return result;
}

} // namespace

TEST(HelpChannelTable, AWholeListReplacesTheRowsAndKeepsTheCurrentRecordNumber) {
    HelpChannelTable table;
    EXPECT_EQ(table.Current(), -1);
    table.Apply(list({u"A", u"B", u"C"}));
    EXPECT_EQ(currentGuid(table), u"A"_s);
    table.SetCurrent(1);
    // Record numbers start again at 1, so the current row stays at its place.
    table.Apply(list({u"X", u"Y", u"Z"}));
    EXPECT_EQ(currentGuid(table), u"Y"_s);
    EXPECT_EQ(table.Rows()[1].RecId, 2);
    // A shorter list: the remembered record is gone, the cursor stays within the rows.
    table.SetCurrent(2);
    table.Apply(list({u"P"}));
    EXPECT_EQ(currentGuid(table), u"P"_s);
    // "{}": empty, no current row; RAConnect has nothing to use.
    table.Apply(ChannelList{});
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.CurrentRow(), nullptr);
}

TEST(HelpChannelTable, UpdatesRewriteByGuidOrAddAtTheEndWithoutMovingTheCursor) {
    HelpChannelTable table;
    // The first channel announced alone becomes the current one.
    table.Apply(ChannelUpdate{channel(u"A"_s)});
    EXPECT_EQ(currentGuid(table), u"A"_s);
    table.Apply(ChannelUpdate{channel(u"B"_s)});
    table.Apply(ChannelUpdate{channel(u"C"_s)});
    table.SetCurrent(1);
    table.Apply(ChannelUpdate{channel(u"A"_s, 0)});
    table.Apply(ChannelUpdate{channel(u"D"_s)});
    EXPECT_EQ(guids(table), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    EXPECT_EQ(table.Rows()[0].Channel.State, 0);
    EXPECT_EQ(table.Rows()[3].RecId, 4);
    EXPECT_EQ(currentGuid(table), u"B"_s);
}

TEST(HelpChannelTable, RemovalsKeepTheCurrentRowOrPassItToTheNeighbour) {
    struct Case {
        int current;
        const char16_t* removed;
        const char16_t* expectedCurrent;
    };
    const Case cases[] = {
        {2, u"A", u"C"}, // another row goes: the same record stays current
        {1, u"B", u"C"}, // the current one goes: the row that moves into its place
        {2, u"C", u"B"}, // the last one goes: the new last row
        {0, u"Q", u"A"}, // an unknown GUID changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.removed).toStdString());
        HelpChannelTable table;
        table.Apply(list({u"A", u"B", u"C"}));
        table.SetCurrent(c.current);
        table.Apply(ChannelRemoval{QString::fromUtf16(c.removed)});
        EXPECT_EQ(currentGuid(table), QString::fromUtf16(c.expectedCurrent));
    }
    HelpChannelTable single;
    single.Apply(list({u"A"}));
    single.Apply(ChannelRemoval{u"A"_s});
    EXPECT_EQ(single.Current(), -1);
}
