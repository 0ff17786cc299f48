#pragma once

#include <QPointer>

#include "core/WindowRegistry.h"
#include "masterdata/GoodsCatalogue.h"
#include "stock/EntrySave.h"
#include "stock/StockEntryWindow.h"
#include "stock/tests/StockFixture.h"

// The stock fixture as the entry windows meet it: 张三 (1000002) logged in,
// seeing warehouses 1 一号库 and 2 二号库; outbound methods 11 领用 and
// 12 赠送, inbound methods 21 退库 and 22 盘盈; partner 5001 甲公司; the
// entry windows and the partner picker registered.
class EntryTest : public StockTest {
protected:
    void SetUp() override;

    // Opens the window of the class through the registry, as the menus do.
    template <typename W>
    W* open()
    {
        OpenWindow(QString::fromLatin1(W::kWindowName));
        settle();
        return openWindow<W>(W::kWindowName);
    }

    // The goods picker, when the window opens it next, hands over these picks.
    void pickNext(const std::vector<GoodsPick>& picks);
    static GoodsPick batch(const char* goods, const char* batch, const char* stock, const char* price);
    static GoodsPick item(const char* goods, const char* price, const char* quantity = "");

    // A typed cell of the window's grid, with the grid's after-edit rules.
    static void type(StockEntryWindow& w, int row, const char* caption, const char* text);
    static QString cell(StockEntryWindow& w, int row, const char* caption);
    static void choose(QComboBox* combo, const char* text);

    // The input of a document of the type with one line of goods `goods`.
    EntryDocumentInput input(int type, const QString& number, const char* goods, const char* quantity,
                             const char* price, const char* batch = "") const;
    int documents(const QString& number);
    // Stock of a batch in warehouse 1, received through a purchase receipt so
    // that the ledger holds.
    void stockIn(const char* goods, const char* batch, const char* quantity, const char* price);
};
