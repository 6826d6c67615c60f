/*
 * Writes annex text files and their validation logs in CP1252 under ".tmp" names, buffering in 64
 * KiB chunks and renaming both into place only in FECHA_ARQ. CRIAR_ARQ opens a file and a list row
 * through the sink; writeLine, writeEncodedLine and Log_erro append; every I/O failure goes
 * through fail, which abandons both temporaries, marks the row ProblemasAoRecuperar and throws
 * AnnexFileError. m_rowOpen makes sure a started row is reported once. Free helpers give state and
 * error texts, count lines and format sizes.
 */
#include "annex_text/AnnexFileWriter.h"

#include "platform/system/Clock.h"
#include "annex_text/TextFormatters.h"
#include "platform/files/FileWrite.h"
#include "platform/files/LocalPath.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace qolt {


// An out-of-range state gives empty text.
QString generatedFileStateText(GeneratedFileState state)
{
    switch (state) {
    case GeneratedFileState::CriadoComErros:
        return QStringLiteral("Arquivo Criado com Erros");
    case GeneratedFileState::GeradoComSucesso:
        return QStringLiteral("Arquivo Gerado com Sucesso");
    case GeneratedFileState::ProblemasAoRecuperar:
        return QStringLiteral("Problemas ao Recuperar os Dados");
    case GeneratedFileState::SendoPreenchido:
        return QStringLiteral("Arquivo sendo Preenchido");
    }
    return QString();
}

QString logErroDescricao(int erro)
{
    switch (erro) {
    case 1: return QStringLiteral("Campo Vazio");
    case 2: return QStringLiteral("Tabela Vazia");
    case 3: return QStringLiteral("Registro não Encontrado");
    case 4: return QStringLiteral("Informação do Registro Inválida");
    case 5: return QStringLiteral("Código da Receita não pode Receber Movimento");
    case 6: return QStringLiteral("Receita Realizada no Exercício inferior a do Bimestre");
    case 7: return QStringLiteral("Receita não encontrada na Tabela do VUK/QX");
    default: return QString();
    }
}

// Code 7 has its own wording naming the table entry; any other code gives number, description and
// field, e.g. reg "10", seq 3, code 1, field X: "Registro:10 Sequência:3 Erro:1 Descrição do Erro:
// Campo Vazio(Campo:X)".
QString logErroLinha(const QString& reg, int seq, const QString& tabela, const QString& campo, int erro)
{
    const QString head = QStringLiteral("Registro:") + reg + QStringLiteral(" Sequência:") + QString::number(seq);
    QString line;
    if (erro == 7)
        line = head + QStringLiteral(" Erro: ") + campo + QStringLiteral(" Nº ") + tabela + QStringLiteral(" Inválido");
    else
        line = head + QStringLiteral(" Erro:") + QString::number(erro) + QStringLiteral(" Descrição do Erro: ")
            + logErroDescricao(erro) + QStringLiteral("(Campo:") + campo + QLatin1Char(')');
    // A value quoted in the text (a name, a process number) may hold a line
    // break, a tab or another control character, or a character CP1252 has no
    // byte for: it becomes a blank, so that one problem stays one line of the
    // log and the log stays in the code page.
    return cp1252::printable(line);
}

// CR LF, a lone CR and a lone LF each end one line; a file that cannot be opened counts 0.
int contaLinhas(const QString& nomeDoArquivo)
{
    QFile f(LocalPath::resolve(nomeDoArquivo));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int lines = 0;
    bool pending = false; // characters after the last line end
    char prev = 0;
    char buf[65536];
    qint64 n;
    while ((n = f.read(buf, sizeof buf)) > 0) {
        for (qint64 i = 0; i < n; ++i) {
            const char c = buf[i];
            if (c == '\n') {
                // An LF right after CR ends the line the CR already counted; prev carries over
                // between blocks, so a CR LF split across two reads still counts once.
                if (prev != '\r')
                    ++lines;
                pending = false;
            } else if (c == '\r') {
                ++lines;
                pending = false;
            } else {
                pending = true;
            }
            prev = c;
        }
    }
    // Text after the last line end is one more line: "a\r\nb" gives 2, "a\r\n" gives 1.
    return lines + (pending ? 1 : 0);
}

