#pragma once
// The fixture database with the rows of the persons, agreements and advances
// files, one run of a generator on it, and the file and log it wrote.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "platform/system/Clock.h"
#include "fixtures/PersonsAgreementsAdvances.h"

class PersonsFilesTest : public RunDbTest {
protected:
    void SetUp() override
    {
        RunDbTest::SetUp();
        qolt::fixtures::insertPersonsAgreementsAdvancesDemoRows(conn(), kYear);
    }

    // The generator of the file "<prefix>_2016<bim>.TXT".
    PersonsFilesTest(qolt::RunStepFn generator, const char* prefix)
        : m_generator(std::move(generator)), m_prefix(QString::fromLatin1(prefix))
    {
    }

    // Writes the file of bimester `bim` with `filter` and returns its text.
    QString generate(const qolt::RunFilter& filter, const QString& bim = QStringLiteral("03"))
    {
        error2 = annex_test::runGenerator(m_generator, *db, panel, outDir(), bim, filter, services());
        return readCp1252(outDir() + m_prefix + QStringLiteral("_2016") + bim + QStringLiteral(".TXT"));
    }

    QString logText(const QString& bim = QStringLiteral("03")) const
    {
        return readCp1252(outDir() + QStringLiteral("log_erro_") + m_prefix + QStringLiteral("_2016") + bim
                          + QStringLiteral(".dat"));
    }

    static QStringList lines(const QString& file) { return file.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

    // The lines of record kind `kind`.
    static QStringList records(const QString& file, QChar kind)
    {
        QStringList out;
        for (const QString& l : lines(file))
            if (l.startsWith(kind))
                out << l;
        return out;
    }

    // The file is the expected lines, each ended by CR LF; each expected line has
    // the length its layout gives (`lengths`, in the same order).
    static void expectFile(const QString& file, const QStringList& expected, const QList<int>& lengths)
    {
        ASSERT_EQ(lengths.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i].size(), lengths[i]) << "expected line " << i + 1;
        const QStringList got = lines(file);
        ASSERT_EQ(got.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
        EXPECT_EQ(file, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    static QString logLine(int reg, int seq, int erro, const QString& campo)
    {
        const QString desc = erro == 1   ? QStringLiteral("Campo Vazio")
                             : erro == 3 ? QStringLiteral("Registro não Encontrado")
                                         : QStringLiteral("Informação do Registro Inválida");
        return QStringLiteral("Registro:%1 Sequência:%2 Erro:%3 Descrição do Erro: %4(Campo:%5)\r\n")
            .arg(reg)
            .arg(seq)
            .arg(erro)
            .arg(desc, campo);
    }

    qolt::FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(14, 30, 0))};
    RecordingPanel panel;
    int error2 = -1;

private:
    qolt::RunStepFn m_generator;
    QString m_prefix;
};
