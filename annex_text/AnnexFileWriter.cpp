#include "annex_text/AnnexFileWriter.h"

#include "platform/system/Clock.h"
#include "annex_text/TextFormatters.h"
#include "platform/files/LocalPath.h"
#include "platform/text/Cp1252.h"

#include <QFile>
#include <QFileInfo>

namespace qolt {

namespace {

void writeAndFlush(QFile& file, const QString& text)
{
    const QByteArray bytes = cp1252::encode(text);
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw AnnexFileError(QStringLiteral("Erro de E/S ao gravar o arquivo %1: %2")
                                 .arg(file.fileName(), file.errorString())
                                 .toStdString());
}

} // namespace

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

QString logErroLinha(const QString& reg, int seq, const QString& tabela, const QString& campo, int erro)
{
    const QString head = QStringLiteral("Registro:") + reg + QStringLiteral(" Sequência:") + QString::number(seq);
    if (erro == 7)
        return head + QStringLiteral(" Erro: ") + campo + QStringLiteral(" Nº ") + tabela + QStringLiteral(" Inválido");
    return head + QStringLiteral(" Erro:") + QString::number(erro) + QStringLiteral(" Descrição do Erro: ")
        + logErroDescricao(erro) + QStringLiteral("(Campo:") + campo + QLatin1Char(')');
}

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
    return lines + (pending ? 1 : 0);
}

int QuantasLin(const QString& nomeDoArquivo)
{
    const int n = contaLinhas(nomeDoArquivo);
    return n > 0 ? n - 1 : 0;
}

QString tamanhoKb(qint64 bytes)
{
    qint64 q = bytes / 1024;
    const qint64 r = bytes % 1024;
    if (r * 2 > 1024 || (r * 2 == 1024 && q % 2 != 0))
        ++q;
    return QString::number(q) + QStringLiteral(" Kb");
}

AnnexFileWriter::AnnexFileWriter(GeneratedFilesSink* sink) : m_sink(sink) {}

AnnexFileWriter::~AnnexFileWriter()
{
    closeFile();
}

void AnnexFileWriter::setOutputFolder(const QString& edtLocal)
{
    m_folder = LocalPath::withTrailingSeparator(edtLocal);
}

bool AnnexFileWriter::isOpen() const
{
    return m_file && m_file->isOpen();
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

void AnnexFileWriter::closeFile()
{
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
}

void AnnexFileWriter::CRIAR_ARQ(const QString& arqu)
{
    closeFile();
    m_error = 0;
    m_arq = arqu + QStringLiteral(".TXT");
    m_descErro = arqu;
    m_seqlinha = 1;

    const QString logText = m_folder + QStringLiteral("log_erro_") + m_descErro + QStringLiteral(".dat");
    const QString fileText = m_folder + m_arq;
    // A stale log must never stand beside a clean new file.
    if (!LocalPath::removeFile(logText))
        throw AnnexFileError(QStringLiteral("Erro de E/S ao excluir o arquivo %1").arg(LocalPath::resolve(logText)).toStdString());
    if (!LocalPath::removeFile(fileText))
        throw AnnexFileError(QStringLiteral("Erro de E/S ao excluir o arquivo %1").arg(LocalPath::resolve(fileText)).toStdString());

    m_ilst = m_sink ? m_sink->fileStarted(m_arq, m_folder) : -1;

    m_file = std::make_unique<QFile>(LocalPath::resolve(fileText));
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString why = m_file->errorString();
        m_file.reset();
        throw AnnexFileError(QStringLiteral("Erro de E/S ao criar o arquivo %1: %2")
                                 .arg(LocalPath::resolve(fileText), why)
                                 .toStdString());
    }
}

void AnnexFileWriter::writeLine(const QString& line)
{
    if (!isOpen())
        throw std::logic_error("writeLine without a started annex file");
    writeAndFlush(*m_file, line + QStringLiteral("\r\n"));
    ++m_seqlinha;
}

void AnnexFileWriter::FECHA_ARQ()
{
    const QString path = filePath();
    closeFile();

    GeneratedFileResult result;
    result.lines = contaLinhas(path);
    result.date = Clock::instance().dateText();
    const QFileInfo info(path);
    result.size = info.exists() ? tamanhoKb(info.size()) : QStringLiteral("1 Kb");
    result.state = m_error != 0 ? GeneratedFileState::CriadoComErros : GeneratedFileState::GeradoComSucesso;
    if (m_sink && m_ilst >= 0)
        m_sink->fileFinished(m_ilst, result);
}

void AnnexFileWriter::Log_erro(const QString& /*arquiv*/, const QString& reg, int seq, const QString& tabela,
                               const QString& campo, int erro)
{
    if (m_descErro.isEmpty())
        throw std::logic_error("Log_erro without a started annex file");
    QFile log(logPath());
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        throw AnnexFileError(QStringLiteral("Erro de E/S ao gravar o arquivo %1: %2")
                                 .arg(log.fileName(), log.errorString())
                                 .toStdString());
    writeAndFlush(log, logErroLinha(reg, seq, tabela, campo, erro) + QStringLiteral("\r\n"));
    log.close();
    ++m_error;
    m_error2 = 1;
}

void AnnexFileWriter::logErro(const QString& reg, int erro, const QString& campo, const QString& tabela)
{
    Log_erro(QString(), reg, m_seqlinha, tabela, campo, erro);
}

QString AnnexFileWriter::tamValor(const Decimal& valor, int tamanho, const QString& reg, const QString& campo)
{
    bool overflow = false;
    const QString field = TamValor(valor, tamanho, &overflow);
    if (overflow)
        logErro(reg, InformacaoInvalida, campo + QLatin1Char(' ') + TextoValor(valor));
    return field;
}

} // namespace qolt
