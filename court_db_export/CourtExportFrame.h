#pragma once
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/CourtWriter.h"
#include "platform/dataset/ClientDataSet.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace qolt {
class WaitWindow;
namespace sql {
class Backend;
}
}

namespace qolt::courtdb {

// Where the exports find the other modules' datapackets before the data folder:
// the datapacket store of the accounting database.
class DatapacketSource {
public:
    virtual ~DatapacketSource() = default;
    // Fills `cds` with the datapacket kept under `fullName` (data folder +
    // datapacket file name; the store keys on the name part). False when the
    // store does not hold it: the export then reads the file of that name.
    virtual bool load(ClientDataSet& cds, const QString& fullName) = 0;
    // Keeps `cds` in the store under `fullName`. A source that only reads
    // raises CourtDbError.
    virtual void save(ClientDataSet& cds, const QString& fullName);
    // Removes `fullName` from the store; false when it held nothing of that name.
    virtual bool remove(const QString& fullName);
};

// What the "Gerar Arquivos" run hands every court database export.
struct ExportRun {
    CourtDatabase* court = nullptr;      // the run's court database connection (cxKaru)
    QString courtDatabasePath;           // caminhobanco, checked by the run to name a file
    QString ano;                         // the exercise, four digits
    int bimester = 1;                    // 1 to 6 (item index of bim_ref + 1)
    QString dataFolder;                  // RetornaCaminho("D")
    DatapacketSource* store = nullptr;   // nullptr: datapackets come from the data folder only
    std::function<void()> stepProgress;  // p2.StepIt, called once by each export that completes
    // Called when the user chose to leave the court database as it is (did
    // not replace what it holds, or closed the choice of what to export).
    std::function<void()> leftByUser;
    WaitWindow* wait = nullptr;          // the run's wait window; nullptr: none shown
    // What the exports that read the accounting database need of the run.
    sql::Backend* accounting = nullptr;  // the exercise's accounting database (Conexao)
    QString mes1, mes2;                  // the bimester's months, "01".."12"
    QString empresa = QStringLiteral("0"); // the entity without leading zeros; "0" consolidated
    QString fundo;                       // the fund code of a fund run; empty otherwise
    QString nomeOrgao;                   // the name of the run's entity or fund, as the run read it
};

// The error of an export whose court field list `table` holds no row: the
// annex `annex` ("05") is not exported and the bimester stays as it was.
CourtDbError emptyFieldListError(const QString& table, const QString& annex);

// Key of the court's movement tables: the exercise and the bimester in two
// digits ("2016" and 3 give "201603").
QString bimReferencia(const QString& ano, int bimester);

// One datapacket an export reads, with the index its lines are found by.
struct DatapacketSpec {
    QString fileName;          // "RREO_ANEXO05.XML"
    QString indexFieldNames;   // "LINHARN"; empty: natural order, first row current
};

// A value column of a movement table and the datapacket field that fills it.
struct ColumnCopy {
    QString target;
    QString source;
};

// Copies the datapacket line `key` (searched on the packet's index, the key
// converted to the index field's kind) into the current row of `row`, each
// value as it is (an empty value stays empty). False, and nothing set, when
// the packet has no such line.
bool copyLine(ClientDataSet& packet, const QVariant& key, ClientDataSet& row, const QList<ColumnCopy>& columns);
// Copies the current line of `packet` into the current row of `row`, each
// value as it is.
void copyColumns(const ClientDataSet& packet, ClientDataSet& row, const QList<ColumnCopy>& columns);
// Sets each target column of the current row of `row` to zero.
void setZeros(ClientDataSet& row, const QList<ColumnCopy>& columns);
// A datapacket amount read as text first: empty (or NULL) gives 0, any other
// text its exact value.
Decimal amountOrZero(const Field& field);

// The steps every court database export shares, for one annex. Use:
//
//   CourtExportFrame frame(run, "05");
//   frame.openCourtDatabase();
//   if (!frame.confirmReplace("TABANEXO05MOVIMENTO")) return false;
//   frame.showWaitWindow();
//   ClientDataSet& packet = frame.loadDatapacket({"RREO_ANEXO05.XML", "LINHARN"});
//   ClientDataSet& target = frame.target("TABANEXO05MOVIMENTO");
//   for (int campo : frame.fieldList("tabanexo05campos")) { frame.appendRow(target, campo); ... target.post(); }
//   frame.replaceBimester();
//   frame.finish();
//
// Everything the export reads and checks (datapackets, field list, the rows
// it builds) comes before replaceBimester(), which deletes the bimester's rows
// of every target table and writes the new ones in one transaction of the
// court database: a failure anywhere leaves the bimester as it was, and a row
// the court database refuses is raised as CourtDbError, never passed over.
// The frame reads the court database for the export (selectRows, selectValue)
// and is its only way to write there: the targets' rows and what an export
// writes through the CourtWriter it is handed. A target's values are all the
// program's (its datapackets, the bimester) but the court's field numbers,
// integers that courtValue() leaves as they are: each passes through it, so
// that no export can leave a text in the court database that the court's
// program cannot read. What an export writes through the CourtWriter says
// what it is: the program's, made readable; the court's own, as it holds it.
// The destructor frees the wait window, closes the datasets and, once the
// work has started (wait window shown), closes the connection unless
// keepConnectionOpen() was asked.
class CourtExportFrame {
public:
    // `annex` as the texts show it: "05", "06" ...
    CourtExportFrame(const ExportRun& run, const QString& annex);
    ~CourtExportFrame();
    CourtExportFrame(const CourtExportFrame&) = delete;
    CourtExportFrame& operator=(const CourtExportFrame&) = delete;

