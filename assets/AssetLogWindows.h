#pragma once

#include <QString>

#include "assets/Assets.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class FlexGrid;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class ToolBar;
class TreeBox;

// The conditions of the asset logs, set by the query dialog and read by the
// log window. The preset kind of the dialog is the shell's gAssetLogQueryKind.
extern int gAssetLogKind;         // 1 修改 … 6 借还; -1 none chosen
extern QString gAssetLogStart;    // "yyyy-MM-dd"
extern QString gAssetLogEnd;      // "yyyy-MM-dd HH:mm:ss"
extern QString gAssetLogCompany;  // company 编号, "-1" for all companies

// The list of one log kind within a span and, for the kinds that carry one,
// a company ("-1": all); an empty statement for an unknown kind.
AssetStatement BuildAssetLogSql(int kind, const QString& start, const QString& end, const QString& company);

// "日志查询": chooses the log kind, span and company, then shows the log.
class AssetLogQueryWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetLogQueryWindow";

    explicit AssetLogQueryWindow(QWidget* parent = nullptr);

    QLabel* 标签5;
    QDateEdit* Time_开始时间;
    QDateEdit* Time_结束时间;
    QComboBox* CB_日志类型;
    QComboBox* CB_公司;
    QPushButton* Button_查询;
    QPushButton* Button_关闭;

    void RunAssetLogQuery();

protected:
    void onCreated() override;
};

// "操作日志": the rows of one log kind; the tree switches kinds under the
// same span and company.
class AssetLogWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetLogWindow";

    explicit AssetLogWindow(QWidget* parent = nullptr);

    ToolBar* 工具条1;
    TreeBox* 树型框1;
    QFrame* 外形框1;

    FlexGrid* grid() const { return m_grid; }
    // The list of the dialog's kind again.
    void ReloadAssetLog();
    void ShowKind(int kind);

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    void formatGrid();

    FlexGrid* m_grid = nullptr;
    Recordset m_records;  // gAssetLogRecordset
};
