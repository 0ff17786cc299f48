#pragma once

#include <functional>

#include "platform/ui/Window.h"

class QComboBox;
class QDateEdit;
class QPushButton;

// "单据查询": the period, warehouse and document group for the document
// query window (gDocumentQueryTarget 1) or the user's own documents (2).
class DocumentQueryDialog : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "DocumentQueryDialog";

    explicit DocumentQueryDialog(QWidget* parent = nullptr);

    QDateEdit* Time_开始时间;
    QDateEdit* Time_结束时间;
    QComboBox* CB_仓库;
    QComboBox* CB_单据类型;
    QPushButton* Button_查询;
    QPushButton* Button_关闭;

    void RunDocumentQuery();

protected:
    void onCreated() override;
};

// Shows the list a query was made for (gDocumentQueryTarget 1 or 2): the
// open one is refreshed and comes forward, otherwise it opens. The lists open
// this dialog, so their registration hands it the way back to them.
using DocumentListOpener = std::function<void(int target)>;
void RegisterDocumentListOpener(DocumentListOpener opener);
