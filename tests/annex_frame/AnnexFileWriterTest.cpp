/*
 * Tests AnnexFileWriter, which starts an annex text file with CRIAR_ARQ, takes lines through
 * writeLine with numbers from numeroLinha, logs problems into a log_erro_<name>.dat file in
 * CP1252, and ends the file with FECHA_ARQ or an AnnexFileScope. Each file is reported as a row of
 * a GeneratedFilesModel or GeneratedFilesList. error() counts the logged problems of one file,
 * while error2() stays set for the whole run. The tests check exact bytes, and that a failed file
 * leaves any older file and log untouched and is reported in Portuguese. They also cover the
 * removal of stale and temporary files, the line and size helpers, and the list's double-click,
 * columns and states.
 */
#include "annex_text/AnnexFileWriter.h"
#include "platform/system/Clock.h"
#include "annex_text/TextFormatters.h"
#include "annex_text/layout/RecordWriter.h"
#include "app/GeneratedFilesList.h"
#include "platform/dialogs/DialogService.h"
#include "support/RefusingSystem.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

#include <iostream>

using namespace qolt;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a path with no file reads
// as empty content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// A failing ASSERT here ends only this helper, not the test that called it.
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
        // The run is begun once here; a test that needs a fresh run calls beginRun again.
        writer.beginRun();
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // A small file: header, three records (the second with an empty field), trailer.
    void writeSample(bool withProblem)
    {
        writer.CRIAR_ARQ("A13_20161");
        // numeroLinha then gives 0000000001 for the header, and each writeLine moves on one, so
        // after five lines seqlinha is 6.
        writer.setSeqlinha(1);
        writer.writeLine("0" + TamString("A13_20161", 10) + "20161O" + clock.dateText() + clock.timeText()
                         + writer.numeroLinha());
        for (int i = 1; i <= 3; ++i) {
            // The problem is logged before the second record is written, so the log shows sequence
            // 3, the line about to be written.
            if (withProblem && i == 2)
                writer.logErro("1", CampoVazio, "CONTRATO");
            // Decimal(100) in 14 positions is 00000000010000, as the expected bytes show.
            writer.writeLine("1" + TamValor(Decimal(i * 100), 14) + writer.numeroLinha());
        }
        writer.writeLine("9" + Vazio(3) + writer.numeroLinha());
        writer.FECHA_ARQ();
    }

    QTemporaryDir dir;
    // The header's date and time come from here: 07/03/2016 and 09:05:01.
    FixedClock clock{QDateTime(QDate(2016, 3, 7), QTime(9, 5, 1))};
    GeneratedFilesModel list;
    // The writer reports each file it starts as a row of list.
    AnnexFileWriter writer{&list};
};

} // namespace

TEST_F(AnnexFileWriterTest, CleanFileIsListedWithItsLinesAndBytes)
{
    writeSample(false);

    // TamString pads the name to ten with one blank, Vazio(3) is three blanks, and every line ends
    // with CRLF.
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
    // Lines and size are texts: five lines, and a file of a few hundred bytes shows as 1 Kb.
    EXPECT_EQ(row.lines, "5");
    EXPECT_EQ(row.date, "07/03/2016");
    EXPECT_EQ(row.size, "1 Kb");  // a few bytes
    EXPECT_EQ(row.state, GeneratedFileState::GeradoComSucesso);
    EXPECT_EQ(generatedFileStateText(row.state), "Arquivo Gerado com Sucesso");
    EXPECT_EQ(writer.error2(), 0);
    // Nothing was logged, so no log file exists.
    EXPECT_FALSE(QFile::exists(path("log_erro_A13_20161.dat")));
}

