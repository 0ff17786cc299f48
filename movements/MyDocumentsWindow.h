#pragma once

#include "movements/DocumentListWindow.h"

// "我的单据": the documents the user handled, also those still waiting.
class MyDocumentsWindow : public DocumentListWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "MyDocumentsWindow";
    explicit MyDocumentsWindow(QWidget* parent = nullptr);
};

// Opens the window, or brings the open one forward.
void OpenMyDocumentsWindow();
