#pragma once

#include <QString>

#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"
#include "stock/ReviewDocuments.h"

class FlexGrid;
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
enum class PickKey;

// The review windows show one saved document each. An opener hands the
// document number over through the window's number global; the window
// copies it when it is created, so a later opener never changes what an
// open window approves.
extern QString gOtherReceiptReviewNo;
extern QString gOtherIssueReviewNo;
extern QString gPurchaseReceiptReviewNo;
extern QString gSalesReturnReviewNo;
extern QString gSalesIssueReviewNo;
extern QString gPurchaseReturnReviewNo;
extern QString gProductionReceiptReviewNo;
extern QString gMaterialIssueReviewNo;

// Edit permission, state as loaded and receiver kind of the two review
// windows whose documents an approver may change.
extern bool gPurchaseReceiptReviewEditable;
extern bool gSalesIssueReviewEditable;
extern int gPurchaseReceiptReviewState;
extern int gSalesIssueReviewState;
extern int gSalesIssueReviewReceiverKind;  // RECEIVER_EMPLOYEE 1 or RECEIVER_PARTNER 2

// The review window of a saved receipt or issue document: its header above,
// its lines in a grid, approve, reject and print below. Each document type
// has its own class on this base; the window copies its number global when
// it is created and shows that document for its whole life.
class ReviewWindow : public Window {
    Q_OBJECT

public:
    ~ReviewWindow() override;

    QLabel* 标签7;
    QLineEdit* Edit_经手人;
    QLineEdit* Edit_单号;
    QDateEdit* Time_日期;
    QComboBox* CB_仓库;
    QLineEdit* Edit_备注;
    QFrame* 外形框1;
    QPushButton* Button_添加;
    QPushButton* Button_删除;
    QPushButton* Button_审核;
    QPushButton* Button_拒批;
    QPushButton* Button_打印;
    QLineEdit* Edit_现金付款;
    QLineEdit* Edit_记账;
    StatusBar* 状态条1;

    int documentType() const { return m_kind.type; }
    const QString& documentNumber() const { return m_number; }
    FlexGrid* grid() const { return m_grid; }
    const ReviewHeader& header() const { return m_header; }
    // The warehouse code held as the tag of CB_仓库.
    QString warehouseTag() const;

    // Quantity and amount totals into the status bar and 记账.
    void UpdateReviewTotals();
    // Rejects the document; the window stays open whatever the outcome.
    void RejectReviewedDocument();
    // The print button: the grid as a list titled by 标签7, or the
    // document's template.
    virtual void PrintReviewedDocument();

protected:
    ReviewWindow(int type, const QString& number, QWidget* parent = nullptr);

    // A field of the window's own, after the common ones.
    void addField(const QString& caption, QWidget* field, QWidget* button = nullptr);
    QLineEdit* addTextField(const QString& caption, QWidget* button = nullptr);
    QPushButton* newButton(const QString& caption);

    void onCreated() override;
    void onWillBeDestroyed() override;

    // Loading: the edit permission, the header into the controls, the
    // warehouse list, then the lines.
    virtual void readPermission() {}
    virtual void showHeader(const ReviewHeader& header);
    virtual void fillWarehouses(const ReviewHeader& header);
    virtual void applyState() {}
    virtual void formatGrid();

    // The approve button: the approval step through ApproveAndPost, the
    // re-save of an edited document first where the window has one.
    void approveReviewedDocument();
    // The document through a designed template: number, date, partner and
    // the user's company as its parameters.
    void printTemplate(const QString& file, const QString& title, const QString& partner);
    virtual bool mayApprove() const { return true; }
    virtual bool resavesDocument() const { return false; }
    virtual ReviewedDocument reviewedDocument() const { return {}; }
    // Called when a re-save went through (the transaction may still roll back).
    virtual void afterResave() {}

    // The two editable windows: only 单价, 数量 and 摘要 are edited, and an
    // edited quantity or price recomputes the amount and the totals.
    void connectEditRules();
    // A picked goods item becomes a line or adds its quantity to the same
    // line (the same goods, and for issues the same batch).
    void addPickedGoods(GoodsPick pick, PickKey key);

    // Fills CB_仓库 with the warehouses the user may view and selects the
    // document's own, adding it when it is not among them.
    void fillViewableWarehouses(const ReviewHeader& header, bool disableWhenNone);

    const ReviewKind& m_kind;
    const QString m_number;
    ReviewHeader m_header;

private:
    void showApproveResult(const ApproveResult& result, bool resaved, const ReviewedDocument& document,
                           const QString& resaveMessage);

