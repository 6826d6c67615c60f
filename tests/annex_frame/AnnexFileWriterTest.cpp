#include "annex_text/AnnexFileWriter.h"
#include "annex_text/Clock.h"
#include "annex_text/TextFormatters.h"
#include "app/GeneratedFilesList.h"
#include "platform/dialogs/DialogService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

using namespace qolt;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class AnnexFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The user's folder text ends with a separator, as the main window keeps it.
        writer.setOutputFolder(dir.path() + '/');
        writer.beginRun();
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // A small file: header, three records (the second with an empty field), trailer.
    void writeSample(bool withProblem)
    {
        writer.CRIAR_ARQ("A13_20161");
        writer.setSeqlinha(1);
        writer.writeLine("0" + TamString("A13_20161", 10) + "20161O" + clock.dateText() + clock.timeText()
                         + writer.numeroLinha());
        for (int i = 1; i <= 3; ++i) {
            if (withProblem && i == 2)
                writer.logErro("1", CampoVazio, "CONTRATO");
            writer.writeLine("1" + TamValor(Decimal(i * 100), 14) + writer.numeroLinha());
        }
        writer.writeLine("9" + Vazio(3) + writer.numeroLinha());
        writer.FECHA_ARQ();
    }

    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2016, 3, 7), QTime(9, 5, 1))};
    GeneratedFilesModel list;
    AnnexFileWriter writer{&list};
};

} // namespace

TEST_F(AnnexFileWriterTest, CleanFileIsListedWithItsLinesAndBytes)
{
    writeSample(false);

    const QByteArray expected = "0A13_20161 20161O07/03/201609:05:010000000001\r\n"
                                "1000000000100000000000002\r\n"
                                "1000000000200000000000003\r\n"
                                "1000000000300000000000004\r\n"
                                "9   0000000005\r\n";
    EXPECT_EQ(readAll(path("A13_20161.TXT")), expected);
    EXPECT_EQ(writer.seqlinha(), 6);

    ASSERT_EQ(list.rowCount(), 1);
    const auto& row = list.row(0);
    EXPECT_EQ(row.name, "A13_20161.TXT");
    EXPECT_EQ(row.lines, "5");
    EXPECT_EQ(row.date, "07/03/2016");
    EXPECT_EQ(row.size, "0 Kb");
    EXPECT_EQ(row.state, GeneratedFileState::GeradoComSucesso);
    EXPECT_EQ(generatedFileStateText(row.state), "Arquivo Gerado com Sucesso");
    EXPECT_EQ(writer.error2(), 0);
    EXPECT_FALSE(QFile::exists(path("log_erro_A13_20161.dat")));
}

TEST_F(AnnexFileWriterTest, LogLinesAreExactCp1252Bytes)
{
    writer.CRIAR_ARQ("A13_20161");
    writer.Log_erro("ignored", "3", 5, "", "CONTRATO", 1);
    writer.Log_erro("", "2", 12, "TABRECEITA", "1112.01", 7);
    writer.Log_erro("", "1", 2, "", "X", 0);
    writer.FECHA_ARQ();

    const QByteArray bytes = readAll(path("log_erro_A13_20161.dat"));
    const QByteArray want = QByteArray("Registro:3 Sequ\xEA" "ncia:5 Erro:1 Descri\xE7\xE3o do Erro: Campo Vazio(Campo:CONTRATO)\r\n")
        + "Registro:2 Sequ\xEA" "ncia:12 Erro: 1112.01 N\xBA TABRECEITA Inv\xE1lido\r\n"
        + "Registro:1 Sequ\xEA" "ncia:2 Erro:0 Descri\xE7\xE3o do Erro: (Campo:X)\r\n";
    EXPECT_EQ(bytes, want);
    EXPECT_EQ(writer.error(), 3);
    EXPECT_EQ(writer.error2(), 1);
    EXPECT_EQ(list.row(0).state, GeneratedFileState::CriadoComErros);
}

TEST_F(AnnexFileWriterTest, ProblemMarksFileAndRunButNextFileStartsClean)
{
    writeSample(true);
    EXPECT_EQ(list.row(0).state, GeneratedFileState::CriadoComErros);
    EXPECT_EQ(list.row(0).lines, "5");
    EXPECT_EQ(readAll(path("log_erro_A13_20161.dat")),
              QByteArray("Registro:1 Sequ\xEA" "ncia:3 Erro:1 Descri\xE7\xE3o do Erro: Campo Vazio(Campo:CONTRATO)\r\n"));

    writer.CRIAR_ARQ("DPF1216S");
    writer.writeLine("0");
    writer.FECHA_ARQ();
    EXPECT_EQ(writer.error(), 0);
    EXPECT_EQ(writer.error2(), 1) << "the run keeps its error flag";
    EXPECT_EQ(list.row(1).state, GeneratedFileState::GeradoComSucesso);
}

TEST_F(AnnexFileWriterTest, AmountWiderThanItsFieldIsLoggedWithCode4)
{
    writer.CRIAR_ARQ("A14_20161");
    EXPECT_EQ(writer.tamValor(Decimal::parse("1234.56"), 14, "1", "VALOR"), "00000000123456");
    EXPECT_EQ(writer.error(), 0);
    writer.writeLine("1");
    EXPECT_EQ(writer.tamValor(Decimal::parse("-123456789012.34"), 14, "1", "VALOR"), "12345678901234");
    writer.FECHA_ARQ();
    EXPECT_EQ(readAll(path("log_erro_A14_20161.dat")),
              QByteArray("Registro:1 Sequ\xEA" "ncia:2 Erro:4 Descri\xE7\xE3o do Erro: Informa\xE7\xE3o do Registro Inv\xE1lida"
                         "(Campo:VALOR -123456789012.34)\r\n"));
    EXPECT_EQ(list.row(0).state, GeneratedFileState::CriadoComErros);
}

