#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "platform/report/ReportTemplate.h"

class Connection;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsScene;
class QGraphicsView;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QToolBar;
class Report;
class ReportDesignerCanvas;

// Edits report templates: the page with its bands, the boxes on them (move
// and resize with the mouse, or type the numbers), the columns of the
// detail grid, texts and fonts, the parameters and the query. It brings its
// own commands to open and save templates; before it saves it raises
// saveReport(), where the host may switch the save off (setDefaultAction).
class ReportDesigner : public QWidget {
    Q_OBJECT
public:
    enum class Band { PageHeader, ReportHeader, Detail, ReportFooter, PageFooter };

    explicit ReportDesigner(QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // --- files -------------------------------------------------------------
    void newReport();
    // Shows why when the file cannot be read, and keeps the template open so far.
    bool openFile(const QString& path);
    // The save command: saveReport(), then, unless the host switched the
    // save off, the template goes to its file (a new one asks for a name).
    bool save();
    bool saveAs();
    QString fileName() const { return m_fileName; }
    // Chooses the file to open or to save to; empty when cancelled. Tests
    // and hosts replace the file dialog.
    using FileChooser = std::function<QString(bool forSave, const QString& current)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    bool isDirty() const { return m_dirty; }
    bool defaultAction() const { return m_defaultAction; }
    void setDefaultAction(bool on) { m_defaultAction = on; }
    // Takes what is typed in the property fields into the template.
    void post();
    // The template being edited, as a report (for saving or previewing it).
    Report* report() const { return m_report; }
    ReportTemplate& design();

    // The connection a preview runs the template's query on.
    void setConnection(Connection* connection);
    void preview();

    // --- editing (what the mouse, toolbar and property fields do) -----------
    ReportBox* addBox(Band band, ReportBox::Kind kind);
    int addColumn(const QString& field);
    bool selectBox(const QString& name);
    bool selectColumn(int column);
    void selectBand(Band band);
    void clearSelection();
    ReportBox* selectedBox();
    int selectedColumn() const { return m_selection.kind == Selection::Column ? m_selection.index : -1; }
    void moveSelected(double left, double top);     // centimetres
    void resizeSelected(double width, double height);
    void setSelectedText(const QString& text);
    void setSelectedFont(const ReportFont& font);
    void deleteSelected();
    void setQuery(const QString& sql, const QStringList& bind);

    QGraphicsView* canvas() const;
    static constexpr double PixelsPerCm = 40.0;

signals:
    void openReport();
    void saveReport();
    void dirtyChanged(bool dirty);

private:
    friend class ReportDesignerCanvas;
    friend class DesignerBoxItem;
    friend class DesignerColumnItem;

    struct Selection {
        enum Kind { None, Box, Column, BandArea } kind = None;
        Band band = Band::ReportHeader;
        int index = -1;
    };

    void buildUi();
    // Puts a template into the designer, unchanged so far.
    void loadDesign(const ReportTemplate& design, const QString& fileName);
    QWidget* buildPropertyPanel();
    QWidget* buildReportPanel();
    QWidget* buildParameterPanel();
    QWidget* buildQueryPanel();
    ReportBand& band(Band band);
    void rebuildScene();
    void loadPanels();
    void loadSelectionPanel();
    void applySelectionPanel();
    void applyReportPanel();
    void applyParameterPanel();
    void applyQueryPanel();
    void markDirty();
    void setClean();
    bool writeTo(const QString& path);
    QString chooseFile(bool forSave);
    void itemMoved(Band band, int index, double left, double top, double width, double height);
    void columnResized(int column, double width);
    Band targetBand() const;

    Report* m_report = nullptr;
    Connection* m_connection = nullptr;
    QString m_fileName;
    bool m_dirty = false;
    bool m_defaultAction = true;
    bool m_loading = false;
    Selection m_selection;
    FileChooser m_chooser;

    ReportDesignerCanvas* m_canvas = nullptr;
    QGraphicsScene* m_scene = nullptr;
    QToolBar* m_toolbar = nullptr;
    QComboBox* m_bandChoice = nullptr;

    // selection properties
    QLineEdit* m_name = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_text = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_function = nullptr;
    QLineEdit* m_format = nullptr;
    QDoubleSpinBox* m_left = nullptr;
    QDoubleSpinBox* m_top = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QCheckBox* m_center = nullptr;
    QComboBox* m_hAlign = nullptr;
    QComboBox* m_vAlign = nullptr;
    QFontComboBox* m_fontFamily = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_border = nullptr;
    QCheckBox* m_canGrow = nullptr;
    QCheckBox* m_repeat = nullptr;
    QWidget* m_selectionPanel = nullptr;

    // report properties
    QLineEdit* m_title = nullptr;
    QDoubleSpinBox* m_paperWidth = nullptr;
    QDoubleSpinBox* m_paperHeight = nullptr;
    QCheckBox* m_landscape = nullptr;
    QDoubleSpinBox* m_margins[4] = {};
    QFontComboBox* m_reportFont = nullptr;
    QDoubleSpinBox* m_reportFontSize = nullptr;
    QTableWidget* m_parameters = nullptr;
    QPlainTextEdit* m_sql = nullptr;
    QLineEdit* m_bind = nullptr;
    QLineEdit* m_fields = nullptr;
};