int QuantasLin(const QString& nomeDoArquivo)
{
    const int n = contaLinhas(nomeDoArquivo);
    return n > 0 ? n - 1 : 0;
}

QString tamanhoKb(qint64 bytes)
{
    // Rounds halves to even by hand: 1536 bytes is 1 rest 512 with odd q, so 2 Kb; 2560 is 2 rest
    // 512 with even q, so 2 Kb.
    qint64 q = bytes / 1024;
    const qint64 r = bytes % 1024;
    if (r * 2 > 1024 || (r * 2 == 1024 && q % 2 != 0))
        ++q;
    // A file that holds anything is never shown as empty.
    if (q == 0 && bytes > 0)
        q = 1;
    return QString::number(q) + QStringLiteral(" Kb");
}

namespace {

// Bytes gathered before they go to the disk in one write.
constexpr qsizetype kChunk = 64 * 1024;
// isAnnexTemporaryName must keep matching the names CRIAR_ARQ and Log_erro build with this suffix,
// or stale files are never removed.
const QString kTemporary = QStringLiteral(".tmp");
// One hook shared by every writer in the process; setPartWrittenHook replaces it.
AnnexFileWriter::PartWrittenHook g_partWritten;

QString ioError(const QString& what, const QString& path, const QString& why)
{
    return QStringLiteral("Erro de E/S ao %1 o arquivo %2: %3").arg(what, path, why);
}

} // namespace

// One file being written under its temporary name.
struct AnnexFileWriter::Output {
    QFile file;
    QString finalName; // the name it takes in the folder once complete
    QByteArray buffer;
};

AnnexFileWriter::AnnexFileWriter(GeneratedFilesSink* sink) : m_sink(sink) {}

void AnnexFileWriter::setPartWrittenHook(PartWrittenHook hook)
{
    g_partWritten = std::move(hook);
}

AnnexFileWriter::~AnnexFileWriter()
{
    abandon();
}

void AnnexFileWriter::setOutputFolder(const QString& edtLocal)
{
    m_folder = LocalPath::withTrailingSeparator(edtLocal);
    // A new folder may hold its own leftovers, so the cleanup may run again.
    m_staleRemoved = false;
}

bool AnnexFileWriter::isOpen() const
{
    return m_file && m_file->file.isOpen();
}

QString AnnexFileWriter::filePath() const
{
    return LocalPath::resolve(m_folder + m_arq);
}

QString AnnexFileWriter::logPath() const
{
    return LocalPath::resolve(m_folder + QStringLiteral("log_erro_") + m_descErro + QStringLiteral(".dat"));
}

QString AnnexFileWriter::numeroLinha() const
{
    return NumeroLinha(m_seqlinha);
}

bool AnnexFileWriter::writeBytes(QFileDevice& device, const QByteArray& bytes)
{
    return writeWhole(device, bytes);
}

bool isAnnexTemporaryName(const QString& fileName)
{
    // The annex files ("A13_20163.TXT", "DPF0316S.TXT", "A420316.TXT",
    // "OBRAS.TXT", "ANEXO29.TXT") and their logs, each with ".tmp" after it.
    static const QRegularExpression name(QStringLiteral(
        "^(?:(?:A1R|A1D|A13|A14|A21|A25|PES)_\\d{5,6}|DPF\\d{3,4}S|A42\\d{3,4}|OBRAS|ANEXO\\d{2})\\.TXT\\.tmp$"
        "|^log_erro_(?:(?:A1R|A1D|A13|A14|A21|A25|PES)_\\d{5,6}|DPF\\d{3,4}S|A42\\d{3,4}|OBRAS|ANEXO\\d{2})\\.dat\\.tmp$"));
    return name.match(fileName).hasMatch();
}

int AnnexFileWriter::removeStaleTemporaries()
{
    // Marked done first, even when the folder cannot be listed, so CRIAR_ARQ tries only once per
    // run or folder.
    m_staleRemoved = true;
    const QString folder = LocalPath::resolve(m_folder);
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        // Never one this writer has open now.
        if (isAnnexTemporaryName(name) && !(m_file && m_file->file.fileName() == path)
            && !(m_log && m_log->file.fileName() == path) && QFile::remove(path))
            ++removed;
    }
    return removed;
}

