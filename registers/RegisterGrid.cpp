#include "registers/RegisterGrid.h"

#include "platform/dataset/FieldValue.h"
#include "registers/RegisterServices.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>

namespace qolt::registers {

QString shownText(const FieldDef& def, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (def.kind) {
    case sql::FieldKind::Decimal:
        return fieldvalue::asDecimal(def, value).toBrazilian(def.scale > 0 ? def.scale : 2);
    case sql::FieldKind::Float:
        return fieldvalue::asDecimal(def, value).toBrazilian(2);
    default:
        return fieldvalue::asString(def, value);
    }
}

// ---- model -------------------------------------------------------------------

DataSetTableModel::DataSetTableModel(ClientDataSet& cds, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_cds(cds), m_columns(std::move(columns))
{
}

void DataSetTableModel::setEditable(bool on)
{
    m_editable = on;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataSetTableModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int DataSetTableModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_cds.isActive())
        return 0;
    return m_cds.recordCount();
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString DataSetTableModel::cellText(int row, int column) const
{
    // The current row is read in place, with its edit buffer; the others as
    // stored, so nothing moves (and no pending edit is posted) while drawing.
    const Field& f = m_cds.fieldByName(m_columns[column].field);
    const QVariant value = m_cds.recNo() == row + 1 ? f.value() : m_cds.rowValue(row + 1, f.index());
    return shownText(f.def(), value);
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        try {
            return cellText(index.row(), index.column());
        } catch (const std::exception&) {
            return {};
        }
    }
    if (role == Qt::ForegroundRole)
        return QColor(Qt::black);
    return {};
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns[section].title) : QVariant();
    return {};
}

Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable && !m_columns[index.column()].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

void DataSetTableModel::moveTo(int row)
{
    if (!m_cds.isActive() || row < 0 || row >= m_cds.recordCount() || m_cds.recNo() == row + 1)
        return;
    m_cds.setRecNo(row + 1);
}

bool DataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const bool ok = guarded([&] {
        moveTo(index.row());
        if (m_cds.state() == ClientDataSet::State::Browse)
            m_cds.edit();
        try {
            m_cds.fieldByName(m_columns[index.column()].field).setValue(value);
            if (m_onBeforePost)
                m_onBeforePost();
            m_cds.post();
        } catch (...) {
            m_cds.cancel();
            throw;
        }
    });
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    if (ok && m_onPosted)
        guarded(m_onPosted);
    return ok;
}

// ---- drawing -----------------------------------------------------------------

CellColours cellColours(GridScheme scheme, const CellState& cell, const QColor& window)
{
    const bool odd = cell.recNo % 2 != 0;
    CellColours c{window, QColor(Qt::black)};
    const bool highlighted = cell.selected || cell.focused;
    switch (scheme) {
    case GridScheme::A:
        c.background = odd ? QColor(215, 232, 227) : window;
        if (highlighted)
            c.background = QColor(255, 204, 102);
        break;
    case GridScheme::B:
        c.background = odd ? QColor(239, 239, 230) : QColor(247, 247, 239);
        if (highlighted)
            c.background = QColor(247, 222, 156);
        break;
    case GridScheme::C:
        c.background = odd ? QColor(234, 244, 234) : QColor(Qt::white);
        if (highlighted)
            c.background = QColor(247, 222, 156);
        break;
    case GridScheme::D:
        c.background = odd ? QColor(234, 244, 234) : window;
        if (cell.dataSetOpen && (cell.currentRow || cell.selected))
            c.background = QColor(247, 222, 156);
        if (cell.codeColumn)
            c.background = window;
        break;
    }
    return c;
}

