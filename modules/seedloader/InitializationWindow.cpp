/*
 * Lets the user tick items loaded from init.dat and runs the ticked ones in list order on the
 * module connection. onCreated adds one row per loaded item in the same order, so a row number is
 * also an index into m_items, and RunInitialization depends on that match. The three selection
 * buttons share tick with a different rule each, while the confirm button starts the run.
 */
#include <QLabel>
#include <QListWidget>

#include <vector>

#include "access/InitialAdministrator.h"
#include "core/GradientButton.h"
#include "core/ProgramFolder.h"
#include "modules/common/InitItems.h"
#include "modules/common/ModuleEntry.h"
#include "modules/common/ModuleWindow.h"
#include "platform/db/Connection.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Window.h"

// Resets chosen parts of the database: the items of init.dat, each undone
// as a whole when one of its statements fails, then makes sure somebody can
// still log in.
class InitializationWindow : public Window {
    Q_OBJECT
public:
    InitializationWindow()
    {
        setWindowTitle(QStringLiteral("数据初始化"));
        resize(436, 314);
        MakeModuleHeading(this, QStringLiteral("　 请选择需要初始化的项目"), 432);
        MakeModuleLabel(this, QStringLiteral("标签1"), {}, 0, 40, 432, 267);
        超级列表框1 = new QListWidget(this);
        超级列表框1->setObjectName(QStringLiteral("超级列表框1"));
        超级列表框1->setGeometry(8, 48, 416, 218);
        Button_全否 = MakeModuleButton(this, QStringLiteral("Button_全否"), QStringLiteral("全否"), 8, 274, 96, 26);
        Button_全选 = MakeModuleButton(this, QStringLiteral("Button_全选"), QStringLiteral("全选"), 113, 274, 96, 26);
        Button_反选 = MakeModuleButton(this, QStringLiteral("Button_反选"), QStringLiteral("反选"), 218, 274, 96, 26);
        Button_确定 = MakeModuleButton(this, QStringLiteral("Button_确定"), QStringLiteral("确定"), 325, 274, 96, 26);
        画板 = MakeModuleCanvas(this);
        connect(Button_全否, &QAbstractButton::clicked, this, [this] { tick([](bool) { return false; }); });
        connect(Button_全选, &QAbstractButton::clicked, this, [this] { tick([](bool) { return true; }); });
        connect(Button_反选, &QAbstractButton::clicked, this, [this] { tick([](bool was) { return !was; }); });
        connect(Button_确定, &QAbstractButton::clicked, this, &InitializationWindow::RunInitialization);
    }

    void RunInitialization()
    {
        // Any answer but Yes leaves here, before the database is touched.
        if (MessageBoxService::show(QString::fromUtf8("将对勾选的项目进行初始化，被初始化的数据将不可恢复，还要继续吗？"),
                                    MessageBoxService::Warning | 4, QString::fromUtf8("警告"))
            != MessageBoxService::Yes)
            return;
        bool allDone = true;
        // The second bound keeps the index valid if m_items is shorter than the list, as it is
        // once onWillBeDestroyed has cleared it.
        for (int i = 0; i < 超级列表框1->count() && i < static_cast<int>(m_items.size()); ++i) {
            if (超级列表框1->item(i)->checkState() != Qt::Checked)
                continue;
            // A failed item is reported and the loop goes on: with three items ticked and the
            // second failing, the third still runs, but the closing success message is left out.
            if (!RunInitItem(*gModuleConnection, *gModuleUser, m_items[static_cast<size_t>(i)])) {
                allDone = false;
                MessageBoxService::show(gModuleConnection->errorText(), MessageBoxService::Information);
            }
        }
        // Runs after the items whatever their outcome, and also when none was ticked; its own
        // failure holds back the success message too.
        if (!EnsureInitialAdministrator(*gModuleConnection)) {
            allDone = false;
            MessageBoxService::show(gModuleConnection->errorText(), MessageBoxService::Information);
        }
        // Only a run in which every ticked item was done says so.
        if (allDone)
            MessageBoxService::show(QString::fromUtf8("已经按您的选择初始化数据！"), MessageBoxService::Information);
    }

    QListWidget* 超级列表框1 = nullptr;
    PictureButton* Button_全否 = nullptr;
    PictureButton* Button_全选 = nullptr;
    PictureButton* Button_反选 = nullptr;
    PictureButton* Button_确定 = nullptr;
    Canvas* 画板 = nullptr;

protected:
    void onCreated() override
    {
        ApplyModuleWindowConventions(this, m_painter, 画板, {Button_全选, Button_确定, Button_反选, Button_全否});
        m_items = LoadInitItems(ProgramFile(QStringLiteral("init.dat")), InitFileMaskKey());
        for (const InitItem& item : m_items) {
            auto* entry = new QListWidgetItem(item.text, 超级列表框1);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            // A list item shows a check box only once it has a check state, so this line makes the
            // box appear as well as starting it unticked.
            entry->setCheckState(Qt::Unchecked);
        }
    }
    void onWillBeDestroyed() override { m_items.clear(); }

private:
    // The rule receives whether a row is ticked now and returns whether it should be. With the
    // inverting rule, ticked, unticked, ticked becomes unticked, ticked, unticked.
    template <typename Rule>
    void tick(Rule rule)
    {
        for (int i = 0; i < 超级列表框1->count(); ++i) {
            QListWidgetItem* entry = 超级列表框1->item(i);
            entry->setCheckState(rule(entry->checkState() == Qt::Checked) ? Qt::Checked : Qt::Unchecked);
        }
    }

    GradientButton m_painter;
    std::vector<InitItem> m_items;
};

void RunModuleWindow()
{
    ShowModuleWindow(new InitializationWindow);
}

#include "InitializationWindow.moc"
