#include "support/AnnexFileTest.h"

#include "annex_text/AnnexFileWriter.h"
#include "run/GenerationRun.h"

#include <gtest/gtest.h>

namespace annex_test {

QString L(const QString& s, int n)
{
    EXPECT_LE(s.size(), n) << s.toStdString();
    return s + QString(n - s.size(), QLatin1Char(' '));
}

QString R(const QString& s, int n)
{
    EXPECT_LE(s.size(), n) << s.toStdString();
    return QString(n - s.size(), QLatin1Char(' ')) + s;
}

QString B(int n)
{
    return QString(n, QLatin1Char(' '));
}

qolt::RunFields runFields(const QString& bim, const qolt::RunFilter& filter)
{
    qolt::RunFields f;
    f.ANO = QStringLiteral("2016");
    f.bim = bim;
    f.tipo = QStringLiteral("O");
    f.empresa = filter.empresa();
    f.codorgao = QStringLiteral("0101");
    f.nomeorgao = QStringLiteral("PREFEITURA MUNICIPAL DE VILA DEMO");
    f.desenvolvedora = QString::fromLatin1(qolt::GenerationRun::kDesenvolvedora);
    return f;
}

int runGenerator(const qolt::RunStepFn& generator, qolt::sql::Backend& db, qolt::RunProgress& progress,
                 const QString& folder, const QString& bim, const qolt::RunFilter& filter,
                 const qolt::RunServices& services)
{
    qolt::AnnexFileWriter writer;
    writer.setOutputFolder(folder);
    writer.beginRun();
    qolt::RunContext ctx{db, writer, progress, runFields(bim, filter), filter, services, nullptr, nullptr, {}, {}};
    generator(ctx);
    return writer.error2();
}

} // namespace annex_test
