#pragma once

#include <QString>

class PictureButton;
class QWidget;
class TreeBox;

// Controls that every flow window and the approver chooser draw alike.

// The painted buttons 帮助 (no action), 保存 and 取消 in a row.
PictureButton* FlowButton(QWidget* parent, const QString& caption, int left, int top);

// Company and department tree under "公司部门" with check boxes; each node's
// value is its code read as a number.
void FillOrgCheckTree(TreeBox* tree);