void AnnexFileWriter::finishRow(GeneratedFileState state)
{
    // A later abandon, from the destructor or a scope, finds the row already closed and reports
    // nothing.
    if (!m_rowOpen)
        return;
    m_rowOpen = false;
    // Without a sink, or with a negative row index, the row is closed but not reported.
    if (!m_sink || m_ilst < 0)
        return;
    GeneratedFileResult result;
    result.date = Clock::instance().dateText();
    result.state = state;
    // A failed file reports 0 lines and 0 Kb, whatever was written before.
    if (state == GeneratedFileState::ProblemasAoRecuperar) {
        result.lines = 0;
        result.size = tamanhoKb(0);
    } else {
        result.lines = m_lines;
        result.size = tamanhoKb(m_bytes);
    }
    m_sink->fileFinished(m_ilst, result);
}

void AnnexFileWriter::abandon() noexcept
{
    // Everything is caught because this runs from the destructor and from fail, which must still
    // throw its own error.
    try {
        // Only the temporary files are deleted; the final names, and any older complete file under
        // them, are not touched.
        for (std::unique_ptr<Output>* out : {&m_file, &m_log}) {
            if (!*out)
                continue;
            (*out)->file.close();
            (*out)->file.remove();
            out->reset();
        }
        // Runs after the files go; the row turns ProblemasAoRecuperar only if it was still open.
        finishRow(GeneratedFileState::ProblemasAoRecuperar);
    } catch (...) {
    }
}

void AnnexFileWriter::fail(const QString& message)
{
    // Abandoning first means the caller never finds a temporary file or an open row after
    // AnnexFileError.
    abandon();
    throw AnnexFileError(message.toStdString());
}

void AnnexFileWriter::flushFile(Output& out)
{
    if (out.buffer.isEmpty())
        return;
    if (!writeBytes(out.file, out.buffer))
        fail(ioError(QStringLiteral("gravar"), out.finalName, writeFailureReason(out.file)));
    out.buffer.resize(0);
}

