#pragma once
#include "annex_text/RunFilter.h"

#include <QString>
#include <functional>
#include <vector>

namespace qolt {

class AnnexFileWriter;
class WaitWindow;
class ClientDataSet;
namespace sql {
class Backend;
}
namespace courtdb {
class CourtDatabase;
}

// The values a "Gerar Arquivos" run sets before it calls the annex generators
// and the court database exports, which only read them.
struct RunFields {
    QString ANO;            // exercise year, four digits (CADCLI.MEXER)
    QString bim;            // bimester of reference "01".."06"
    QString mes1, mes2;     // the bimester's months "01".."12"
    QString tipo;           // "O" first delivery, "R" regeneration
    QString empresa;        // entity number without leading zeros; "0" consolidated
    QString codorgao;       // court organ code of the entity or fund, as stored
    QString nomeorgao;      // name of the entity or fund
    QString desenvolvedora; // the maker's legal name of the annex headers
    QString caminhobanco;   // the court system's database path (exports only)

    // 1..6
    int bimestre() const { return bim.toInt(); }
    // Key of the court system's movement tables: year + two-digit bimester.
    QString BimReferencia() const { return ANO + bim; }
    // The two months of bimester `bim` ("01" -> "01","02"; "06" -> "11","12").
    static void monthsOf(const QString& bim, QString& m1, QString& m2);
};

// Progress of the records of the current file or export (`p1`) and the chance
// to let the window repaint between records.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    virtual void setRecordsMaximum(int maximum) { (void)maximum; }
    virtual void stepRecord() {}
    virtual void processEvents() {}
    // The wait window the exports show while they work; nullptr: none.
    virtual WaitWindow* waitWindow() { return nullptr; }
};

// Lookups a run and its exports need from the shell, given as callables so
// that the run is driven without the main window.
struct RunServices {
    // Folder of a folder code ("D", "TD", ...), ending with a separator.
    std::function<QString(const QString& code)> RetornaCaminho;
    // Folder of the configuration file (argument "QOLT.INI"), ending with a separator.
    std::function<QString(const QString& fileName)> RetornaPastaIni;
    // The datapacket store: whether it holds the datapacket of this full file
    // name (taking a file still on disk in first), and loading it into a dataset.
    std::function<bool(const QString& fullName)> XML_DB_EXISTE;
    std::function<void(ClientDataSet& cds, const QString& fullName)> LOAD_XML_DB;
};

// What every generator and export is called with.
struct RunContext {
    sql::Backend& db;          // the exercise's accounting database (Conexao)
    AnnexFileWriter& writer;   // CRIAR_ARQ / Log_erro / FECHA_ARQ in the output folder
    RunProgress& progress;
    RunFields fields;
    RunFilter filter;
    RunServices services;
    ClientDataSet* recVuk = nullptr;  // the court's revenue code list (CdsRecVUK), open
    // The run's connection to the court system's database (cxKaru): exports
    // set it afresh on `fields.caminhobanco`; the run closes it at its end.
    courtdb::CourtDatabase* court = nullptr;
    // Steps the run's files bar (p2); each export calls it once when it completes.
    std::function<void()> stepFile;
    // Cleanups an export registers (closing datasets it keeps for later
    // exports); the run calls them once after its last export and also when an
    // error ends the run.
    std::vector<std::function<void()>> atRunEnd;
    // Set false by a step that ended without doing its work (an export its
    // own check stopped, or whose replacement the user declined); the run
    // then names it at the end instead of reporting success.
    bool completed = true;
    // Set with `completed` false when the step did not do its work because
    // the user chose so (declined to replace what the court database holds):
    // the run names it as left at the user's choice, not as a failure.
    bool leftByUser = false;
};

// A generator or an export of the run.
using RunStepFn = std::function<void(RunContext&)>;

} // namespace qolt