TEST_F(AnnexFileWriterTest, LogLinesAreExactCp1252Bytes)
{
    writer.CRIAR_ARQ("A13_20161");
    // An unused first text, then record, sequence, table, field text and error code; with no
    // table, the field goes into (Campo:...) after the error's description.
    writer.Log_erro("ignored", "3", 5, "", "CONTRATO", 1);
    // With a table, the line takes another form: the field text, then the table name.
    writer.Log_erro("", "2", 12, "TABRECEITA", "1112.01", 7);
    writer.Log_erro("", "1", 2, "", "X", 0);
    writer.FECHA_ARQ();

    const QByteArray bytes = readAll(path("log_erro_A13_20161.dat"));
    // The accented letters are single CP1252 bytes, written here as escapes.
    const QByteArray want = QByteArray("Registro:3 Sequ\xEA" "ncia:5 Erro:1 Descri\xE7\xE3o do Erro: Campo Vazio(Campo:CONTRATO)\r\n")
        + "Registro:2 Sequ\xEA" "ncia:12 Erro: 1112.01 N\xBA TABRECEITA Inv\xE1lido\r\n"
        + "Registro:1 Sequ\xEA" "ncia:2 Erro:0 Descri\xE7\xE3o do Erro: (Campo:X)\r\n";
    EXPECT_EQ(bytes, want);
    // error() counts this file's three problems, while error2() is just 1 for the run.
    EXPECT_EQ(writer.error(), 3);
    EXPECT_EQ(writer.error2(), 1);
    EXPECT_EQ(list.row(0).state, GeneratedFileState::CriadoComErros);
}

TEST_F(AnnexFileWriterTest, ControlCharactersInALoggedTextKeepOneProblemOnOneLine)
{
    // A process number or a name quoted in the text, with a line break, a lone
    // CR or another control character inside, a tab among them: each a blank.
    writer.CRIAR_ARQ("A25_20163");
    // The CRLF inside becomes two blanks, keeping the problem on one log line.
    writer.Log_erro("", "1", 5, "DESPES", QStringLiteral("EMPENHO 305 PROCESSO ADT\r\n05/2016"), 3);
    // A lone LF in the table name, a lone CR, a 0x01 byte and a tab in the field: each turns into
    // one blank.
    writer.Log_erro("", "2", 6, QStringLiteral("TAB\nRECEITA"), QStringLiteral("11\r12\x01\t3"), 7);
    writer.FECHA_ARQ();

    const QByteArray bytes = readAll(path("log_erro_A25_20163.dat"));
    const QByteArray want =
        QByteArray("Registro:1 Sequ\xEA" "ncia:5 Erro:3 Descri\xE7\xE3o do Erro: Registro n\xE3o Encontrado"
                   "(Campo:EMPENHO 305 PROCESSO ADT  05/2016)\r\n")
        + "Registro:2 Sequ\xEA" "ncia:6 Erro: 11 12  3 N\xBA TAB RECEITA Inv\xE1lido\r\n";
    EXPECT_EQ(bytes, want);
    // Exactly two line ends, one per problem.
    EXPECT_EQ(bytes.count("\r\n"), 2);
    EXPECT_EQ(writer.error(), 2);
}

TEST_F(AnnexFileWriterTest, ProblemMarksFileAndRunButNextFileStartsClean)
{
    writeSample(true);
    // The problem marks this file's row, and its five lines are still counted.
    EXPECT_EQ(list.row(0).state, GeneratedFileState::CriadoComErros);
    EXPECT_EQ(list.row(0).lines, "5");
    EXPECT_EQ(readAll(path("log_erro_A13_20161.dat")),
              QByteArray("Registro:1 Sequ\xEA" "ncia:3 Erro:1 Descri\xE7\xE3o do Erro: Campo Vazio(Campo:CONTRATO)\r\n"));

    writer.CRIAR_ARQ("DPF1216S");
    writer.writeLine("0");
    writer.FECHA_ARQ();
    // error() starts again at 0 for the new file.
    EXPECT_EQ(writer.error(), 0);
    EXPECT_EQ(writer.error2(), 1) << "the run keeps its error flag";
    EXPECT_EQ(list.row(1).state, GeneratedFileState::GeradoComSucesso);
}