void AnnexFileWriter::CRIAR_ARQ(const QString& arqu)
{
    // A file still open is discarded first, so its row ends before the new one starts.
    abandon();
    if (!m_staleRemoved)
        removeStaleTemporaries();
    m_error = 0;
    m_arq = arqu + QStringLiteral(".TXT");
    m_descErro = arqu;
    m_seqlinha = 1;
    m_lines = 0;
    m_bytes = 0;

    // The row is reported before the file opens, so an open failure still closes that row through
    // fail.
    m_ilst = m_sink ? m_sink->fileStarted(m_arq, m_folder) : -1;
    m_rowOpen = true;

    m_file = std::make_unique<Output>();
    m_file->finalName = LocalPath::resolve(m_folder) + m_arq;
    m_file->file.setFileName(m_file->finalName + kTemporary);
    // Room for one chunk plus a line, since a flush comes only once a line takes the buffer to
    // kChunk or past it.
    m_file->buffer.reserve(kChunk + 4096);
    // Unbuffered, so QFile adds no buffer of its own and each flush's write result is checked
    // directly.
    if (!m_file->file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(ioError(QStringLiteral("criar"), m_file->finalName, openFailureReason(m_file->file)));
}

void AnnexFileWriter::writeLine(const QString& line)
{
    if (!isOpen())
        throw std::logic_error("writeLine without a started annex file");
    // Lines come whole from the record writer; one given as text is made
    // printable here, so that nothing can leave the code page or split a line.
    const QString text = cp1252::printable(line);
    cp1252::appendEncoded(m_file->buffer, text);
    lineAppended(text.size());
}

void AnnexFileWriter::writeEncodedLine(const QByteArray& line)
{
    if (!isOpen())
        throw std::logic_error("writeLine without a started annex file");
    // Appended as given: no conversion or control-character replacement happens here.
    m_file->buffer.append(line);
    lineAppended(line.size());
}

void AnnexFileWriter::lineAppended(qsizetype size)
{
    QByteArray& buffer = m_file->buffer;
    // Each CR LF is counted in m_bytes: a 10-byte line adds 12.
    buffer.append("\r\n", 2);
    m_bytes += size + 2;
    ++m_lines;
    // seqlinha is the number of the next line: 1 before any line, 2 after the first, which logErro
    // reports.
    ++m_seqlinha;
    // The hook fires only after a real flush, once per chunk, with more lines possibly to come.
    if (buffer.size() >= kChunk) {
        flushFile(*m_file);
        if (g_partWritten)
            g_partWritten(*this);
    }
}

void AnnexFileWriter::FECHA_ARQ()
{
    if (!isOpen())
        throw std::logic_error("FECHA_ARQ without a started annex file");
    // Both outputs are flushed and closed before any rename, so a write or close failure leaves
    // every old file in place.
    for (Output* out : {m_file.get(), m_log.get()}) {
        if (!out)
            continue;
        flushFile(*out);
        out->file.close();
        // A close error counts as a failed write, since the file may not be complete.
        if (out->file.error() != QFileDevice::NoError)
            fail(ioError(QStringLiteral("gravar"), out->finalName, writeFailureReason(out->file)));
    }

    // The complete file and log take the place of the old ones; a name that
    // differs only in case is the old file too.
    const auto putInPlace = [this](Output& out, const QString& nameText) {
        // The name resolved from the folder text may find an old file whose name differs only in
        // case; it is removed after the rename.
        const QString stale = LocalPath::resolve(nameText);
        if (std::rename(QFile::encodeName(out.file.fileName()).constData(),
                        QFile::encodeName(out.finalName).constData())
            != 0)
            fail(ioError(QStringLiteral("gravar"), out.finalName, writeFailureReason(errno)));
        // Only a different path is removed, so the file just renamed is never deleted.
        if (stale != out.finalName)
            QFile::remove(stale);
    };
    const QString logText = m_folder + QStringLiteral("log_erro_") + m_descErro + QStringLiteral(".dat");
    // The log is settled before the main file: if an old log cannot be removed, the run stops
    // while the old file still stands.
    if (m_log) {
        putInPlace(*m_log, logText);
    } else if (!LocalPath::removeFile(logText)) {
        // A stale log must never stand beside a clean new file.
        fail(ioError(QStringLiteral("excluir"), LocalPath::resolve(logText), QString()));
    }
    putInPlace(*m_file, m_folder + m_arq);
    // Outputs are dropped before finishRow, so isOpen is false once the row gets its final state.
    m_file.reset();
    m_log.reset();
    finishRow(m_error != 0 ? GeneratedFileState::CriadoComErros : GeneratedFileState::GeradoComSucesso);
}

void AnnexFileWriter::Log_erro(const QString& /*arquiv*/, const QString& reg, int seq, const QString& tabela,
                               const QString& campo, int erro)
{
    if (!isOpen())
        throw std::logic_error("Log_erro without a started annex file");
    // The log is created at the first problem only, so a clean file never gets one.
    if (!m_log) {
        m_log = std::make_unique<Output>();
        m_log->finalName = LocalPath::resolve(m_folder) + QStringLiteral("log_erro_") + m_descErro
            + QStringLiteral(".dat");
        m_log->file.setFileName(m_log->finalName + kTemporary);
        if (!m_log->file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            fail(ioError(QStringLiteral("criar"), m_log->finalName, openFailureReason(m_log->file)));
    }
    cp1252::appendEncoded(m_log->buffer, logErroLinha(reg, seq, tabela, campo, erro));
    m_log->buffer.append("\r\n", 2);
    if (m_log->buffer.size() >= kChunk)
        flushFile(*m_log);
    // m_error counts this file's problems and is reset by CRIAR_ARQ; m_error2 stays 1 until
    // beginRun.
    ++m_error;
    m_error2 = 1;
}

void AnnexFileWriter::logErro(const QString& reg, int erro, const QString& campo, const QString& tabela)
{
    Log_erro(QString(), reg, m_seqlinha, tabela, campo, erro);
}

} // namespace qolt
