#pragma once

// The help channels the assistance server announces, as the remote-assistance window lists them:
// rows in the order they were added, each with a record number of the table's own, and a current
// row that survives the list's changes wherever its record does.
#include "vendorlink/AssistanceMessages.h"

#include <vector>

namespace telvaran {

struct HelpChannelRow {
    HelpChannel Channel;
    int RecId = 0;
};

class HelpChannelTable {
public:
    // "GetServerList": the whole list anew (record numbers start again at 1).
    void Apply(const ChannelList& list);
    // "GetServerList+": the channel of that GUID is rewritten, or added at the end.
    void Apply(const ChannelUpdate& update);
    // "GetServerList-": the channel of that GUID goes; a current row that went passes to its
    // neighbour.
    void Apply(const ChannelRemoval& removal);

    const std::vector<HelpChannelRow>& Rows() const { return fRows; }
    bool IsEmpty() const { return fRows.empty(); }
    int Count() const { return static_cast<int>(fRows.size()); }
    // Index of the current row; -1 only while the table is empty.
    int Current() const { return fCurrent; }
    void SetCurrent(int index);
    const HelpChannelRow* CurrentRow() const;

private:
    int IndexOfRecId(int recId) const;
    int IndexOfGUId(const QString& guid) const;
    // Puts the cursor back on the remembered record when it is still there.
    void Restore(int recId, int fallback);

    std::vector<HelpChannelRow> fRows;
    int fNextRecId = 1;
    int fCurrent = -1;
};

} // namespace telvaran