TEST_F(AnnexFileWriterTest, AmountWiderThanItsFieldIsLoggedWithCode4)
{
    // A record of the literal 1 in one position and the amount VALOR, with no line number.
    static const layout::RecordLayout record("1", {layout::literal("TIPO", "1", 1), layout::amount("VALOR")});
    writer.CRIAR_ARQ("A14_20161");
    layout::RecordWriter r(writer, record);
    // 1234.56 is written as 00000000123456 and nothing is logged.
    r.set("VALOR", Decimal::parse("1234.56")).write();
    EXPECT_EQ(writer.error(), 0);
    // Wider than its field: the last 14 characters, the sign lost, and logged.
    r.set("VALOR", Decimal::parse("-123456789012.34")).write();
    writer.FECHA_ARQ();
    // -12345678901234 in cents is fifteen characters with its sign; dropping the first leaves
    // 12345678901234.
    EXPECT_EQ(readAll(path("A14_20161.TXT")), QByteArray("100000000123456\r\n112345678901234\r\n"));
    EXPECT_EQ(readAll(path("log_erro_A14_20161.dat")),
              QByteArray("Registro:1 Sequ\xEA" "ncia:2 Erro:4 Descri\xE7\xE3o do Erro: Informa\xE7\xE3o do Registro Inv\xE1lida"
                         "(Campo:VALOR -123456789012.34)\r\n"));
    EXPECT_EQ(list.row(0).state, GeneratedFileState::CriadoComErros);
}

TEST_F(AnnexFileWriterTest, StartingAFileRemovesStaleFileAndLogEvenInOtherCase)
{
    // An older file and log named in other letter cases: starting the file removes them as the
    // same names.
    writeFile(path("LOG_ERRO_A13_20161.DAT"), "old problem\r\n");
    writeFile(path("a13_20161.txt"), "old content\r\n");
    writeSample(false);

    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    // Only the new file is left, and no log, since nothing was logged.
    EXPECT_EQ(left, QStringList{"A13_20161.TXT"});
    EXPECT_EQ(list.row(0).state, GeneratedFileState::GeradoComSucesso);
}

