/*
 * Walks the user through an update as a four-page wizard, while the functions of OnlineUpdate do
 * the fetching, verifying and replacing. The constructor builds the pages, onCreated fills in the
 * product name, and the buttons then lead from check to download to finish. The check leaves its
 * result in m_files, whose order is also the row order of the list on screen and of the worker's
 * reports. One cancel flag serves both the check and the worker. Finished downloads wait in
 * gPendingReplacements until FinishUpdate hands them to the script or closing the window discards
 * them.
 */
#include "shell/OnlineUpdateWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/ProgramEnd.h"
#include "core/WindowRegistry.h"
#include "platform/ui/WindowLoader.h"

namespace {

const QString kTitle = QStringLiteral("在线升级程序");
const QString kProductToken = QStringLiteral("{$软件名称}");
const QString kWelcome = QStringLiteral(
    "此更新程序将安装或更新 {$软件名称} 组件到您的计算机。\r\n\r\n如果您想退出此更新程序，请点击“取消”\r\n"
    "点击“下一步”开始更新！\r\n\r\n注意：在更新之前一定要关闭所有相关 {$软件名称} 程序！否则更新将会失败。");
const QString kUpToDate = QStringLiteral(
    "    当前系统中的“{$软件名称}”产品已经是最新的，感谢您对我们的支持！\r\n\r\n点击“完成”退出本更新程序。");
const QString kNoList = QStringLiteral(
    "    无法获取更新信息,请确认你的电脑是否已联接网络,或联系销售人员！\r\n\r\n点击“完成”退出本更新程序。");
// A list that came but cannot be trusted is not a network fault: say what it is.
const QString kNoKey = QStringLiteral(
    "    未配置升级公钥，无法验证升级列表，没有更新任何文件。请联系系统管理员或销售人员。\r\n\r\n"
    "点击“完成”退出本更新程序。");
const QString kUnsigned = QStringLiteral(
    "    升级列表没有签名，无法确认它来自本系统的发布者，没有更新任何文件。请联系销售人员。\r\n\r\n"
    "点击“完成”退出本更新程序。");
const QString kBadSignature = QStringLiteral(
    "    升级列表签名无效，无法确认它来自本系统的发布者，没有更新任何文件。请联系销售人员。\r\n\r\n"
    "点击“完成”退出本更新程序。");
// Says the downloads are already deleted, so FinishUpdate must discard them before it shows this
// text.
const QString kNotReplaced = QStringLiteral(
    "    更新失败：无法在临时文件夹中写入或启动替换程序，已下载的文件已删除，程序文件没有改变。\r\n\r\n"
    "请检查临时文件夹后重新升级。点击“完成”关闭本更新程序。");
// How long closing waits for a cancelled download to stop.
constexpr int kStopWaitMs = 10000;

// Page numbers for setCurrentIndex; they must follow the order in which the constructor calls
// page().
enum Page { Welcome, Checking, FileList, Finish };
// Must match the header labels and the order of the strings each row is built from.
enum Column { NameColumn, FolderColumn, StateColumn };

// The new widget has no parent until addTab hands it to the tab widget, which then owns it.
QWidget* page(QTabWidget* tabs, const QString& name)
{
    auto* widget = new QWidget;
    tabs->addTab(widget, name);
    return widget;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Update")));
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace

OnlineUpdateWindow::OnlineUpdateWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(kTitle);
    resize(536, 409);

    标签1 = new QLabel(QStringLiteral("欢迎使用 {$软件名称} 更新"), this);
    标签1->setStyleSheet(QStringLiteral("font-weight:bold; font-size:14px;"));
    图片框3 = new QProgressBar(this);
    // A range of 0 to 0 makes Qt show a moving busy sign instead of a percentage.
    图片框3->setRange(0, 0);
    图片框3->setFixedSize(49, 12);
    图片框3->hide();
    auto* header = new QHBoxLayout;
    header->addWidget(标签1, 1);
    header->addWidget(图片框3);

    pages = new QTabWidget(this);
    // With the tab bar hidden the pages act as wizard steps, switched by the code as the update
    // moves on.
    pages->tabBar()->hide();

    QWidget* welcome = page(pages, QStringLiteral("欢迎"));
    Label_欢迎 = new QLabel(welcome);
    Label_欢迎->setWordWrap(true);
    Button_下一步 = new QPushButton(QStringLiteral("下一步(&N)"), welcome);
    Button_取消 = new QPushButton(QStringLiteral("取消(&C)"), welcome);
    auto* welcomeLayout = new QVBoxLayout(welcome);
    welcomeLayout->addWidget(Label_欢迎, 1);
    welcomeLayout->addLayout(buttonRow({Button_下一步, Button_取消}));

    QWidget* checking = page(pages, QStringLiteral("检查"));
    标签6 = new QLabel(QStringLiteral("正在连接到网络......"), checking);
    进度条2 = new QProgressBar(checking);
    进度条1 = new QProgressBar(checking);
    Button_退出 = new QPushButton(QStringLiteral("退出(&E)"), checking);
    auto* checkingLayout = new QVBoxLayout(checking);
    checkingLayout->addWidget(标签6);
    checkingLayout->addWidget(进度条2);
    checkingLayout->addWidget(进度条1);
    checkingLayout->addStretch();
    checkingLayout->addLayout(buttonRow({Button_退出}));

    QWidget* list = page(pages, QStringLiteral("文件"));
    超级列表框1 = new QTreeWidget(list);
    超级列表框1->setHeaderLabels({QStringLiteral("待下载文件"), QStringLiteral("存放目录"), QStringLiteral("状态")});
    超级列表框1->setRootIsDecorated(false);
    下载进度 = new QProgressBar(list);
    Button_更新 = new QPushButton(QStringLiteral("更新(&U)"), list);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addWidget(超级列表框1, 1);
    listLayout->addWidget(下载进度);
    listLayout->addLayout(buttonRow({Button_更新}));

    QWidget* finish = page(pages, QStringLiteral("完成"));
    标签5 = new QLabel(finish);
    标签5->setWordWrap(true);
    选择框_运行 = new QCheckBox(QStringLiteral("完成后立即运行最新版本的程序以确认是否升级成功"), finish);
    Button_完成 = new QPushButton(QStringLiteral("完成(&O)"), finish);
    auto* finishLayout = new QVBoxLayout(finish);
    finishLayout->addWidget(标签5, 1);
    finishLayout->addWidget(选择框_运行);
    finishLayout->addLayout(buttonRow({Button_完成}));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(pages, 1);

    connect(Button_下一步, &QPushButton::clicked, this, &OnlineUpdateWindow::CheckForUpdates);
    connect(Button_取消, &QPushButton::clicked, this, &QWidget::close);
    connect(Button_更新, &QPushButton::clicked, this, &OnlineUpdateWindow::StartDownloadUpdates);
    connect(Button_完成, &QPushButton::clicked, this, &OnlineUpdateWindow::FinishUpdate);
}

OnlineUpdateWindow::~OnlineUpdateWindow()
{
    stopWorker();
}

// Works on a copy because QString::replace changes its own string. The name comes from
// gUpdateSettings, so the settings must be prepared before the window is created.
QString OnlineUpdateWindow::withProductName(const QString& text) const
{
    QString replaced = text;
    return replaced.replace(kProductToken, gUpdateSettings.productName);
}

void OnlineUpdateWindow::onCreated()
{
    Label_欢迎->setText(withProductName(kWelcome));
    标签1->setText(withProductName(标签1->text()));
    pages->setCurrentIndex(Welcome);
}

void OnlineUpdateWindow::showFinishPage(const QString& text, const QString& title)
{
    标签5->setText(text);
    pages->setCurrentIndex(Finish);
    标签1->setText(title);
    图片框3->hide();
}

void OnlineUpdateWindow::CheckForUpdates()
{
    标签1->setText(QStringLiteral("连接更新服务器"));
    pages->setCurrentIndex(Checking);
    图片框3->show();
    // Lets the checking page appear before the check occupies the window thread.
    QCoreApplication::processEvents();

    UpdateCheckProgress progress;
    progress.listReceived = [this](int percent) { 进度条2->setValue(percent); };
    progress.filesChecked = [this](int checked, int total) {
        // The call with 0 checked comes once, when the list is in, and sets up the bar. For three
        // files the range becomes 0 to 3. An empty list gets 0 to 1, since 0 to 0 would turn the
        // bar into a busy sign.
        if (checked == 0) {
            标签1->setText(QStringLiteral("检查更新"));
            标签6->setText(QStringLiteral("检索中,请稍候......"));
            进度条1->setRange(0, qMax(total, 1));
        }
        进度条1->setValue(checked);
    };
    // Window events run inside the check: closing now only asks it to stop.
    m_checking = true;
    // The leading :: picks the free function; without it the name would mean this method.
    const UpdateCheckResult result = ::CheckForUpdates(gUpdateSettings, UpdatePublicKeySetting(), progress, m_cancel.get());
    m_checking = false;
    // mayClose refused the earlier close and cancelled the check, so the close is repeated now
    // that m_checking is false. Returning at once also keeps the cancelled check's NoList from
    // being shown as a network failure.
    if (m_closeAfterCheck) {
        close();
        return;
    }

    m_files = result.files;
    超级列表框1->clear();
    // The tree owns the items. Row i stands for m_files[i], which is how a worker's row number
    // finds its item later, so the list must not be sorted or filtered on its own.
    for (const UpdateFile& file : m_files)
        new QTreeWidgetItem(超级列表框1, {file.entry.name, file.entry.url, QString()});
    switch (result.outcome) {
    case UpdateCheckOutcome::NoList:
        showFinishPage(kNoList, QStringLiteral("获取更新信息失败.."));
        break;
    case UpdateCheckOutcome::NoKey:
        showFinishPage(kNoKey, QStringLiteral("未配置升级公钥"));
        break;
    case UpdateCheckOutcome::Unsigned:
        showFinishPage(kUnsigned, QStringLiteral("升级列表没有签名"));
        break;
    case UpdateCheckOutcome::BadSignature:
        showFinishPage(kBadSignature, QStringLiteral("升级列表签名无效"));
        break;
    case UpdateCheckOutcome::UpToDate:
        showFinishPage(withProductName(kUpToDate), QStringLiteral("更新完毕"));
        break;
    case UpdateCheckOutcome::FilesToUpdate:
        标签1->setText(QStringLiteral("可更新文件列表"));
        pages->setCurrentIndex(FileList);
        图片框3->hide();
        break;
    }
}

void OnlineUpdateWindow::showDownloadProgress(qint64 total, qint64 received, qint64 elapsedMs, qint64 receivedByCall)
{
    // Bytes per millisecond turned into KB per second: 512000 bytes in 2000 ms give 512000 * 1000
    // / 1024 / 2000 = 250.00. The title is rebuilt from kTitle each time, so old speeds don't pile
    // up.
    const double speed = static_cast<double>(receivedByCall) * 1000.0 / 1024.0 / static_cast<double>(elapsedMs);
    setWindowTitle(kTitle + QStringLiteral(" 下载速度:") + QString::number(speed, 'f', 2) + QStringLiteral("KB/s"));
    // Without a length from the server the bar cannot tell how far it is.
    下载进度->setValue(total > 0 ? static_cast<int>(received * 100 / total) : 0);
}

void OnlineUpdateWindow::StartDownloadUpdates()
{
    // m_worker stays set after the downloads end, so a window starts them at most once.
    if (m_worker)
        return;
    Button_更新->setEnabled(false);
    图片框3->show();
    标签1->setText(QStringLiteral("正在更新文件,请不要退出......"));

    // The worker gets copies of the settings and files, and a share of the cancel flag, so it
    // needs nothing of the window's own data while it runs.
    const UpdateSettings settings = gUpdateSettings;
    const std::vector<UpdateFile> files = m_files;
    const std::shared_ptr<std::atomic_bool> cancel = m_cancel;
    // Once cancelled the worker reports nothing more: the window may be gone.
    auto rowDone = [this, cancel](int row, bool ok, const QString& failure) {
        if (*cancel)
            return;
        // Runs on the worker thread, where widgets must not be touched; invokeMethod queues the
        // update to the window's thread. Qt drops calls still queued for a window that has been
        // destroyed.
        QMetaObject::invokeMethod(this, [this, row, ok, failure] {
            if (QTreeWidgetItem* item = 超级列表框1->topLevelItem(row)) {
                item->setText(StateColumn, ok ? QStringLiteral("成功") : QStringLiteral("失败：") + failure);
                item->setToolTip(StateColumn, failure);
            }
        });
    };
    auto progress = [this, cancel](qint64 total, qint64 received, qint64 elapsed, qint64 byCall) {
        if (*cancel)
            return;
        QMetaObject::invokeMethod(this, [=, this] { showDownloadProgress(total, received, elapsed, byCall); });
    };
    m_worker = QThread::create([=] { DownloadUpdates(settings, files, rowDone, progress, cancel.get()); });
    // The signal is queued to the window thread behind the row reports already posted, so the last
    // row shows its state before the page changes.
    connect(m_worker, &QThread::finished, this, [this] {
        if (*m_cancel)
            return;
        showFinishPage(withProductName(kUpToDate), QStringLiteral("更新完毕"));
    });
    m_worker->start();
}

// Tests isRunning as well, because the thread object is kept after its work is done.
bool OnlineUpdateWindow::downloading() const
{
    return m_worker && m_worker->isRunning();
}

void OnlineUpdateWindow::FinishUpdate()
{
    if (m_replaceFailed) {
        close();
        return;
    }
    // The script waits for this process to end before it moves the files. An unticked box passes
    // an empty path, so nothing is started afterwards. With nothing pending, as after a failed
    // check, the call succeeds and the program still ends below.
    if (!ReplaceUpdatedFiles(QCoreApplication::applicationPid(),
                             选择框_运行->isChecked() ? QCoreApplication::applicationFilePath() : QString())) {
        // Nothing will put the downloads in place: ending now would pass for an update.
        m_replaceFailed = true;
        DiscardPendingReplacements();
        showFinishPage(kNotReplaced, QStringLiteral("更新失败"));
        return;
    }
    // Set before the program ends, so that destroying the window on the way out doesn't discard
    // the files the script is about to move.
    m_finished = true;
    EndProgram(0);
}

// Called from onWillBeDestroyed and again from the destructor; the second call finds m_worker null
// and does nothing.
void OnlineUpdateWindow::stopWorker()
{
    if (!m_worker)
        return;
    *m_cancel = true;
    // Blocks the window thread for at most kStopWaitMs.
    m_worker->wait(kStopWaitMs);
    if (m_worker->isRunning()) {
        // It ends by itself once its download gives up; then it deletes itself.
        qWarning("在线升级: 下载未能及时停止");
        m_worker->setParent(nullptr);
        // Deleting a QThread that still runs would abort the program, so the deletion is tied to
        // its finished signal.
        connect(m_worker, &QThread::finished, m_worker, &QObject::deleteLater);
    } else {
        delete m_worker;
    }
    m_worker = nullptr;
}

// The check runs on the window thread inside CheckForUpdates, so destroying the window now would
// pull it from under that call. A running download doesn't hold the window open, since stopWorker
// deals with it.
bool OnlineUpdateWindow::mayClose()
{
    if (m_checking) {
        *m_cancel = true;
        m_closeAfterCheck = true;
        return false;
    }
    return true;
}

void OnlineUpdateWindow::onWillBeDestroyed()
{
    // Comes before the discard because a working thread could still append to
    // gPendingReplacements.
    stopWorker();
    // Closed without "完成(&O)": the update is given up, its downloads with it.
    if (!m_finished)
        DiscardPendingReplacements();
}

void OpenUpdateWindow(const QString& productName, const QString& localFolder, const QString& primaryBase,
                      const QString& fallbackBase)
{
    // Must precede the window, whose onCreated puts the product name into its texts.
    PrepareUpdateSettings(productName, localFolder, primaryBase, fallbackBase);
    WindowLoader::loadModal(new OnlineUpdateWindow);
}

void StartOnlineUpdate()
{
    // The empty local folder stands for the program's own folder.
    OpenUpdateWindow(QStringLiteral("Varodel仓库管理系统"), QString(), UpdatePrimaryBaseSetting(),
                     UpdateFallbackBaseSetting());
}

void RegisterOnlineUpdateWindow()
{
    RegisterWindow(kStartOnlineUpdate, StartOnlineUpdate);
}
