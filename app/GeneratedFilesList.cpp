#include "app/GeneratedFilesList.h"

#include <QDir>
#include <QFileInfo>

#include "platform/dialogs/DialogService.h"
#include "platform/files/LocalPath.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeView>
#include <QVBoxLayout>

namespace qolt {

namespace {

QPixmap drawStateIcon(GeneratedFileState state)
{
    const int s = 16;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet of paper with a folded corner, and a badge telling the state.
    QPainterPath sheet;
    sheet.moveTo(2.5, 0.5);
    sheet.lineTo(10.5, 0.5);
    sheet.lineTo(13.5, 3.5);
    sheet.lineTo(13.5, 15.5);
    sheet.lineTo(2.5, 15.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setPen(QPen(QColor(170, 170, 170), 1));
    for (int y = 5; y <= 8; y += 3)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));

    const QRectF badge(7, 7, 9, 9);
    QColor fill;
    switch (state) {
    case GeneratedFileState::CriadoComErros: fill = QColor(200, 30, 30); break;
    case GeneratedFileState::GeradoComSucesso: fill = QColor(30, 150, 40); break;
    case GeneratedFileState::ProblemasAoRecuperar: fill = QColor(230, 160, 0); break;
    case GeneratedFileState::SendoPreenchido: fill = QColor(40, 90, 200); break;
    }
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawEllipse(badge);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = badge.center();
    switch (state) {
    case GeneratedFileState::CriadoComErros: // cross
        p.drawLine(c + QPointF(-2, -2), c + QPointF(2, 2));
        p.drawLine(c + QPointF(-2, 2), c + QPointF(2, -2));
        break;
    case GeneratedFileState::GeradoComSucesso: { // tick
        QPainterPath tick;
        tick.moveTo(c + QPointF(-2.5, 0));
        tick.lineTo(c + QPointF(-0.5, 2));
        tick.lineTo(c + QPointF(2.5, -2));
        p.drawPath(tick);
        break;
    }
    case GeneratedFileState::ProblemasAoRecuperar: // exclamation mark
        p.drawLine(c + QPointF(0, -2.5), c + QPointF(0, 0.5));
        p.drawPoint(c + QPointF(0, 2.5));
        break;
    case GeneratedFileState::SendoPreenchido: // pencil stroke
        p.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
        break;
    }
    return pm;
}

} // namespace

QIcon generatedFileStateIcon(GeneratedFileState state)
{
    return QIcon(drawStateIcon(state));
}

QString logFileNameFor(const QString& fileName)
{
    QString base = fileName;
    if (base.endsWith(QStringLiteral(".TXT"), Qt::CaseInsensitive))
        base.chop(4);
    return QStringLiteral("log_erro_") + base + QStringLiteral(".dat");
}

// ---- model ---------------------------------------------------------------

GeneratedFilesModel::GeneratedFilesModel(QObject* parent) : QAbstractTableModel(parent) {}

int GeneratedFilesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GeneratedFilesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant GeneratedFilesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Row& r = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return r.name;
        case 1: return r.lines;
        case 2: return r.date;
        case 3: return r.size;
        }
    } else if (role == Qt::DecorationRole && index.column() == 0) {
        return generatedFileStateIcon(r.state);
    } else if (role == Qt::ToolTipRole && index.column() == 0) {
        return generatedFileStateText(r.state);
    } else if (role == Qt::UserRole) {
        return int(r.state);
    }
    return QVariant();
}

QVariant GeneratedFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return QStringLiteral("Arquivo Gerado");
    case 1: return QStringLiteral("Linhas");
    case 2: return QStringLiteral("Data");
    case 3: return QStringLiteral("Tamanho");
    }
    return QVariant();
}

int GeneratedFilesModel::fileStarted(const QString& fileName, const QString& folder)
{
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    Row r;
    r.name = fileName;
    r.folder = folder;
    m_rows.append(r);
    endInsertRows();
    emit fileAdded(at);
    return at;
}