    const QString& annex() const { return m_annex; }
    const QString& bimReferencia() const { return m_bimReferencia; }
    const ExportRun& run() const { return m_run; }

    // Reads of the court database (the run's connection).
    CourtRows selectRows(const QString& sql, const QVariantList& params = {});
    QVariant selectValue(const QString& sql, const QVariantList& params = {});

    // Sets the connection afresh on the run's path; CourtDbError when the
    // database cannot be opened (nothing is created).
    void openCourtDatabase();

    // Whether `table` holds rows of the bimester (keyColumn = BimReferencia).
    bool bimesterExists(const QString& table, const QString& keyColumn = QStringLiteral("BimReferencia"));
    // The question "Atenção" (Yes/No, No the default) with `text`; true for
    // Yes. Any other answer is the user's choice to leave the court database
    // as it is, told to the run (ExportRun::leftByUser).
    bool askReplace(const QString& text);
    // The standard question text: "Existem valores informados no Anexo NN do
    // Karu para o Bimestre BB!!!\rDeseja substituir?", with `addedLine`, when
    // given, on a line of its own before "Deseja substituir?".
    QString replaceQuestion(const QString& addedLine = QString()) const;
    // True when the bimester may be written: the table holds none of its rows,
    // or the user agreed to replace them.
    bool confirmReplace(const QString& table, const QString& keyColumn = QStringLiteral("BimReferencia"),
                        const QString& addedLine = QString());
    // The line of the question of an export that replaces the whole bimester of
    // the court database with the rows of the run's entity or fund alone: it names
    // `rows` ("as contas bancárias") and whose rows take their place.
    QString wholeBimesterLine(const QString& rows) const;

    // The wait window with "Importando Anx.NN" (or `caption`), until the frame ends.
    void showWaitWindow(const QString& caption = QString());

    // Loads a datapacket into a dataset of the frame: from the store when it
    // holds the name, else from the data folder (the platform's file error
    // when there is no such file); then sets the index.
    ClientDataSet& loadDatapacket(const DatapacketSpec& spec);
    void loadDatapacket(ClientDataSet& cds, const DatapacketSpec& spec);
    // The same, except that a datapacket neither in the store nor in the data
    // folder gives false (the dataset closed) instead of the file error.
    bool tryLoadDatapacket(ClientDataSet& cds, const DatapacketSpec& spec);
    // Data folder + file name.
    QString datapacketPath(const QString& fileName) const;

    // The court's field list of the annex: `column` of every row of `table`,
    // ascending. CourtDbError when the table holds no row.
    QList<int> fieldList(const QString& table, const QString& column = QStringLiteral("campo"));

    // An empty dataset with the columns of the movement table, receiving the
    // new rows of the bimester; replaceBimester() writes it. The key column
    // names the table's BimReferencia column.
    ClientDataSet& target(const QString& table, const QString& keyColumn = QStringLiteral("BimReferencia"));
    // Appends a row to a target: key column := BimReferencia, and when
    // `fieldColumn` is not empty, that column := campo. The row stays in insert
    // state for the caller to fill and post.
    void appendRow(ClientDataSet& target, int campo, const QString& fieldColumn = QStringLiteral("campo"));

    // Deletes the bimester's rows of every target table and writes the rows
    // appended to the targets, in one transaction. `writeInside`, when given,
    // runs in that transaction after the targets are written (for rows that
    // need the court's own identifiers of rows just written). Any failure
    // rolls back and raises; a refused row raises CourtDbError with the
    // court's reason.
    void replaceBimester(const std::function<void(CourtWriter&)>& writeInside = {});
    // Runs `work` in one transaction of the court database, committed when it
    // returns (for an export that changes rows in place rather than replacing
    // the bimester); an error rolls back and raises.
    void write(const std::function<void(CourtWriter&)>& work);

    // The normal end: steps the run's progress once.
    void finish();

    // The connection stays open at the end (the run closes it after its last export).
    void keepConnectionOpen() { m_keepOpen = true; }

private:
    bool readDatapacket(ClientDataSet& cds, const DatapacketSpec& spec, bool onlyWhenPresent);

    struct Target {
        QString table;
        QString keyColumn;
        std::unique_ptr<ClientDataSet> data;
    };

    ExportRun m_run;
    QString m_annex;
    QString m_bimReferencia;
    bool m_started = false;
    bool m_keepOpen = false;
    QString m_refused;  // the court's reason for the first refused row
    bool m_waitShown = false;
    std::vector<std::unique_ptr<ClientDataSet>> m_packets;
    // What the targets apply their rows through: the run's connection, with
    // every value written made one the court reads (it outlives the targets).
    std::unique_ptr<sql::Backend> m_targetBackend;
    std::vector<Target> m_targets;
};

// The standard export of an annex whose court field list gives one movement
// row per field: the run of the steps above with the rule of the annex.
struct FieldListExport {
    QString annex;                 // "05"
    QString movementTable;         // "TABANEXO05MOVIMENTO"
    QString fieldListTable;        // "tabanexo05campos"
    QString fieldListColumn = QStringLiteral("campo");
    QString movementFieldColumn = QStringLiteral("campo");
    QList<DatapacketSpec> datapackets;
    // Fills the value columns of the appended row for field `campo`; the
    // packets in the order of `datapackets`.
    std::function<void(int campo, ClientDataSet& row, const QList<ClientDataSet*>& packets)> fillRow;
};

// Runs a field-list export. True when the bimester was written; false when
// the user declined to replace it (nothing changed, no progress). Errors raise
// with the bimester as it was.
bool runFieldListExport(const ExportRun& run, const FieldListExport& spec);

} // namespace qolt::courtdb
