#pragma once

#include "movements/DocumentListWindow.h"

// "单据查询": the documents of the warehouses the user may see, of every
// handler for a user with the right to see them, with delete and reversal.
class DocumentQueryWindow : public DocumentListWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "DocumentQueryWindow";
    explicit DocumentQueryWindow(QWidget* parent = nullptr);
};

// Opens the window, or brings the open one forward.
void OpenDocumentQueryWindow();
