#pragma once
#include "annex_text/AnnexFileWriter.h"
#include "annex_text/RunContext.h"
#include "annex_text/RunFilter.h"
#include "platform/session/ExerciseSession.h"
#include "platform/system/RunningWork.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qolt {

class DialogService;

// What the user chose on the generator panel.
struct RunChoices {
    RunFilter::Kind filterKind = RunFilter::Kind::Entity; // RbEnt / rbfundo
    QString entityItem;        // the selected item of cbent ("0000 - CONSOLIDADO", "0012 - ...")
    QString fundCode;          // edfundo
    int bimesterIndex = 0;     // position of bim_ref (0 = first bimester)
    bool original = true;      // RBOriginal checked (else RBRegeracao)
    QString outputFolder;      // edtLocal
    QStringList ticked;        // names of the ticked annex and export boxes ("rblicbbaa", "Imp5", ...)

    bool isTicked(const QString& box) const { return ticked.contains(box, Qt::CaseInsensitive); }
};

// The number part of an entity list item: the text before " - " ("12345" of
// "12345 - AUTARQUIA GRANDE", "0012" of "0012 - CÂMARA"), trimmed; the whole
// item, trimmed, when it has no " - ".
QString entityNumberOfItem(const QString& item);

// The panel as the run drives it: the list of generated files, the two
// progress bars, the lock of the inputs and the focus after a failed check.
class RunPanel : public RunProgress {
public:
    // Empties the list of generated files.
    virtual void clearFiles() {}
    // p1 and p2 at 0; p2's maximum = files and exports of the run.
    virtual void startFiles(int maximum) { (void)maximum; }
    // One export done (p2).
    virtual void stepFile() {}
    // One annex file closed; steps p2 unless the list of generated files
    // already does so for each file it sees closed.
    virtual void fileClosed() { stepFile(); }
    // Disables the panel's inputs and shows the wait cursor / the reverse.
    virtual void lock() {}
    virtual void unlock() {}
    // A failed check puts the focus on this control ("edfundo", "edtLocal").
    virtual void focus(const QString& control) { (void)control; }
};

// One box of the panel and what it runs (from the annex catalogue); null while
// that generator or export is not part of the program yet.
struct RunStep {
    QString box;
    RunStepFn call;
};
// The annex text files in the order the run writes them.
const QList<RunStep>& textFileSteps();
// The court database exports in the order the run performs them.
const QList<RunStep>& exportSteps();

// The "Gerar Arquivos" run: checks the choices and the data, sets the run
// fields, writes one annex text file per ticked box and performs one court
// database export per ticked export box, then shows one end message.
//
// A failed check shows its message through the dialog service and ends the
// run before anything is written. A failure of the court database inside an
// export (its disk full, another program holding it, a table missing) ends the
// exports: the end message names the exports saved, those left as they were
// at the user's choice and those not saved, with the reason. Any other error
// inside a generator or an export ends the run: the exports' cleanups run, the
// panel is unlocked and the cursor restored, and the error is raised again for
// the application-wide handler.
//
// The run owns its stop request (requestStop(), from the window's close or a
// signal, through RunningWork): it is checked at every record of a file and
// between files and exports. A stopped run removes the current file's
// temporary files (an older complete file stays as it was), leaves the court
// database as the export's transaction found it, unlocks the panel and
// returns Interrupted without a message.
// Defines the fields of the court's revenue code list (CdsRecVUK) as the
// generators read it: Codigo, Descricao and the calculated CODIGO_FILTRO
// (Codigo without its points).
void defineRevenueCodeList(ClientDataSet& list);

class GenerationRun {
public:
    enum class Outcome {
        Stopped,     // a check failed (its message was shown)
        Completed,   // the end message was shown
        Interrupted  // a stop was requested; the run unwound without a message
    };

    // `db` is the exercise's database; `files` the list of generated files
    // (may be null); the dialog service defaults to the installed one.
    GenerationRun(sql::Backend& db, RunServices services, RunPanel& panel, GeneratedFilesSink* files = nullptr,
                  DialogService* dialogs = nullptr);
    // The run of a program's session: the exercise's database is the session's,
    // and so is the datapacket store unless `services` give their own lookups.
    GenerationRun(ExerciseSession& session, RunServices services, RunPanel& panel,
                  GeneratedFilesSink* files = nullptr, DialogService* dialogs = nullptr);

    // Replaces the steps (tests record the calls; a later window may add its own).
    void setTextFileSteps(const QList<RunStep>& steps) { m_textSteps = steps; }
    void setExportSteps(const QList<RunStep>& steps) { m_exportSteps = steps; }

    Outcome run(const RunChoices& choices);

    // Asks the running run to stop at its next record or step boundary (from
    // any thread). RunningWork::requestStop() reaches it too while it runs.
    void requestStop() noexcept { m_stop.request(); }
    // The exports of the last run, by caption: those whose work did not
    // complete (their own check stopped them, the court database failed, or a
    // failure before them ended the exports), those that completed, and those
    // the user chose to leave as they were (did not replace what the court
    // database holds).
    const QStringList& incomplete() const { return m_incomplete; }
    const QStringList& exportsDone() const { return m_exportsDone; }
    const QStringList& leftByUser() const { return m_leftByUser; }

    // The fields of the last run (valid once its checks passed).
    const RunFields& fields() const { return m_fields; }
    int error2() const { return m_writer.error2(); }
    // The number of files and exports counted for p2 in the last run.
    int filesMaximum() const { return m_filesMaximum; }

    static const char* const kDesenvolvedora;

private:
    class FilesSink;
    class CheckedProgress;
    class RunDialogs;

    enum class ExportEnd { Done, LeftByUser, Failed, NotPerformed };

    Outcome runSteps(const RunChoices& choices, DialogService& dialogs);
    // Runs an export step and notes how it ended; false when the court
    // database failed (the run then performs no further export).
    bool performExport(const RunStep& step, RunContext& ctx);
    void endExport(const QString& box, ExportEnd end, const QString& reason = QString());
    // The one message at the end of a run that completed.
    void showEndMessage(DialogService& dialogs);
    // The ticked steps the run performs in this bimester, in their order.
    QList<const RunStep*> tickedSteps(const RunChoices& choices, int bimestre) const;
    bool isTextFileStep(const RunStep* step) const;
    bool stop(const QString& text, const QString& focusControl = QString());
    bool checkDatapackets(const RunChoices& choices, int bimestre);
    bool checkAnexo16(int bimestre);
    bool checkLdoFiles(const RunChoices& choices);
    bool checkUnapportionedPayments();
    QVariantList firstRow(const QString& sql, const QVariantList& params, int columns);
    QString folder(const QString& code) const;

    sql::Backend& m_db;
    RunServices m_services;
    RunPanel& m_panel;
    GeneratedFilesSink* m_files;
    DialogService* m_dialogs;
    AnnexFileWriter m_writer;
    QList<RunStep> m_textSteps;
    QList<RunStep> m_exportSteps;
    RunFields m_fields;
    int m_filesMaximum = 0;
    StopRequest m_stop;
    QStringList m_incomplete;
    QStringList m_failures;  // one line per incomplete export, with its reason where known
    QStringList m_exportsDone;
    QStringList m_leftByUser;
};

} // namespace qolt
