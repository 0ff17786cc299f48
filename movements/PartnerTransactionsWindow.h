/*
 * Declares the window that shows one partner's dealings. Its controls are public, while the
 * recordset and the copied query values stay private; the grid exists only after onCreated.
 */
#pragma once

#include "core/GradientButton.h"
#include "movements/DocumentQueries.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class PictureButton;
class QFrame;

// "与[partner]来往明细": the effective purchases from a partner, or sales to
// it, in the period the partners window asked for.
class PartnerTransactionsWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "PartnerTransactionsWindow";
    explicit PartnerTransactionsWindow(QWidget* parent = nullptr);

    QFrame* 外形框1;
    Canvas* 画板;
    PictureButton* Cbutton_帮助;
    PictureButton* Cbutton_查看单据;
    PictureButton* Cbutton_全部明细;
    PictureButton* Cbutton_导出;

    FlexGrid* grid() const { return m_grid; }
    void FormatTransactionGrid();
    void OpenTransactionDocument();
    void ExportTransactions();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    FlexGrid* m_grid = nullptr;
    // Source of the grid's rows; opened in onCreated and closed when the window is about to go.
    Recordset m_records;
    GradientButton m_painter;
    QString m_partnerName;
    // Period bounds as text, taken from the globals and reused in the export's log entry.
    QString m_from;
    QString m_to;
};