TEST_F(AnnexFileWriterTest, BadFolderFailsTheFileAndMarksItsRow)
{
    // A plain file whose path the second case uses as a folder.
    writeFile(path("a-file"), "not a folder\r\n");
    const struct {
        const char* name;
        QString folder;
    } cases[] = {
        {"missing folder", path("missing") + "/"},
        {"a file where the folder should be", path("a-file") + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writer.setOutputFolder(c.folder);
        const int row = list.rowCount();
        // Creating fails by throwing, but still adds the file's row with the failure state and
        // leaves the writer closed.
        EXPECT_THROW(writer.CRIAR_ARQ("A13_20161"), AnnexFileError);
        ASSERT_EQ(list.rowCount(), row + 1);
        EXPECT_EQ(list.row(row).state, GeneratedFileState::ProblemasAoRecuperar);
        EXPECT_FALSE(writer.isOpen());
    }
    // Neither case created anything: only a-file remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a-file"});
}

// A disk that fills up: writes fail once `room` bytes are used.
class FullDiskWriter : public AnnexFileWriter {
public:
    using AnnexFileWriter::AnnexFileWriter;
    // Bytes the disk still takes; writes use them up, and a write that does not fit is cut.
    qint64 room = 0;
    // When set, only writes to a log meet the limit, and other files are written normally.
    bool failLogOnly = false;

protected:
    bool writeBytes(QFileDevice& device, const QByteArray& bytes) override
    {
        // A log is recognized by its path containing log_erro_.
        const bool isLog = device.fileName().contains("log_erro_");
        if (failLogOnly && !isLog)
            return AnnexFileWriter::writeBytes(device, bytes);
        // Writes what fits, e.g. 100 bytes of a 461-byte write, and reports failure when any byte
        // was left out.
        const qint64 n = std::min<qint64>(room, bytes.size());
        device.write(bytes.left(n));
        room -= n;
        return n == bytes.size();
    }
};

TEST_F(AnnexFileWriterTest, FailedFileLeavesTheOlderCompleteFileAndLogAsTheyWere)
{
    const QByteArray oldFile = "0OLD\r\n9OLD\r\n";
    const QByteArray oldLog = "old problem\r\n";
    const struct {
        const char* name;
        int lines;       // lines written before the file is closed
        qint64 room;     // bytes the disk takes
        bool logOnly;    // only the log's writes fail
        bool dbError;    // the generator ends with an error of its own
    } cases[] = {
        {"disk full while the lines are written", 5000, 70000, false, false},
        {"disk full at the final write", 10, 100, false, false},
        {"disk full on the log", 10, 0, true, false},
        {"database error in the middle of the file", 10, 1 << 30, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same older file and log, which must come through unchanged.
        writeFile(path("A14_20161.TXT"), oldFile);
        writeFile(path("log_erro_A14_20161.dat"), oldLog);
        GeneratedFilesModel rows;
        // A fresh writer and model per case, so the only row is this case's file.
        FullDiskWriter full(&rows);
        full.setOutputFolder(dir.path());
        full.room = c.room;
        full.failLogOnly = c.logOnly;
        const auto generator = [&] {
            AnnexFileScope file(full, "A14_20161");
            for (int i = 0; i < c.lines; ++i) {
                // 459 characters plus CRLF make 461 bytes a line: 5000 lines pass 70000 bytes
                // while being written, and 10 lines, 4610 bytes, pass 100.
                full.writeLine(QString(459, QLatin1Char('1')));
                // While it is written the new file is not under the final name.
                if (i == 0) {
                    EXPECT_EQ(readAll(path("A14_20161.TXT")), oldFile);
                }
            }
            // A problem is logged in every case, so a log is always written; in the third case
            // that write is the one that fails.
            full.logErro("1", CampoVazio, "CONTRATO");
            // An exception before close: the scope must drop the new file without replacing the
            // old one.
            if (c.dbError)
                throw std::runtime_error("connection lost");
            file.close();
        };
        // A database error comes out as itself, a write failure as AnnexFileError.
        if (c.dbError)
            EXPECT_THROW(generator(), std::runtime_error);
        else
            EXPECT_THROW(generator(), AnnexFileError);
        EXPECT_EQ(readAll(path("A14_20161.TXT")), oldFile);
        EXPECT_EQ(readAll(path("log_erro_A14_20161.dat")), oldLog);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  (QStringList{"A14_20161.TXT", "log_erro_A14_20161.dat"}))
            << "no temporary file is left";
        ASSERT_EQ(rows.rowCount(), 1);
        // In every case the failed file's row is marked ProblemasAoRecuperar.
        EXPECT_EQ(rows.row(0).state, GeneratedFileState::ProblemasAoRecuperar);
    }
}

TEST_F(AnnexFileWriterTest, CompleteFileReplacesTheOldOneAndIsCountedByTheWriter)
{
    writeFile(path("A14_20161.TXT"), "0OLD\r\n");
    writer.CRIAR_ARQ("A14_20161");
    for (int i = 0; i < 3000; ++i) // more than one buffer's worth
        writer.writeLine(QString(459, QLatin1Char('1')));
    // Before FECHA_ARQ the final name still holds the old content.
    EXPECT_EQ(readAll(path("A14_20161.TXT")), QByteArray("0OLD\r\n"));
    writer.FECHA_ARQ();
    // 3000 lines of 461 bytes make 1383000 bytes; the row's size text is what tamanhoKb gives for
    // that count.
    EXPECT_EQ(QFileInfo(path("A14_20161.TXT")).size(), 3000 * 461);
    EXPECT_EQ(list.row(0).lines, "3000");
    EXPECT_EQ(list.row(0).size, tamanhoKb(3000 * 461));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"A14_20161.TXT"});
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
        // QuantasLin is one less than contaLinhas, never below 0; a path with no file gives 0.
        EXPECT_EQ(QuantasLin(f), c.lines > 0 ? c.lines - 1 : 0) << c.content.constData();
    }
    EXPECT_EQ(QuantasLin(QDir(dir.path()).filePath("none.txt")), 0);

    EXPECT_EQ(tamanhoKb(0), "0 Kb");
    EXPECT_EQ(tamanhoKb(1), "1 Kb");     // under 1 Kb, not empty
    // Any size from 1 to 1023 bytes shows as 1 Kb, even where rounding would give 0.
    EXPECT_EQ(tamanhoKb(512), "1 Kb");
    EXPECT_EQ(tamanhoKb(513), "1 Kb");
    EXPECT_EQ(tamanhoKb(1023), "1 Kb");
    EXPECT_EQ(tamanhoKb(1536), "2 Kb");  // 1.5: to even 2
    EXPECT_EQ(tamanhoKb(2560), "2 Kb");  // 2.5: to even 2
    // 2561 bytes is just over 2.5 Kb, so it rounds up to 3.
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
    // Makes row current and the only selected row, as a click would, before the double-click.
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

    // Row 0 logged a problem, so its own log is opened and no message is shown.
    select(0);
    list.lstArqsDblClick();
    EXPECT_EQ(dialogs.openedDocuments(), QStringList{QDir(dir.path()).filePath("log_erro_A13_20161.dat")});
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A file that logged nothing: it has no problems, said as information.
    select(1);
    list.lstArqsDblClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, QStringLiteral("Informação"));
    EXPECT_EQ(dialogs.shown()[0].request.text,
              QStringLiteral("O arquivo DPF1216S.TXT foi gerado sem problemas: o seu log não tem nenhuma ocorrência."));
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Information);
    // The information message opened nothing more: still only the first log.
    EXPECT_EQ(dialogs.openedDocuments().size(), 1);

    // A file written with errors whose log has gone: not found.
    dialogs.clear();
    // A file written with errors whose log was deleted gives an error message instead.
    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath("log_erro_A13_20161.dat")));
    select(0);
    list.lstArqsDblClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Erro");
    EXPECT_EQ(dialogs.shown()[0].request.text, QStringLiteral("Arquivo de Log não Encontrado!"));
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Warning);
    EXPECT_TRUE(dialogs.openedDocuments().isEmpty());
    // A13_20161 is written again so that its log exists for the next case.
    writer.CRIAR_ARQ("A13_20161");
    writer.logErro("1", CampoVazio, "CONTRATO");
    writer.FECHA_ARQ();
    dialogs.clear();

    // A desktop that cannot open the log: the message tells where it is.
    dialogs.clear();
    // From here on, opening a document fails.
    dialogs.failOpening();
    select(0);
    list.lstArqsDblClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].request.caption, "Erro");
    EXPECT_EQ(dialogs.shown()[0].request.icon, DialogIcon::Warning);
    // The message ends with the log's path in the platform's separators.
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
    // closed counts the list's fileClosed signals; one FECHA_ARQ gives one.
    QObject::connect(&list, &GeneratedFilesList::fileClosed, [&](int) { ++closed; });
    writer.CRIAR_ARQ("OBRAS");
    // While the file is open, its row holds the filling state in UserRole and shows an icon.
    EXPECT_EQ(m->data(m->index(0, 0), Qt::UserRole).toInt(), int(GeneratedFileState::SendoPreenchido));
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    writer.writeLine("0");
    writer.FECHA_ARQ();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), "1");
    EXPECT_EQ(m->data(m->index(0, 0), Qt::UserRole).toInt(), int(GeneratedFileState::GeradoComSucesso));
    list.clear();
    EXPECT_EQ(m->rowCount(), 0);
    // log_erro_ plus the name, with .TXT turned into .dat.
    EXPECT_EQ(logFileNameFor("A13_20161.TXT"), "log_erro_A13_20161.dat");
}