    QGridLayout* m_fields = nullptr;
    int m_fieldCount = 0;
    FlexGrid* m_grid = nullptr;
    Recordset m_lines;
};

class OtherReceiptReviewWindow : public ReviewWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "OtherReceiptReviewWindow";
    explicit OtherReceiptReviewWindow(QWidget* parent = nullptr);
    QPushButton* Button_保存;  // captioned "审核"
    QComboBox* CB_方式;
    QComboBox* CB_供应商;
    QLineEdit* Edit_发票号;
    void ApproveOtherReceipt();

protected:
    void showHeader(const ReviewHeader& header) override;
};

class OtherIssueReviewWindow : public ReviewWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "OtherIssueReviewWindow";
    explicit OtherIssueReviewWindow(QWidget* parent = nullptr);
    QComboBox* CB_方式;
    QLineEdit* Edit_收货人;
    QPushButton* Button_选择人员;
    void ApproveOtherIssue();

protected:
    void showHeader(const ReviewHeader& header) override;
};

class PurchaseReceiptReviewWindow : public ReviewWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "PurchaseReceiptReviewWindow";
    explicit PurchaseReceiptReviewWindow(QWidget* parent = nullptr);
    QLineEdit* Edit_供应商;
    QPushButton* Button_选择供应商;
    QLineEdit* Edit_发票号;
    void ApprovePurchaseReceipt();
    void PrintReviewedDocument() override;
    void OnSupplierPicked(const QString& code, const QString& name);
    // Button_添加 (the catalogue) and Button_删除 (at once); only with the edit flag.
    void PickGoodsForReceipt();
    void DeleteReceiptLine();

protected:
    void readPermission() override;
    void showHeader(const ReviewHeader& header) override;
    void fillWarehouses(const ReviewHeader& header) override;
    void applyState() override;
    bool mayApprove() const override;
    bool resavesDocument() const override;
    ReviewedDocument reviewedDocument() const override;
};

class SalesReturnReviewWindow : public ReviewWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "SalesReturnReviewWindow";
    explicit SalesReturnReviewWindow(QWidget* parent = nullptr);
    QLineEdit* Edit_原单号;
    QLineEdit* Edit_退货方;
    QPushButton* Button_选择收货方;
    void ApproveSalesReturn();
    void PrintReviewedDocument() override;

protected:
    void showHeader(const ReviewHeader& header) override;
};

class SalesIssueReviewWindow : public ReviewWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "SalesIssueReviewWindow";
    explicit SalesIssueReviewWindow(QWidget* parent = nullptr);
    QLineEdit* Edit_收货方;
    QPushButton* Button_选择收货方;
    QMenu* receiverMenu;  // "内部人员", "合作伙伴"
    void ApproveSalesIssue();
    // A receiver picked as an employee (kind 1) or a partner (kind 2).
    void OnReceiverPicked(const QString& code, const QString& name, int kind);
    void PickInternalReceiver();
    void PickPartnerReceiver();
    // Button_添加 (the chosen warehouse's batches) and Button_删除 (after a
    // question); only with the edit flag.
    void PickGoodsForIssue();
    void DeleteIssueLine();

protected:
    void readPermission() override;
    void showHeader(const ReviewHeader& header) override;
    void fillWarehouses(const ReviewHeader& header) override;
    void applyState() override;
    bool mayApprove() const override;
    bool resavesDocument() const override;
    ReviewedDocument reviewedDocument() const override;
    void afterResave() override;
};

class PurchaseReturnReviewWindow : public ReviewWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "PurchaseReturnReviewWindow";
    explicit PurchaseReturnReviewWindow(QWidget* parent = nullptr);
    QLineEdit* Edit_原单号;
    QLineEdit* Edit_供货方;
    QPushButton* Button_选择收货方;
    void ApprovePurchaseReturn();

protected:
    void showHeader(const ReviewHeader& header) override;
};

class ProductionReceiptReviewWindow : public ReviewWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "ProductionReceiptReviewWindow";
    explicit ProductionReceiptReviewWindow(QWidget* parent = nullptr);
    QDateEdit* Time_生产日期;
    void ApproveProductionReceipt();

protected:
    void showHeader(const ReviewHeader& header) override;
};

class MaterialIssueReviewWindow : public ReviewWindow {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "MaterialIssueReviewWindow";
    explicit MaterialIssueReviewWindow(QWidget* parent = nullptr);
    QLineEdit* Edit_领料方;
    QPushButton* Button_选择收货方;
    void ApproveMaterialIssue();

protected:
    void showHeader(const ReviewHeader& header) override;
};
