/*
 * Runs the form that adds or modifies one partner, with gEditedPartnerCode deciding which: empty
 * means adding, otherwise it is the 编号 to modify. The opener sets that code before the window is
 * created, onCreated loads the partner from it, and it is cleared when the window goes. The three
 * saving buttons all go through save(), which gathers the boxes with record() and hands them to
 * AddPartner or UpdatePartner. Each successful save emits partnerSaved, so that a list can follow.
 */
#include "masterdata/PartnerEditWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

#include "core/Globals.h"
#include "core/ListFilling.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/MasterDataGlobals.h"
#include "platform/text/Numbers.h"
#include "platform/text/PinyinInitials.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"

namespace {

// Groups and partners share one table; 级别 0 picks out the groups offered in CB_分类.
const char* const kGroupList = "SELECT 编号, 名称 FROM 供应商信息 WHERE 级别 = 0 ORDER BY ID";

void askForName()
{
    MessageBoxService::show(QStringLiteral("请填写供应商名称！"), MessageBoxService::Information);
}

} // namespace

PartnerEditWindow::PartnerEditWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("添加供应商"));
    resize(458, 431);
    选择夹1 = new QTabWidget(this);
    auto* page = new QWidget;
    auto* form = new QGridLayout(page);
    // A field takes two grid columns, its label and then its box: place(1, 1, ...) puts the label
    // in grid column 2 and the box in column 3.
    auto place = [form](int row, int col, const QString& label, QWidget* box) {
        form->addWidget(new QLabel(label), row, col * 2);
        form->addWidget(box, row, col * 2 + 1);
    };
    Edit_名称 = new QLineEdit;
    Edit_简称 = new QLineEdit;
    Edit_电话 = new QLineEdit;
    Edit_联系人 = new QLineEdit;
    Edit_手机 = new QLineEdit;
    Edit_开户银行 = new QLineEdit;
    Edit_传真 = new QLineEdit;
    Edit_银行帐号 = new QLineEdit;
    Edit_税号 = new QLineEdit;
    Edit_组织机构代码证 = new QLineEdit;
    Edit_地址 = new QLineEdit;
    CB_分类 = new QComboBox;
    Edit_备注 = new QLineEdit;
    place(0, 0, QStringLiteral("名　　称："), Edit_名称);
    place(0, 1, QStringLiteral("拼音简称："), Edit_简称);
    place(1, 0, QStringLiteral("电　　话："), Edit_电话);
    place(1, 1, QStringLiteral("联 系 人："), Edit_联系人);
    place(2, 0, QStringLiteral("手　　机："), Edit_手机);
    place(2, 1, QStringLiteral("开户银行："), Edit_开户银行);
    place(3, 0, QStringLiteral("传　　真："), Edit_传真);
    place(3, 1, QStringLiteral("银行帐号："), Edit_银行帐号);
    place(4, 0, QStringLiteral("税    号："), Edit_税号);
    place(4, 1, QStringLiteral("代 码 证："), Edit_组织机构代码证);
    place(5, 0, QStringLiteral("地　　址："), Edit_地址);
    place(5, 1, QStringLiteral("分    类："), CB_分类);
    form->addWidget(new QLabel(QStringLiteral("备注：")), 6, 0);
    form->addWidget(Edit_备注, 6, 1, 1, 3);
    // The empty row below the fields takes the spare height, which keeps the fields together at
    // the top.
    form->setRowStretch(7, 1);
    选择夹1->addTab(page, QStringLiteral("常规"));

    Button_保存并添加 = new QPushButton(QStringLiteral("保存并添加"));
    Button_确认 = new QPushButton(QStringLiteral("确认"));
    Button_取消 = new QPushButton(QStringLiteral("取消"));
    Button_应用 = new QPushButton(QStringLiteral("应用"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_保存并添加);
    buttons->addStretch();
    buttons->addWidget(Button_确认);
    buttons->addWidget(Button_取消);
    buttons->addWidget(Button_应用);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(选择夹1);
    layout->addLayout(buttons);

    const QString partners = QStringLiteral("供应商信息");
    // Each box is paired with the column that limits its length. The names do not always match:
    // Edit_组织机构代码证 is held in 代码证.
    const std::pair<QLineEdit*, const char*> columns[] = {
        {Edit_名称, "名称"},     {Edit_简称, "简称"},         {Edit_电话, "电话"},         {Edit_联系人, "联系人"},
        {Edit_手机, "手机"},     {Edit_开户银行, "开户银行"}, {Edit_传真, "传真"},         {Edit_银行帐号, "银行帐号"},
        {Edit_税号, "税号"},     {Edit_组织机构代码证, "代码证"}, {Edit_地址, "地址"},     {Edit_备注, "备注"}};
    for (const auto& [box, column] : columns)
        CapToColumn(box, partners, QString::fromUtf8(column));

    // Runs on every change of the name, including setText from code, and replaces whatever the
    // short name box holds.
    connect(Edit_名称, &QLineEdit::textChanged, this, [this](const QString& name) { Edit_简称->setText(TextInitials(name)); });
    connect(Button_保存并添加, &QPushButton::clicked, this, &PartnerEditWindow::SavePartnerAndAdd);
    connect(Button_确认, &QPushButton::clicked, this, &PartnerEditWindow::ConfirmPartner);
    connect(Button_应用, &QPushButton::clicked, this, &PartnerEditWindow::ApplyPartner);
    connect(Button_取消, &QPushButton::clicked, this, &QWidget::close);
}