void GeneratedFilesModel::fileFinished(int row, const GeneratedFileResult& result)
{
    if (row < 0 || row >= m_rows.size())
        return;
    Row& r = m_rows[row];
    r.lines = QString::number(result.lines);
    r.date = result.date;
    r.size = result.size;
    r.state = result.state;
    emit dataChanged(index(row, 0), index(row, 3));
    // A file abandoned by an error or a stop was not written: it does not
    // count as a closed file.
    if (result.state != GeneratedFileState::ProblemasAoRecuperar)
        emit fileClosed(row);
}

void GeneratedFilesModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// ---- legend --------------------------------------------------------------

GeneratedFilesLegend::GeneratedFilesLegend(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    const GeneratedFileState order[] = {GeneratedFileState::GeradoComSucesso, GeneratedFileState::CriadoComErros,
                                        GeneratedFileState::SendoPreenchido,
                                        GeneratedFileState::ProblemasAoRecuperar};
    for (GeneratedFileState s : order) {
        auto* icon = new QLabel(this);
        icon->setPixmap(generatedFileStateIcon(s).pixmap(16, 16));
        auto* text = new QLabel(generatedFileStateText(s), this);
        lay->addWidget(icon);
        lay->addWidget(text);
        lay->addSpacing(12);
    }
    lay->addStretch(1);
}

// ---- list ----------------------------------------------------------------

GeneratedFilesList::GeneratedFilesList(QWidget* parent)
    : QWidget(parent), m_model(new GeneratedFilesModel(this)), m_view(new QTreeView(this)),
      m_legend(new GeneratedFilesLegend(this))
{
    m_view->setObjectName(QStringLiteral("lstArqs"));
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->header()->setStretchLastSection(false);
    m_view->setColumnWidth(0, 398);
    m_view->setColumnWidth(1, 60);
    m_view->setColumnWidth(2, 80);
    m_view->setColumnWidth(3, 90);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view, 1);
    lay->addWidget(m_legend);

    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex&) { lstArqsDblClick(); });
    connect(m_model, &GeneratedFilesModel::fileClosed, this, &GeneratedFilesList::fileClosed);
}

int GeneratedFilesList::fileStarted(const QString& fileName, const QString& folder)
{
    const int row = m_model->fileStarted(fileName, folder);
    m_view->scrollTo(m_model->index(row, 0));
    QApplication::processEvents(); // let the list repaint before the file is filled
    m_view->setFocus();
    return row;
}

void GeneratedFilesList::fileFinished(int row, const GeneratedFileResult& result)
{
    m_model->fileFinished(row, result);
}

void GeneratedFilesList::clear()
{
    m_model->clear();
}

void GeneratedFilesList::openLogOf(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const auto& r = m_model->row(row);
    const QString logText = r.folder + logFileNameFor(r.name);
    const bool logExists = LocalPath::fileExists(logText);
    if (r.state == GeneratedFileState::GeradoComSucesso
        && (!logExists || QFileInfo(LocalPath::resolve(logText)).size() == 0)) {
        // Nothing logged: there is nothing to open, and nothing wrong.
        DialogService::instance().inform(
            QStringLiteral("Informação"),
            QStringLiteral("O arquivo %1 foi gerado sem problemas: o seu log não tem nenhuma ocorrência.").arg(r.name),
            DialogIcon::Information);
    } else if (logExists) {
        // The window goes on while the desktop's launcher runs. A double click
        // on the same log meanwhile starts no second launcher: the first one's
        // answer is awaited.
        const QString log = LocalPath::resolve(logText);
        if (m_opening.contains(log))
            return;
        m_opening.insert(log);
        DialogService::instance().startOpeningDocument(log, this, [this, log](bool opened) {
            m_opening.remove(log);
            // A desktop without a program for the log's type opens nothing:
            // say where the log is, so the user can open it another way.
            if (!opened)
                DialogService::instance().tellNotOpened(QStringLiteral("o arquivo de log"), log);
        });
    } else
        DialogService::instance().inform(QStringLiteral("Erro"), QStringLiteral("Arquivo de Log não Encontrado!"),
                                         DialogIcon::Warning);
}

void GeneratedFilesList::lstArqsDblClick()
{
    if (m_model->rowCount() == 0)
        return;
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    if (!current.isValid() || !m_view->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return;
    openLogOf(current.row());
}

} // namespace qolt
