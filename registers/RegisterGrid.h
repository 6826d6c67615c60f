#pragma once
// The list grid of the registers: a table model over a client dataset (columns
// found by field name), the drawing schemes of the rows and the keyboard rules
// of the code cells.
#include "platform/dataset/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

namespace qolt::registers {

// A field's value as the registers show it: amounts (decimal and
// floating-point fields) in the Brazilian form with their decimals
// ("45.000,00"), dates dd/mm/yyyy, the rest as the field reads it.
QString shownText(const FieldDef& def, const QVariant& value);

// One column of a grid: the dataset field shown (by name) and its title.
struct GridColumn {
    QString field;
    QString title;
    bool readOnly = false;
};

// Rows of the dataset as a table. Each row is read where it is stored, without
// moving the dataset, so every row shows its data while one is being edited
// (the row being edited shows its edit buffer). Editing a cell moves the dataset to the row,
// edits, sets the value and posts; onPosted then runs (the immediate saving of
// the always-editable grids). Errors of a cell edit go to the application-wide
// handler and leave the dataset as it was.
class DataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSetTableModel(ClientDataSet& cds, QList<GridColumn> columns, QObject* parent = nullptr);

    // The grid edits cells only when editing is on (edit state of the form).
    void setEditable(bool on);
    bool editable() const { return m_editable; }
    // Runs after each post made through the grid.
    void setOnPosted(std::function<void()> handler) { m_onPosted = std::move(handler); }
    // Runs after a cell's value is set and before its row is posted (a
    // register's checks of the row; raising cancels the edit).
    void setOnBeforePost(std::function<void()> handler) { m_onBeforePost = std::move(handler); }
    // The dataset was reloaded or moved under the model.
    void refresh();

    const QList<GridColumn>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;  // -1 when not shown
    ClientDataSet& dataSet() { return m_cds; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Moves the dataset to the model's row (posting a pending edit).
    void moveTo(int row);

private:
    QString cellText(int row, int column) const;

    ClientDataSet& m_cds;
    QList<GridColumn> m_columns;
    bool m_editable = false;
    std::function<void()> m_onPosted;
    std::function<void()> m_onBeforePost;
};

// Row colouring of the grids.
enum class GridScheme { A, B, C, D };

// What the drawing of one cell depends on.
struct CellState {
    int recNo = 1;               // the dataset's row number (1-based)
    bool selected = false;
    bool focused = false;
    bool currentRow = false;     // the cell lies on the grid's current row
    bool dataSetOpen = true;
    bool codeColumn = false;     // the court-code column of a scheme D grid
};

struct CellColours {
    QColor background;
    QColor text;
};

// Background and text colour of a cell; `window` is the platform's window colour.
CellColours cellColours(GridScheme scheme, const CellState& cell, const QColor& window);

// Draws the cells by the scheme and filters the keys of the code cells.
class RegisterGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RegisterGridDelegate(GridScheme scheme, DataSetTableModel& model, QObject* parent = nullptr);
    // Fields whose cells take only digits (and the editing keys).
    void setCodeFields(const QStringList& fields) { m_codeFields = fields; }
    // The court-code column of a scheme D grid (drawn on the window colour).
    void setCourtCodeField(const QString& field) { m_courtCodeField = field; }
    // The edit mask of a field's cell editor (Qt input-mask syntax; the
    // literal characters are kept in the value, up to the last digit typed).
    // A value without any digit is stored empty.
    void setEditMask(const QString& field, const QString& mask) { m_masks.insert(field.toUpper(), mask); }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    CellState stateOf(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    GridScheme m_scheme;
    DataSetTableModel& m_model;
    QStringList m_codeFields;
    QString m_courtCodeField;
    QHash<QString, QString> m_masks;
};

// Keys a code cell accepts: the digits, Backspace, Enter and the control
// characters of copy, paste and cut (codes 3, 22, 24).
bool acceptsCodeCharacter(QChar c);

// The grid of a register: the model, the delegate and the two option sets of
// the button-driven registers (whole rows in browse state, cells in edit state).
class RegisterGrid : public QTableView {
    Q_OBJECT
public:
    RegisterGrid(ClientDataSet& cds, QList<GridColumn> columns, GridScheme scheme, QWidget* parent = nullptr);

    DataSetTableModel& model() { return *m_model; }
    RegisterGridDelegate& delegate() { return *m_delegate; }

    // Browse options (row select, no editing) or edit options (cell editing).
    void setEditing(bool on);
    // Puts the grid's current row where the dataset is.
    void syncToDataSet();
    // A cell still being typed in gives its text to the list now (as leaving
    // the cell would).
    void commitOpenEditor();
    // Widens each column to its title and its texts (a column of long texts up
    // to kMaxColumnChars characters); done on each load until the first one with
    // rows, so the columns stay put while the user works.
    void fitColumns();
    static constexpr int kMaxColumnChars = 60;

signals:
    void doubleClickedRow();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    DataSetTableModel* m_model;
    RegisterGridDelegate* m_delegate;
    bool m_columnsFitted = false;
};

} // namespace qolt::registers
