#pragma once
// The fixture database with the rows of the persons, agreements and advances
// files, one run of a generator on it, and the file and log it wrote.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "annex_text/Clock.h"
#include "fixtures/PersonsAgreementsAdvances.h"

class PersonsFilesTest : public RunDbTest {
protected:
    void SetUp() override
    {
        RunDbTest::SetUp();
        qolt::fixtures::insertPersonsAgreementsAdvancesDemoRows(conn(), kYear);
    }

    // Writes the file "<prefix>_2016<bim>.TXT" and returns its text.
    QString generate(const qolt::RunStepFn& generator, const QString& prefix, const QString& bim,
                     const qolt::RunFilter& filter)
    {
        error2 = annex_test::runGenerator(generator, *db, panel, outDir(), bim, filter, services());
        return readCp1252(outDir() + prefix + QStringLiteral("_2016") + bim + QStringLiteral(".TXT"));
    }

    QString logText(const QString& prefix, const QString& bim) const
    {
        return readCp1252(outDir() + QStringLiteral("log_erro_") + prefix + QStringLiteral("_2016") + bim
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
};
