// A store saved over and over and killed with SIGKILL at random moments holds exactly the records
// of the last finished save or of the save under way: never torn, never a committed record lost.
#include "StoreFixture.h"
#include "support/KillLoop.h"

#include <optional>

namespace telvaran {
namespace {

class StoreKillTest : public test::StoreFixture {
protected:
    static QString taxNo(int state) { return QStringLiteral("V%1").arg(state); }

    // The state whose records the store holds: records V0..Vn in order, n the state.
    std::optional<int> storedState() {
        if (fStores.ClientDataSetFirmsOpen(QStringLiteral("K")) != TStoreLoad::Loaded)
            return std::nullopt;
        TClientDataSet& firms = fStores.ClientDataSetFirms;
        std::optional<int> state = firms.RecordCount() - 1;
        for (int i = 0; i < firms.RecordCount(); ++i)
            if (firms.ValueAt(i, QStringLiteral("VergiNo")).toString() != taxNo(i) ||
                firms.ValueAt(i, QStringLiteral("Unvan")).toString() != QStringLiteral("Firma %1 Ltd.Şti.").arg(i))
                state.reset();
        fStores.ClientDataSetFirmsClose();
        return state;
    }
};

TEST_F(StoreKillTest, StoreHoldsTheLastSaveOrTheOneUnderWay) {
    fStores.ClientDataSetFirmsOpen(QStringLiteral("K"));
    ASSERT_TRUE(fStores.ClientDataSetFirmsInsert(taxNo(0), QStringLiteral("Firma 0 Ltd.Şti.")));
    fStores.ClientDataSetFirmsClose();
    ASSERT_EQ(storedState(), 0);

    // Only the child writes: it opens its own module on the first state it is asked for.
    std::optional<TDataModuleStores> writer;
    const auto write = [&](int state) {
        if (!writer) {
            writer.emplace(appDir());
            if (writer->ClientDataSetFirmsOpen(QStringLiteral("K")) != TStoreLoad::Loaded)
                return false;
        }
        return writer->ClientDataSetFirmsInsert(taxNo(state), QStringLiteral("Firma %1 Ltd.Şti.").arg(state)) &&
               writer->ClientDataSetFirms.Save();
    };
    test::ExpectOldOrNewAfterKills(40, 0, write, [this] { return storedState(); }, 40000);
}

} // namespace
} // namespace telvaran
