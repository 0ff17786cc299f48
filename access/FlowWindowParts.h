#pragma once

#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "access/FlowDesign.h"

class PictureButton;
class QLineEdit;
class QWidget;

// The five level boxes of the two flow windows with their chooser buttons
// (图形按钮4, 5, 8, 7, 6 for levels 1 to 5) and the explanation above them.
// A box shows the level's display text and keeps its token text as tag.
struct FlowLevelBoxes {
    std::array<QLineEdit*, 5> boxes{};
    std::array<PictureButton*, 5> buttons{};

    // Lays the boxes out along the arrows from the initiator box at `start`.
    void build(QWidget* parent, int left, int top);
    void set(int level, const FlowLevel& content);  // level 1 to 5; others change nothing
    void setAll(const std::vector<FlowLevel>& levels);
    std::vector<FlowLevel> levels() const;
    // Each button stores `onPicked` and its level, then opens the chooser.
    void connectChooser(QWidget* window, const std::function<void(const QString&, const QString&, int)>& onPicked);
};

// The four lines that explain the levels.
void AddFlowExplanation(QWidget* parent, int left, int top);
