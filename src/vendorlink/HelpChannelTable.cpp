/*
 * Applies the server's channel messages to a list of rows while keeping the cursor on its record.
 * Each Apply notes the current row's RecId and index, changes the rows and lets Restore look for
 * that record, falling back to the index, which SetCurrent clamps into the list. Real record
 * numbers start at 1, so 0 stands for no current row.
 */
#include "vendorlink/HelpChannelTable.h"

#include <algorithm>

namespace telvaran {

// The empty case must be split off, because clamp is undefined when its upper bound, here -1, lies
// below its lower one.
void HelpChannelTable::SetCurrent(int index) {
    if (fRows.empty())
        fCurrent = -1;
    else
        fCurrent = std::clamp(index, 0, Count() - 1);
}

const HelpChannelRow* HelpChannelTable::CurrentRow() const {
    return fCurrent >= 0 && fCurrent < Count() ? &fRows[static_cast<std::size_t>(fCurrent)] : nullptr;
}

int HelpChannelTable::IndexOfRecId(int recId) const {
    for (int i = 0; i < Count(); ++i)
        if (fRows[static_cast<std::size_t>(i)].RecId == recId)
            return i;
    return -1;
}

int HelpChannelTable::IndexOfGUId(const QString& guid) const {
    for (int i = 0; i < Count(); ++i)
        if (fRows[static_cast<std::size_t>(i)].Channel.GUId == guid)
            return i;
    return -1;
}

void HelpChannelTable::Restore(int recId, int fallback) {
    const int found = IndexOfRecId(recId);
    SetCurrent(found >= 0 ? found : fallback);
}

void HelpChannelTable::Apply(const ChannelList& list) {
    const HelpChannelRow* current = CurrentRow();
    const int remembered = current ? current->RecId : 0;
    const int position = fCurrent;
    fRows.clear();
    fNextRecId = 1;
    for (const HelpChannel& channel : list.Channels)
        fRows.push_back({channel, fNextRecId++});
    Restore(remembered, position);
}

void HelpChannelTable::Apply(const ChannelUpdate& update) {
    const HelpChannelRow* current = CurrentRow();
    // The number is copied now because push_back below may move the rows and leave the pointer
    // dangling.
    const int remembered = current ? current->RecId : 0;
    const int index = IndexOfGUId(update.Channel.GUId);
    if (index >= 0) {
        fRows[static_cast<std::size_t>(index)].Channel = update.Channel;
    } else {
        fRows.push_back({update.Channel, fNextRecId++});
    }
    // A first row becomes the current one.
    Restore(remembered, fCurrent < 0 ? 0 : fCurrent);
}

void HelpChannelTable::Apply(const ChannelRemoval& removal) {
    const HelpChannelRow* current = CurrentRow();
    const int remembered = current ? current->RecId : 0;
    const int position = fCurrent;
    const int index = IndexOfGUId(removal.GUId);
    if (index < 0)
        return;
    fRows.erase(fRows.begin() + index);
    // With records 1, 2, 3 and the cursor on 2, removing 2 leaves index 1, which is now record 3.
    // If the last row goes, clamping picks the new last one.
    Restore(remembered, position);
}

} // namespace telvaran
