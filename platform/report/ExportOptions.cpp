/*
 * Asks where an exported workbook goes and whether to open it afterwards, through a dialog or a
 * handler that stands in for it. ask() looks for the handler first and otherwise runs the dialog,
 * whose controls it reads back once the user has accepted. The dialog shows paths with native
 * separators and returns them with Qt's forward slashes.
 */
#include "platform/report/ExportOptions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBoxService.h"

namespace ExportOptions {

namespace {

Handler& currentHandler()
{
    static Handler handler;
    return handler;
}

} // namespace

std::optional<Choice> ask(const Choice& offered, QWidget* parent)
{
    // A handler's answer goes back as it is, without WorkbookPath() or the check for an empty
    // name.
    if (currentHandler())
        return currentHandler()(offered);
    ExportOptionsDialog dialog(offered, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

// Returns the handler in force before, so a test can put it back; setting an empty one brings the
// dialog back.
Handler setHandler(Handler handler)
{
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

// Maps "a.XLS" to "a.xlsx" and "a.csv" to "a.csv.xlsx". An empty name would become ".xlsx", so
// choice() tests for that first.
QString WorkbookPath(const QString& typed)
{
    if (typed.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return typed;
    if (typed.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return typed.chopped(4) + QStringLiteral(".xlsx");
    return typed + QStringLiteral(".xlsx");
}

} // namespace ExportOptions

ExportOptionsDialog::ExportOptionsDialog(const ExportOptions::Choice& offered, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导出选项"));
    m_path = new QLineEdit(QDir::toNativeSeparators(offered.path), this);
    m_path->setObjectName(QStringLiteral("Edit_文件名"));
    m_path->setMinimumWidth(360);
    auto* browseButton = new QPushButton(QStringLiteral("浏览..."), this);
    browseButton->setObjectName(QStringLiteral("Button_浏览"));
    m_open = new QCheckBox(QStringLiteral("导出后打开文件"), this);
    m_open->setObjectName(QStringLiteral("Check_导出后打开"));
    m_open->setChecked(offered.openWhenDone);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Excel文件:"), this), 0, 0);
    layout->addWidget(m_path, 0, 1);
    layout->addWidget(browseButton, 0, 2);
    layout->addWidget(m_open, 1, 1, 1, 2);
    layout->addWidget(buttons, 2, 0, 1, 3);

    connect(browseButton, &QPushButton::clicked, this, &ExportOptionsDialog::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExportOptionsDialog::reject);
}

ExportOptions::Choice ExportOptionsDialog::choice() const
{
    const QString typed = m_path->text().trimmed();
    return {typed.isEmpty() ? QString() : ExportOptions::WorkbookPath(QDir::fromNativeSeparators(typed)),
            m_open->isChecked()};
}

// Runs on OK through the connection made in the constructor; returning without the base call keeps
// the dialog open.
void ExportOptionsDialog::accept()
{
    // An empty name would write a file called ".xlsx" somewhere unexpected.
    if (choice().path.isEmpty()) {
        MessageBoxService::show(QStringLiteral("请输入导出文件名！"));
        m_path->setFocus();
        return;
    }
    QDialog::accept();
}

void ExportOptionsDialog::browse()
{
    const QString chosen =
        FileDialog::saveFile({}, QStringLiteral("Excel文件 (*.xlsx)"), QDir::fromNativeSeparators(m_path->text()));
    // An empty result leaves the typed name alone.
    if (!chosen.isEmpty())
        m_path->setText(QDir::toNativeSeparators(ExportOptions::WorkbookPath(chosen)));
}
