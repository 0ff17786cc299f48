/*
 * Holds the parts shared by the flow windows: five read-only level boxes, each with a button that
 * opens the approver chooser, and the explanatory lines. Text and tokens enter a box together
 * through set and leave together through levels. The chooser gets its callback and level through
 * two globals, which are filled just before it opens.
 */
#include "access/FlowWindowParts.h"

#include <QLabel>
#include <QLineEdit>

#include "access/AccessGlobals.h"
#include "access/ApproverChooserWindow.h"
#include "masterdata/MasterDataRules.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"

// With left 10 and top 170, level 1 has its label at (180, 170), its box at (180, 190) and its
// button at (312, 190); level 5 starts at (10, 260).
void FlowLevelBoxes::build(QWidget* parent, int left, int top)
{
    // Level 1 right of the initiator, 2 right of it, 3 below 2, 4 left of 3, 5 left of 4.
    const QPoint places[5] = {{left + 170, top}, {left + 340, top}, {left + 340, top + 90},
                              {left + 170, top + 90}, {left, top + 90}};
    const char* const buttonNames[5] = {"图形按钮4", "图形按钮5", "图形按钮8", "图形按钮7", "图形按钮6"};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(i == 4 ? QStringLiteral("完成") : QStringLiteral("审批"), parent);
        label->setGeometry(places[i].x(), places[i].y(), 120, 18);
        boxes[i] = new QLineEdit(parent);
        boxes[i]->setObjectName(QStringLiteral("Edit_审批%1").arg(i + 1));
        boxes[i]->setReadOnly(true);
        boxes[i]->setGeometry(places[i].x(), places[i].y() + 20, 130, 24);
        buttons[i] = new PictureButton(parent);
        buttons[i]->setObjectName(QString::fromUtf8(buttonNames[i]));
        buttons[i]->setTag(QStringLiteral("…"));
        buttons[i]->setGeometry(places[i].x() + 132, places[i].y() + 20, 24, 24);
    }
}

void FlowLevelBoxes::set(int level, const FlowLevel& content)
{
    if (level < 1 || level > 5)
        return;
    boxes[level - 1]->setText(content.display);
    SetBoxTag(boxes[level - 1], content.tokens);
}

// Levels after the fifth are ignored. With fewer than five, the remaining boxes keep what they
// held; they are not cleared.
void FlowLevelBoxes::setAll(const std::vector<FlowLevel>& levels)
{
    for (size_t i = 0; i < levels.size() && i < 5; ++i)
        set(static_cast<int>(i) + 1, levels[i]);
}

// Gives five entries whatever the boxes hold, blank ones included, so index i is level i + 1.
std::vector<FlowLevel> FlowLevelBoxes::levels() const
{
    std::vector<FlowLevel> out;
    for (const QLineEdit* box : boxes)
        out.push_back({box->text(), BoxTag(box)});
    return out;
}

void FlowLevelBoxes::connectChooser(QWidget* window,
                                    const std::function<void(const QString&, const QString&, int)>& onPicked)
{
    // Each handler owns copies of onPicked and its level because it runs long after this call has
    // returned. Using the window as context ends the connection when the window is destroyed.
    for (int i = 0; i < 5; ++i)
        QObject::connect(buttons[i], &QAbstractButton::clicked, window, [window, onPicked, level = i + 1] {
            gApproverPickCallback = onPicked;
            gApproverPickLevel = level;
            WindowLoader::loadModal(new ApproverChooserWindow, window);
            // Drops the callback once the chooser is done, so no later pick can call into a window
            // that may be gone. This relies on loadModal returning only after the chooser closes.
            gApproverPickCallback = nullptr;
        });
}

void AddFlowExplanation(QWidget* parent, int left, int top)
{
    const char* const lines[] = {
        "    流程说明：如需多个审核过程，请按箭头分级指示设置，如发起人同时为审批人",
        "员，则直接跳过其对应的审批流程，直接直入下一审批环节。",
        "如未设置[完成]流程，则系统自动将最后一个审批视为完成环节。",
        "如中途遇审批不通过时视为流程中止，该次发起将不会继续执行。",
    };
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(lines[i]), parent);
        label->setGeometry(left, top + i * 18, 520, 18);
    }
}
