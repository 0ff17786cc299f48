#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"
#include "stock/DocumentLineGrid.h"
#include "stock/DocumentTypes.h"
#include "stock/EntrySave.h"

class FlexGrid;
class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class StatusBar;
struct GoodsPick;

// The frame every receipt and issue entry window shares: the header, the
// line grid over 外形框1, the buttons and the status bar, laid out and wired
// by the type's descriptor. The window draws its number when it is created;
// a successful save closes it, a failed one leaves everything as entered.
class StockEntryWindow : public Window {
    Q_OBJECT

public:
    explicit StockEntryWindow(int type, QWidget* parent = nullptr);
    ~StockEntryWindow() override;

    const EntryWindowKind& kind() const { return *m_kind; }
    int docType() const { return m_kind->type; }

    QLabel* 标签7 = nullptr;
    QLineEdit* Edit_经手人 = nullptr;
    QComboBox* CB_仓库 = nullptr;
    QLineEdit* Edit_单号 = nullptr;
    QDateEdit* Time_日期 = nullptr;
    QLineEdit* Edit_备注 = nullptr;
    QLineEdit* Edit_现金付款 = nullptr;
    QLineEdit* Edit_记账 = nullptr;
    QComboBox* CB_方式 = nullptr;        // other receipts and issues
    QComboBox* CB_供应商 = nullptr;      // other receipts
    QLineEdit* Edit_供应商 = nullptr;    // purchase receipts
    QPushButton* Button_选择供应商 = nullptr;
    QPushButton* Button_选择收货方 = nullptr;  // receiver windows
    QMenu* Menu = nullptr;
    QLineEdit* Edit_发票号 = nullptr;
    QLineEdit* Edit_原单号 = nullptr;
    QDateEdit* Time_生产日期 = nullptr;
    QFrame* 外形框1 = nullptr;
    QPushButton* Button_添加 = nullptr;
    QPushButton* Button_删除 = nullptr;
    QPushButton* Button_打印 = nullptr;
    QPushButton* Button_保存 = nullptr;
    StatusBar* 状态条1 = nullptr;

    FlexGrid* grid() const;
    DocumentLineGrid* lines() const { return m_lines; }
    // The receiver box of the receiver windows, nullptr elsewhere.
    QLineEdit* receiverBox() const { return m_receiverBox; }
    QAction* employeeMenuItem() const { return m_employeeItem; }
    QAction* partnerMenuItem() const { return m_partnerItem; }

    // Handlers, public so the buttons' scripts and tests reach them alike.
    void AddGoods();
    void OnGoodsPicked(const GoodsPick& pick);
    void DeleteLine();
    void UpdateTotals();
    void OnCashChanged();
    void ChooseReceiver();
    void PickReceiverFromEmployees();
    void PickReceiverFromPartners();
    // A picked (or taken-over) receiver: its code, name and whose code it is.
    void OnReceiverPicked(const QString& code, const QString& name, int receiverKind);
    void PickSupplier();
    void OnSupplierPicked(const QString& code, const QString& name);
    // The type's save; true when the document was written (the window closes).
    bool SaveDocument();
    void PrintDocument();
    // Returns: the source document named in Edit_原单号 becomes the lines,
    // the receiver and the warehouse.
    void TakeOverSourceDocument();

    // The input the save reads, as the window holds it now.
    EntryDocumentInput gatherInput() const;

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onWillBeDestroyed() override;

private:
    void buildHeader(QGridLayout* fields);
    QString warehouseCode() const;
    LineLayout lineLayout() const;

    const EntryWindowKind* m_kind;
    // The right of the command that opened the window, checked again by every save.
    const QString m_openedWithRight = OpeningRight();
    DocumentLineGrid* m_lines = nullptr;
    QLineEdit* m_receiverBox = nullptr;
    QAction* m_employeeItem = nullptr;
    QAction* m_partnerItem = nullptr;
    Recordset m_lineRecords;  // pending lines or the taken-over source lines
};
