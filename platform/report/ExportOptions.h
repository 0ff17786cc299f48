#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;

// What the user settles before a report is exported to a workbook: where
// the file goes and whether it opens when done. The program offers the
// workbook named after the report in the program folder; the user may keep
// it, type another name or browse for one.
namespace ExportOptions {

struct Choice {
    QString path;
    bool openWhenDone = true;
};

// Shows the options dialog with `offered` filled in: the choice, or nothing
// when the user cancelled. Tests replace the dialog with a handler.
std::optional<Choice> ask(const Choice& offered, QWidget* parent = nullptr);
using Handler = std::function<std::optional<Choice>(const Choice& offered)>;
Handler setHandler(Handler handler);

// A workbook name as the user gave it, ending with ".xlsx": the old ".xls"
// name stands for the workbook we write, any other name gets the ending.
QString WorkbookPath(const QString& typed);

} // namespace ExportOptions

class ExportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportOptionsDialog(const ExportOptions::Choice& offered, QWidget* parent = nullptr);

    // The choice as the controls stand; an empty path when none was typed.
    ExportOptions::Choice choice() const;

    QLineEdit* pathEdit() const { return m_path; }
    QCheckBox* openBox() const { return m_open; }

    void accept() override;

private:
    void browse();

    QLineEdit* m_path;
    QCheckBox* m_open;
};
