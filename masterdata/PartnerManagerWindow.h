#pragma once

#include <QString>

#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class FlexGrid;
class PartnerEditWindow;
class QAction;
class QFrame;
class QToolBar;
class QTreeWidgetItem;
class TreeBox;

// "合作伙伴资料": the partner groups as a tree and the partners as a list;
// keeps groups, deletes and prints partners and opens their dealings. With
// gPartnerPickCallback set it is also the partner picker: a double-clicked
// partner goes to the routine and the window closes.
class PartnerManagerWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "PartnerManagerWindow";
    explicit PartnerManagerWindow(QWidget* parent = nullptr);

    QToolBar* 工具条1;
    TreeBox* 树型框1;
    QFrame* 外形框1;

    FlexGrid* grid() const { return m_grid; }
    QAction* toolbarButton(const QString& caption) const;

    void LoadPartnerList();
    void LoadPartnerGroupTree();
    void ShowGroupPartners();
    void PickPartnerRow();
    void PartnerToolbar(const QString& caption);

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    void deletePartner();
    void addGroup();
    void renameGroup();
    void deleteGroup();
    void openDealings(int kind);
    // Opens the partner editor; the list follows what it saves.
    void openEditor();
    void followEditor(PartnerEditWindow* editor);
    // The current tree node when it is a group (not the root, not the node
    // of unplaced groups); nullptr otherwise.
    QTreeWidgetItem* currentGroupNode() const;

    FlexGrid* m_grid = nullptr;
    Recordset m_list;
};

// Opens the manager modeless (the open one comes to the front).
void OpenPartnerManagerWindow();

// The partner dealings: the period dialog first, then the partner's
// purchase (kind 0) or sales (kind 1) documents of that period.
void OpenPartnerDealings(const QString& code, const QString& name, int kind);
void OnDealingsPeriodChosen(const QString& from, const QString& to);
