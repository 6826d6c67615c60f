#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QFileDevice;

namespace qolt {

// States of a row of the list of generated files; the numbers are the state icons.
enum class GeneratedFileState : int {
    CriadoComErros = 0,       // "Arquivo Criado com Erros"
    GeradoComSucesso = 1,     // "Arquivo Gerado com Sucesso"
    ProblemasAoRecuperar = 2, // "Problemas ao Recuperar os Dados" (legend only)
    SendoPreenchido = 3,      // "Arquivo sendo Preenchido"
};
QString generatedFileStateText(GeneratedFileState state);

// What the list shows of a closed file.
struct GeneratedFileResult {
    int lines = 0;
    QString date; // "dd/mm/yyyy"
    QString size; // "<n> Kb"
    GeneratedFileState state = GeneratedFileState::GeradoComSucesso;
};

// Where started and finished files are reported (the list of generated files
// implements it; tests record).
class GeneratedFilesSink {
public:
    virtual ~GeneratedFilesSink() = default;
    // A file `fileName` ("A13_20161.TXT") was started in the output folder
    // `folder` (a Windows-style text ending with a separator): add a row in the
    // state SendoPreenchido and return its index.
    virtual int fileStarted(const QString& fileName, const QString& folder) = 0;
    virtual void fileFinished(int row, const GeneratedFileResult& result) = 0;
};

// The folder cannot be written, a file is locked...: ends the run.
class AnnexFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Validation-log codes.
enum LogErroCode : int {
    CampoVazio = 1,
    TabelaVazia = 2,
    RegistroNaoEncontrado = 3,
    InformacaoInvalida = 4,
    ReceitaSemMovimento = 5,
    ReceitaInferiorBimestre = 6,
    ReceitaNaoEncontradaTabela = 7,
};
// Description text of a code (empty for unknown codes).
QString logErroDescricao(int erro);
// One log line without its CR LF.
QString logErroLinha(const QString& reg, int seq, const QString& tabela, const QString& campo, int erro);

// True for the temporary name of an annex file or of its log as this writer
// makes them ("A13_20163.TXT.tmp", "log_erro_A13_20163.dat.tmp"), and for no other.
bool isAnnexTemporaryName(const QString& fileName);

// Lines of a text file after its first one (n lines give n - 1, an empty or
// missing file 0).
int QuantasLin(const QString& nomeDoArquivo);
// Number of lines of a text file (a last line without line end counts).
int contaLinhas(const QString& nomeDoArquivo);
// Size shown in the list: bytes / 1024 rounded to the nearest (halves to even) + " Kb".
QString tamanhoKb(qint64 bytes);

// Writes one annex text file at a time: CP1252, every line ended by CR LF,
// with its validation log beside it.
//
// The file and its log are written under temporary names in the output folder
// ("<name>.tmp"; a run that is killed leaves them, and the next run into the
// folder removes them) through a buffer, every write checked; FECHA_ARQ puts them in
// place of the old file and log only when everything was written, so a full
// disk or a bad folder never leaves a cut file under the name the user
// uploads. On a failure the temporary files are removed, an older complete
// file stays as it was, the file's row takes the state ProblemasAoRecuperar
// and AnnexFileError is raised.
//
// For each file: CRIAR_ARQ(name) (or an AnnexFileScope); writeLine(...) for the
// header, the records and the trailer (the line number is seqlinha());
// Log_erro(...) for each problem; FECHA_ARQ().
class AnnexFileWriter {
public:
    explicit AnnexFileWriter(GeneratedFilesSink* sink = nullptr);
    virtual ~AnnexFileWriter();
    AnnexFileWriter(const AnnexFileWriter&) = delete;
    AnnexFileWriter& operator=(const AnnexFileWriter&) = delete;

    void setSink(GeneratedFilesSink* sink) { m_sink = sink; }
    // The output folder as the user wrote it (`edtLocal`); a separator is added when missing.
    void setOutputFolder(const QString& edtLocal);
    QString outputFolder() const { return m_folder; }

    // Start of a run: clears the run's error flag `error2`; the first file of
    // the run removes the temporary files that a killed run left in the folder
    // (unless the run removed them already, removeStaleTemporaries()).
    void beginRun()
    {
        m_error2 = 0;
        m_staleRemoved = false;
    }
    // Removes from the output folder the temporary annex files and logs that a
    // killed run left (only names of this writer: isAnnexTemporaryName); returns
    // how many. Called by the run as it starts and, when the run did not, by
    // the first CRIAR_ARQ of a run in a folder. A folder that cannot be read
    // or a file that cannot be removed is left as it is.
    int removeStaleTemporaries();

