#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/grid/FlexGridFrame.h"
#include "platform/text/Decimal4.h"

Qt::Alignment FlexAlignment(int flexAlignment, bool numeric);

// Private parts of FlexGrid: its storage, the table model over it and the view.

struct FlexCellStyle {
    qint64 foreColor = -1;  // Windows colour value, -1 none
    qint64 backColor = -1;
    int alignment = -1;
    int bold = -1;  // -1 unset, 0, 1
    int checked = 0;  // check box of a cell outside a boolean column
};

struct FlexRow {
    QList<QString> cells;
    QVariant data;
    bool hidden = false;  // hidden by the caller
    bool folded = false;  // hidden under a collapsed group row
    int heightTwips = -1;
    int groupLevel = -1;  // >= 0 for the group rows of Subtotal
    bool collapsed = false;
    std::unique_ptr<std::vector<FlexCellStyle>> styles;  // per column, only when set
    // The exact values of the number cells whose text shows them rounded
    // (more than 13 significant digits), by column; a row holds few or none.
    std::vector<std::pair<int, Decimal4>> exact;

    FlexCellStyle* style(int col, int cols);
    const FlexCellStyle* style(int col) const;
    const Decimal4* exactValue(int col) const;
    void setExact(int col, const Decimal4& value);
    void dropExact(int col);
};

struct FlexColumn {
    QString key;
    QString format;
    bool hidden = false;
    int widthTwips = -1;  // -1: the view's default
    int dataType = 0;
    int alignment = 9;
    int sort = 0;
    int maxLength = 0;  // characters an edit may type; 0: any
};

class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `grid` owns the model and lends it its font; `frame` is the grid's own.
    FlexGridModel(QWidget* grid, const FlexGridFrame& frame);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Structural changes go through these so the view follows.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void beginInsert(int first, int last) { beginInsertRows({}, first, last); }
    void endInsert() { endInsertRows(); }
    void beginRemove(int first, int last) { beginRemoveRows({}, first, last); }
    void endRemove() { endRemoveRows(); }
    void cellsChanged(int gridRow1, int col1, int gridRow2, int col2);
    void captionsChanged() { emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1)); }

    bool isBooleanColumn(int col) const;

    const FlexGridFrame& frame() const { return m_frame; }

    std::vector<FlexRow> rows;
    std::vector<FlexColumn> columns;
    // The grid's answers around an edit, in grid rows: whether it may
    // begin, and that it has ended.
    std::function<bool(int row, int col)> mayEdit;
    std::function<void(int row, int col)> edited;

private:
    QString displayText(const FlexRow& row, int col) const;

    QWidget* m_grid;
    const FlexGridFrame& m_frame;
};

class FlexGridView : public QTableView {
    Q_OBJECT
public:
    FlexGridView(QWidget* parent, FlexGridModel* model);

    bool editing() const { return state() == EditingState; }
    void finishEditing();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    FlexGridModel* m_model;
};