void PartnerEditWindow::onCreated()
{
    // The groups have to be in the combo before LoadPartnerRecord looks for the partner's own
    // group there.
    FillComboFromTable(CB_分类, QString::fromUtf8(kGroupList), true);
    if (!gEditedPartnerCode.isEmpty()) {
        LoadPartnerRecord();
        setWindowTitle(QStringLiteral("供应商信息"));
    }
}

void PartnerEditWindow::onWillBeDestroyed()
{
    // The next editor therefore starts by adding, unless its opener sets a code first.
    gEditedPartnerCode.clear();
}

void PartnerEditWindow::LoadPartnerRecord()
{
    PartnerRecord p;
    // When the partner cannot be loaded, the boxes and m_loaded stay as they were.
    if (!LoadPartner(gConnection, gEditedPartnerCode, p))
        return;
    m_loaded = p;
    // The name has to be set before the short name: its textChanged handler writes the initials
    // into Edit_简称, and the next line then puts the stored short name back.
    Edit_名称->setText(p.名称);
    Edit_简称->setText(p.简称);
    Edit_电话->setText(p.电话);
    Edit_手机->setText(p.手机);
    Edit_传真->setText(p.传真);
    Edit_税号->setText(p.税号);
    Edit_联系人->setText(p.联系人);
    Edit_组织机构代码证->setText(p.代码证);
    Edit_银行帐号->setText(p.银行帐号);
    Edit_开户银行->setText(p.开户银行);
    Edit_地址->setText(p.地址);
    Edit_备注->setText(p.备注);
    // Deselected first, so that an entry selected while the combo was filled is not taken for the
    // partner's group.
    CB_分类->setCurrentIndex(-1);
    FindListItemByData(CB_分类, TextToInteger(p.上级));
}

PartnerRecord PartnerEditWindow::record() const
{
    PartnerRecord p;
    // Empty while a partner is being added; the number then comes back in result.code.
    p.编号 = gEditedPartnerCode;
    p.名称 = Edit_名称->text();
    p.简称 = Edit_简称->text();
    p.电话 = Edit_电话->text();
    p.手机 = Edit_手机->text();
    p.传真 = Edit_传真->text();
    p.税号 = Edit_税号->text();
    p.联系人 = Edit_联系人->text();
    p.代码证 = Edit_组织机构代码证->text();
    p.银行帐号 = Edit_银行帐号->text();
    p.开户银行 = Edit_开户银行->text();
    p.地址 = Edit_地址->text();
    p.备注 = Edit_备注->text();
    // A partner without a chosen group gets "-1"; otherwise the entry's data is used, so an entry
    // with data 12 gives "12".
    p.上级 = CB_分类->currentIndex() < 0 ? QStringLiteral("-1") : QString::number(CB_分类->currentData().toLongLong());
    return p;
}

bool PartnerEditWindow::save()
{
    return gEditedPartnerCode.isEmpty() ? add() : update();
}

bool PartnerEditWindow::add()
{
    // m_loaded is passed by address to receive the stored partner, which a later update() then
    // uses as its starting state.
    const WriteResult result = AddPartner(gConnection, record(), &m_loaded, ActingUser{gCurrentUser.用户.编号, {}});
    if (TellUnfinished(result, QStringLiteral("添加供应商信息失败！请重试。"), MessageBoxService::Warning, askForName))
        return false;
    MessageBoxService::show(QStringLiteral("添加供应商信息成功。"), MessageBoxService::Information);
    // From now on the editor holds the stored partner: a further save
    // modifies it instead of adding it once more.
    gEditedPartnerCode = result.code;
    setWindowTitle(QStringLiteral("供应商信息"));
    // Sent after the code and title have changed, because directly connected slots run before emit
    // returns and should find the editor in its new state.
    emit partnerSaved();
    return true;
}

bool PartnerEditWindow::update()
{
    // m_loaded stands for the state the partner is expected to have still; record() is what it
    // should become.
    const WriteResult result = UpdatePartner(gConnection, record(), m_loaded, ActingUser{gCurrentUser.用户.编号, {}});
    if (TellUnfinished(result, QStringLiteral("更新供应商信息失败！请重试。"), MessageBoxService::Warning, askForName))
        return false;
    emit partnerSaved();
    return true;
}

void PartnerEditWindow::SavePartnerAndAdd()
{
    // When the save did not go through, the entries stay for the user to correct.
    if (!save())
        return;
    for (QLineEdit* box : {Edit_简称, Edit_地址, Edit_传真, Edit_税号, Edit_备注, Edit_电话, Edit_手机, Edit_名称,
                           Edit_联系人, Edit_银行帐号})
        box->clear();
    // Without this the next save() would call update() and overwrite the partner just stored.
    gEditedPartnerCode.clear();
    setWindowTitle(QStringLiteral("添加供应商"));
}

void PartnerEditWindow::ConfirmPartner()
{
    // The window stays open when nothing was stored, so no entry is lost.
    if (save())
        close();
}

void PartnerEditWindow::ApplyPartner()
{
    // The result is not needed, since the window stays open either way and save() reports a
    // failure itself.
    save();
}

PartnerEditWindow* OpenPartnerEditWindow()
{
    // qobject_cast passes a null window through, so callers test the result before they connect to
    // it.
    return qobject_cast<PartnerEditWindow*>(
        WindowLoader::loadModeless(PartnerEditWindow::kWindowName, [] { return new PartnerEditWindow; }));
}