RegisterGridDelegate::RegisterGridDelegate(GridScheme scheme, DataSetTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_scheme(scheme), m_model(model)
{
}

CellState RegisterGridDelegate::stateOf(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CellState s;
    s.recNo = index.row() + 1;
    s.selected = option.state & QStyle::State_Selected;
    s.focused = option.state & QStyle::State_HasFocus;
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    s.currentRow = view && view->currentIndex().isValid() && view->currentIndex().row() == index.row();
    s.dataSetOpen = m_model.dataSet().isActive();
    s.codeColumn = m_scheme == GridScheme::D && !m_courtCodeField.isEmpty()
                   && m_model.columnOf(m_courtCodeField) == index.column();
    return s;
}

void RegisterGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QColor window = option.palette.color(QPalette::Base);
    const CellColours c = cellColours(m_scheme, stateOf(option, index), window);
    painter->fillRect(option.rect, c.background);
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opt.backgroundBrush = Qt::NoBrush;
    opt.palette.setColor(QPalette::Text, c.text);
    opt.palette.setColor(QPalette::HighlightedText, c.text);
    QStyledItemDelegate::paint(painter, opt, index);
}

bool acceptsCodeCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || u == 8 || u == 13 || u == 3 || u == 22 || u == 24;
}

namespace {

// Drops the characters a code cell does not take.
class CodeKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (text.size() == 1 && text[0].isPrint() && !acceptsCodeCharacter(text[0]))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QWidget* RegisterGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor && index.column() < m_model.columns().size()) {
        const QString& field = m_model.columns()[index.column()].field;
        const QString mask = m_masks.value(field.toUpper());
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && !mask.isEmpty())
            line->setInputMask(mask);
        for (const QString& code : m_codeFields)
            if (code.compare(field, Qt::CaseInsensitive) == 0) {
                editor->installEventFilter(new CodeKeyFilter(editor));
                break;
            }
    }
    return editor;
}

void RegisterGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && !line->inputMask().isEmpty()) {
        // The literal characters after the last digit typed are dropped (a
        // shorter code than the mask holds), and a text without digits is empty.
        QString text = line->text();
        while (!text.isEmpty() && !text.back().isDigit())
            text.chop(1);
        model->setData(index, text, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---- view --------------------------------------------------------------------

RegisterGrid::RegisterGrid(ClientDataSet& cds, QList<GridColumn> columns, GridScheme scheme, QWidget* parent)
    : QTableView(parent)
{
    m_model = new DataSetTableModel(cds, std::move(columns), this);
    m_delegate = new RegisterGridDelegate(scheme, *m_model, this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalHeader()->setVisible(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setEditing(false);
    connect(m_model, &QAbstractItemModel::modelReset, this, &RegisterGrid::syncToDataSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, &RegisterGrid::fitColumns);
    fitColumns();
}

void RegisterGrid::fitColumns()
{
    if (m_columnsFitted)
        return;
    // Off-screen rows are read too: the dataset must not be mid-edit.
    const ClientDataSet& cds = m_model->dataSet();
    if (cds.isActive() && cds.state() != ClientDataSet::State::Browse)
        return;
    resizeColumnsToContents();
    const int widest = fontMetrics().averageCharWidth() * kMaxColumnChars;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (columnWidth(c) > widest)
            setColumnWidth(c, widest);
    // The last column fills what is left of the grid again.
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setStretchLastSection(true);
    m_columnsFitted = m_model->rowCount() > 0;
}

void RegisterGrid::setEditing(bool on)
{
    m_model->setEditable(on);
    if (on) {
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
    } else {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void RegisterGrid::syncToDataSet()
{
    ClientDataSet& cds = m_model->dataSet();
    if (!cds.isActive() || cds.recNo() < 1)
        return;
    const QModelIndex idx = m_model->index(cds.recNo() - 1, qMax(0, currentIndex().column()));
    if (idx.isValid() && idx != currentIndex())
        setCurrentIndex(idx);
}

void RegisterGrid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void RegisterGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit doubleClickedRow();
}

void RegisterGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid() && (!previous.isValid() || current.row() != previous.row()))
        guarded([&] { m_model->moveTo(current.row()); });
}

} // namespace qolt::registers