TEST_F(AnnexFileWriterTest, StartingAFileRemovesStaleFileAndLogEvenInOtherCase)
{
    writeFile(path("LOG_ERRO_A13_20161.DAT"), "old problem\r\n");
    writeFile(path("a13_20161.txt"), "old content\r\n");
    writeSample(false);

    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{"A13_20161.TXT"});
    EXPECT_EQ(list.row(0).state, GeneratedFileState::GeradoComSucesso);
}

TEST_F(AnnexFileWriterTest, UnwritableFolderRaisesAndRowStaysBeingFilled)
{
    writer.setOutputFolder(path("missing") + "/");
    EXPECT_THROW(writer.CRIAR_ARQ("A13_20161"), AnnexFileError);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.row(0).state, GeneratedFileState::SendoPreenchido);
}

TEST(AnnexFileHelpers, LineCountsAndSizes)
{
    QTemporaryDir dir;
    const QString f = QDir(dir.path()).filePath("x.txt");
    const struct {
        QByteArray content;
        int lines;
    } files[] = {{"", 0}, {"a\r\n", 1}, {"a\r\nb\r\nc\r\n", 3}, {"a\r\nb", 2}, {"a\nb\n", 2}};
    for (const auto& c : files) {
        writeFile(f, c.content);
        EXPECT_EQ(contaLinhas(f), c.lines) << c.content.constData();
        EXPECT_EQ(QuantasLin(f), c.lines > 0 ? c.lines - 1 : 0) << c.content.constData();
    }
    EXPECT_EQ(QuantasLin(QDir(dir.path()).filePath("none.txt")), 0);

    EXPECT_EQ(tamanhoKb(0), "0 Kb");
    EXPECT_EQ(tamanhoKb(512), "0 Kb");   // half: to even 0
    EXPECT_EQ(tamanhoKb(513), "1 Kb");
    EXPECT_EQ(tamanhoKb(1536), "2 Kb");  // 1.5: to even 2
    EXPECT_EQ(tamanhoKb(2560), "2 Kb");  // 2.5: to even 2
    EXPECT_EQ(tamanhoKb(2561), "3 Kb");
}

// ---- list of generated files --------------------------------------------

class GeneratedFilesListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writer.setOutputFolder(dir.path() + '/');
    }
    void select(int row)
    {
        auto* sel = list.lstArqs()->selectionModel();
        sel->setCurrentIndex(list.model()->index(row, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QTemporaryDir dir;
    ScriptedDialogService dialogs;
    GeneratedFilesList list;
    AnnexFileWriter writer{&list};
};

TEST_F(GeneratedFilesListTest, DoubleClickOpensTheRowsOwnLog)
{
    writer.CRIAR_ARQ("A13_20161");
    writer.logErro("1", CampoVazio, "CONTRATO");
    writer.FECHA_ARQ();
    writer.CRIAR_ARQ("DPF1216S");
    writer.FECHA_ARQ();

    list.lstArqsDblClick(); // nothing selected
    EXPECT_TRUE(dialogs.openedDocuments().isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    select(0);
    list.lstArqsDblClick();
    EXPECT_EQ(dialogs.openedDocuments(), QStringList{QDir(dir.path()).filePath("log_erro_A13_20161.dat")});
    EXPECT_TRUE(dialogs.shown().isEmpty());

    select(1);
    list.lstArqsDblClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Erro");
    EXPECT_EQ(dialogs.shown()[0].request.text, QStringLiteral("Arquivo de Log não Encontrado!"));
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Warning);
    EXPECT_EQ(dialogs.openedDocuments().size(), 1);

    // A desktop that cannot open the log: the message tells where it is.
    dialogs.clear();
    dialogs.failOpening();
    select(0);
    list.lstArqsDblClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Erro");
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Warning);
    EXPECT_TRUE(dialogs.shown()[0].request.text.endsWith(
        QDir::toNativeSeparators(QDir(dir.path()).filePath("log_erro_A13_20161.dat"))))
        << dialogs.shown()[0].request.text.toStdString();
}

TEST_F(GeneratedFilesListTest, ColumnsStatesAndClear)
{
    auto* m = list.model();
    ASSERT_EQ(m->columnCount(), 4);
    const QStringList headers{"Arquivo Gerado", "Linhas", "Data", "Tamanho"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), headers[c]);

    int closed = 0;
    QObject::connect(&list, &GeneratedFilesList::fileClosed, [&](int) { ++closed; });
    writer.CRIAR_ARQ("OBRAS");
    EXPECT_EQ(m->data(m->index(0, 0), Qt::UserRole).toInt(), int(GeneratedFileState::SendoPreenchido));
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    writer.writeLine("0");
    writer.FECHA_ARQ();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), "1");
    EXPECT_EQ(m->data(m->index(0, 0), Qt::UserRole).toInt(), int(GeneratedFileState::GeradoComSucesso));
    list.clear();
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(logFileNameFor("A13_20161.TXT"), "log_erro_A13_20161.dat");
}