// A real disk that fills up while the file is written (a write that it cuts
// short, then one it refuses): the run ends saying so, not with an unknown
// error, and the older complete file stays.
TEST_F(AnnexFileWriterTest, FullDiskIsSaidAsSuch)
{
    // A small tmpfs that fills up; without root it cannot be mounted and the test is skipped.
    test::SmallDisk disk(100);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    writeFile(disk.path("A14_20161.TXT"), "0OLD\r\n");
    AnnexFileWriter full;
    full.setOutputFolder(disk.path(QString()));
    try {
        AnnexFileScope file(full, "A14_20161");
        // 1000 lines of 461 bytes, far more than the small disk takes.
        for (int i = 0; i < 1000; ++i)
            full.writeLine(QString(459, QLatin1Char('1')));
        file.close();
        // Reached only if close reported success despite the full disk.
        ADD_FAILURE() << "the file was reported as written";
    } catch (const AnnexFileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("disco cheio")) << e.what();
    }
    EXPECT_EQ(readAll(disk.path("A14_20161.TXT")), QByteArray("0OLD\r\n"));
}

// An annex file the system refuses to create for too many open files, in the
// program (its own limit reached) or in the whole system: the run ends saying
// so, never as a full disk.
TEST_F(AnnexFileWriterTest, TooManyOpenFilesIsSaidAsSuchNeverAsAFullDisk)
{
    using Work = std::function<QString()>;
    const struct {
        const char* name;
        // Runs the work under the refusal and returns its result, or nothing when the refusal
        // cannot be set up.
        std::function<std::optional<QString>(const Work&)> in;
        QString reason;
    } cases[] = {
        {"the program's own limit reached", test::withNoFileToSpare,
         QStringLiteral("arquivos abertos demais neste programa")},
        {"the system's table full",
         [](const Work& work) { return test::inRefusingSystem(test::Refused::Opens, ENFILE, work); },
         QStringLiteral("arquivos abertos demais no sistema")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The work returns the error's text, or (created) when the file was made, so both outcomes
        // compare as text.
        const std::optional<QString> told = c.in([this] {
            try {
                writer.CRIAR_ARQ("A14_20161");
                return QStringLiteral("(created)");
            } catch (const AnnexFileError& e) {
                return QString::fromUtf8(e.what());
            }
        });
        if (!told) {
            ADD_FAILURE() << "the refusal cannot be set up here (seccomp, a limit of open files)";
            continue;
        }
        // The message names the file's full path and this case's reason.
        EXPECT_EQ(*told, QStringLiteral("Erro de E/S ao criar o arquivo %1: %2").arg(path("A14_20161.TXT"), c.reason));
    }
    // No file was created in either case.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The temporary files that a killed run left are removed when the next run
// writes its first file into the folder; only this writer's names are.
TEST_F(AnnexFileWriterTest, TemporaryFilesOfAKilledRunGoAtTheNextRun)
{
    // The DPF and A42 names carry three or four digits (the run's own have
    // four: bimester and year); two or five are none of this writer's.
    const QStringList stale{"A14_20163.TXT.tmp", "log_erro_A14_20163.dat.tmp", "A1R_201606.TXT.tmp",
                            "PES_20163.TXT.tmp", "DPF316S.TXT.tmp", "A42316.TXT.tmp", "OBRAS.TXT.tmp",
                            "log_erro_OBRAS.dat.tmp", "ANEXO29.TXT.tmp", "DPF0316S.TXT.tmp",
                            "log_erro_DPF0316S.dat.tmp", "log_erro_DPF316S.dat.tmp", "A420316.TXT.tmp",
                            "log_erro_A420316.dat.tmp", "log_erro_A42316.dat.tmp"};
    // Kept: finished files, lower-case names, other endings or prefixes, other writers' names and
    // names whose digits do not fit.
    const QStringList others{"A14_20163.TXT", "log_erro_A14_20163.dat", "a14_20163.txt.tmp", "NOTAS.tmp",
                             "A14_20163.TXT.tmp.bak", "log_erro_PPA.dat.tmp", "PPA.XML.tmp", "A14_2016.TXT.tmp",
                             "ANEXO29.TXT.tmp2", "xA13_20161.TXT.tmp", "DPF16S.TXT.tmp", "log_erro_DPF16S.dat.tmp",
                             "log_erro_DPF03161S.dat.tmp", "log_erro_DPF0316.dat.tmp", "log_erro_A4216.dat.tmp",
                             "log_erro_A4203161.dat.tmp"};
    for (const QString& name : stale + others)
        writeFile(path(name), "x");
    for (const QString& name : stale)
        EXPECT_TRUE(isAnnexTemporaryName(name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_FALSE(isAnnexTemporaryName(name)) << name.toStdString();

    // A new run begins after the stale names exist, so writeSample's file is its first and clears
    // them.
    writer.beginRun();
    writeSample(false);
    // Every kept name stays, together with the new A13_20161.TXT.
    QStringList expected = others + QStringList{"A13_20161.TXT"};
    expected.sort();
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, expected);
}

// An output folder that cannot take the file is said in Portuguese, naming the
// folder (or the file standing in its place) and what to do; nothing of the
// system's English reaches the user.
TEST_F(AnnexFileWriterTest, AFolderThatTakesNoFileIsSaidAsSuchNamingIt)
{
    writeFile(path("ARQUIVO"), "not a folder");
    writeFile(path("DADOS.ZIP"), "an archive, not a folder");
    test::SmallDisk disk(1024);
    // The read-only case runs only when a small disk can be mounted and made read-only.
    const bool readOnlyDisk = disk.mounted() && disk.makeReadOnly();
    QTemporaryDir closed;
    ASSERT_TRUE(closed.isValid());
    // Read and enter only, no writing, for the permission case.
    ASSERT_TRUE(QFile::setPermissions(closed.path(), QFile::ReadOwner | QFile::ExeOwner));
    const struct {
        const char* name;
        QString folder;
        QString userSees;
        bool possible;
    } cases[] = {
        {"a file in place of the folder", path("ARQUIVO") + '/',
         QStringLiteral("\"%1\" é um arquivo, não uma pasta").arg(path("ARQUIVO")), true},
        {"a folder below a file", path("ARQUIVO/SUB") + '/',
         QStringLiteral("\"%1\" é um arquivo, não uma pasta").arg(path("ARQUIVO")), true},
        {"a folder two levels below a file", path("DADOS.ZIP/2016/BIM3") + '/',
         QStringLiteral("\"%1\" é um arquivo, não uma pasta").arg(path("DADOS.ZIP")), true},
        {"a missing folder", path("FALTA") + '/', QStringLiteral("a pasta \"%1\" não existe").arg(path("FALTA")), true},
        {"a read-only disk", disk.path(QString()),
         QStringLiteral("a pasta \"%1\" está num disco somente para leitura").arg(QDir(disk.path(QString())).absolutePath()),
         readOnlyDisk},
        {"a folder without permission to write", closed.path() + '/',
         QStringLiteral("não há permissão para gravar na pasta \"%1\"").arg(closed.path()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.possible) {
            // A printed note instead of GTEST_SKIP, which would end the whole test and drop the
            // later cases.
            std::cout << "[  SKIPPED ] " << c.name << ": a file system cannot be mounted here (needs root)\n";
            continue;
        }
        // Root writes where the modes say no: the modes apply to this thread here.
        test::HonouringFileModes modes;
        if (QString(c.name).contains("permission") && !modes.active()) {
            std::cout << "[  SKIPPED ] " << c.name << ": file modes cannot be made to apply here\n";
            continue;
        }
        // A fresh writer per case, sharing the list.
        AnnexFileWriter w(&list);
        w.setOutputFolder(c.folder);
        try {
            w.CRIAR_ARQ("A13_20161");
            ADD_FAILURE() << "the file was started";
        } catch (const AnnexFileError& e) {
            const QString said = QString::fromUtf8(e.what());
            EXPECT_TRUE(said.contains(c.userSees)) << said.toStdString();
            // Every message also carries the same advice text.
            EXPECT_TRUE(said.contains(QStringLiteral("escolha outra pasta para os arquivos e gere de novo")))
                << said.toStdString();
            // None of the system's English error texts may appear in the message.
            for (const char* english : {"Read-only", "Not a directory", "No such file", "Permission denied"})
                EXPECT_FALSE(said.contains(QLatin1String(english))) << said.toStdString();
        }
    }
    // Write permission is given back so the temporary folder can be removed.
    QFile::setPermissions(closed.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
