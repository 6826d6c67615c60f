#pragma once
#include "annex_text/AnnexFileWriter.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class QTreeView;

namespace qolt {

// Icon of a state of the list of generated files, drawn here (no image files).
QIcon generatedFileStateIcon(GeneratedFileState state);

// Name of the validation log of a listed file: "log_erro_" + the name without
// ".TXT" + ".dat" ("A13_20161.TXT" -> "log_erro_A13_20161.dat").
QString logFileNameFor(const QString& fileName);

// Rows of the list of generated files: "Arquivo Gerado", "Linhas", "Data",
// "Tamanho", with the state icon on the first column.
class GeneratedFilesModel : public QAbstractTableModel, public GeneratedFilesSink {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString folder; // output folder the file was written to
        QString lines;
        QString date;
        QString size;
        GeneratedFileState state = GeneratedFileState::SendoPreenchido;
    };

    explicit GeneratedFilesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int fileStarted(const QString& fileName, const QString& folder) override;
    void fileFinished(int row, const GeneratedFileResult& result) override;

    void clear();
    const Row& row(int index) const { return m_rows.at(index); }
    const QList<Row>& rows() const { return m_rows; }

signals:
    void fileAdded(int row);
    void fileClosed(int row);

private:
    QList<Row> m_rows;
};

// Legend of the four states: icon and label for each.
class GeneratedFilesLegend : public QWidget {
    Q_OBJECT
public:
    explicit GeneratedFilesLegend(QWidget* parent = nullptr);
};

// The list of generated files `lstArqs` (read-only, whole-row selection) with
// its legend. It is the writer's sink: a started file appears in the state
// "Arquivo sendo Preenchido", scrolled into view, and the list takes the focus.
// A double-click opens the row's validation log with the desktop's default handler.
class GeneratedFilesList : public QWidget, public GeneratedFilesSink {
    Q_OBJECT
public:
    explicit GeneratedFilesList(QWidget* parent = nullptr);

    GeneratedFilesModel* model() const { return m_model; }
    QTreeView* lstArqs() const { return m_view; }
    GeneratedFilesLegend* legend() const { return m_legend; }

    int fileStarted(const QString& fileName, const QString& folder) override;
    void fileFinished(int row, const GeneratedFileResult& result) override;
    // Empties the list (the run does it before its first file).
    void clear();

    // Opens the log of `row` with the desktop's program and returns while it
    // starts; when no program took it, a message gives the log's full path.
    // While the log's opening runs, a second request for it does nothing.
    // Says that the file has no problems when it was written without any (its
    // log empty or absent), shows "Arquivo de Log não Encontrado!" when
    // another file's log does not exist. Out-of-range rows do nothing.
    void openLogOf(int row);

public slots:
    // Double-click: the selected row's log, nothing without a selection.
    void lstArqsDblClick();

signals:
    // A file was closed, not abandoned (the main window steps its run
    // progress bar).
    void fileClosed(int row);

private:
    GeneratedFilesModel* m_model;
    QTreeView* m_view;
    GeneratedFilesLegend* m_legend;
    QSet<QString> m_opening; // logs whose opening has not answered yet
};

} // namespace qolt