    // Starts the file `arqu` + ".TXT": lists it as being filled and creates its
    // temporary file empty; seqlinha is 1. A file still open is abandoned.
    void CRIAR_ARQ(const QString& arqu);
    // Writes what is buffered, puts the file and its log in place of the old
    // ones (an old log goes when this file logged nothing) and lists the line
    // count, date, size and state.
    void FECHA_ARQ();
    // Ends the current file without keeping it: removes its temporary files
    // and marks its row ProblemasAoRecuperar. Nothing happens without an open file.
    void abandon() noexcept;

    // Appends `line` + CR LF in CP1252 to the file, then raises seqlinha
    // (a character the file cannot hold as itself, the tab included, as a blank).
    void writeLine(const QString& line);
    // The same for a line already in CP1252.
    void writeEncodedLine(const QByteArray& line);

    // Appends one problem to the current file's log and counts it. `reg` is the
    // record kind, `seq` the line number, `campo` names the field, `tabela` is
    // used by code 7. `arquiv` is not used.
    void Log_erro(const QString& arquiv, const QString& reg, int seq, const QString& tabela,
                  const QString& campo, int erro);
    // Log_erro on the line being written (seq = seqlinha).
    void logErro(const QString& reg, int erro, const QString& campo, const QString& tabela = QString());

    int seqlinha() const { return m_seqlinha; }
    void setSeqlinha(int value) { m_seqlinha = value; }
    // NumeroLinha(seqlinha()).
    QString numeroLinha() const;

    bool isOpen() const;
    QString arq() const { return m_arq; }             // "A13_20161.TXT"
    QString desc_erro() const { return m_descErro; }  // "A13_20161"
    int error() const { return m_error; }             // problems of the current file
    int error2() const { return m_error2; }           // 1 once any file of the run logged a problem
    int ilst() const { return m_ilst; }               // row of the current file (-1 without a sink)
    int linesWritten() const { return m_lines; }      // lines of the current (or last closed) file
    qint64 bytesWritten() const { return m_bytes; }   // its size in bytes
    // Local paths of the current file and of its log, under their final names.
    QString filePath() const;
    QString logPath() const;

    // Called on the thread that writes, each time a part of a file (not of its
    // log) has gone to the disk while the file is being written, more lines to
    // come: its temporary file (filePath() + ".tmp") then holds bytesWritten()
    // bytes. Unset, as the program leaves it, it costs one test for every
    // 64 KiB written. A test that drives the whole program sets it to act at
    // that moment of a run (a stop request, a kill) however fast the run goes.
    using PartWrittenHook = std::function<void(const AnnexFileWriter& writer)>;
    static void setPartWrittenHook(PartWrittenHook hook);

protected:
    // Writes `bytes` to `device`; false when not all of them were written.
    // (Tests stand a failing device in here.)
    virtual bool writeBytes(QFileDevice& device, const QByteArray& bytes);

private:
    // Ends the line just appended to the file's buffer: CR LF, the counters, a full buffer written.
    void lineAppended(qsizetype size);
    struct Output;
    void flushFile(Output& out);
    [[noreturn]] void fail(const QString& message);
    void finishRow(GeneratedFileState state);

    GeneratedFilesSink* m_sink = nullptr;
    QString m_folder;
    QString m_arq;
    QString m_descErro;
    int m_error = 0;
    int m_error2 = 0;
    int m_ilst = -1;
    bool m_rowOpen = false;
    bool m_staleRemoved = false;
    int m_seqlinha = 1;
    int m_lines = 0;
    qint64 m_bytes = 0;
    std::unique_ptr<Output> m_file;
    std::unique_ptr<Output> m_log;
};

// One annex file of a generator: started on construction, abandoned (its
// temporary files removed, the old file left as it was) when the scope is left
// without close(), as when a database error ends the generator.
class AnnexFileScope {
public:
    AnnexFileScope(AnnexFileWriter& writer, const QString& arqu) : m_w(writer) { m_w.CRIAR_ARQ(arqu); }
    ~AnnexFileScope()
    {
        if (!m_closed)
            m_w.abandon();
    }
    AnnexFileScope(const AnnexFileScope&) = delete;
    AnnexFileScope& operator=(const AnnexFileScope&) = delete;
    void close()
    {
        m_closed = true;
        m_w.FECHA_ARQ();
    }

private:
    AnnexFileWriter& m_w;
    bool m_closed = false;
};

} // namespace qolt
