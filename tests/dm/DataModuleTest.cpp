// The data module on an embedded database: creation, the report header and the
// authorising-officer lookup.
#include "app/data/DataModule.h"
#include "fixtures/DemoData.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/dataset/DataErrors.h"

#include <gtest/gtest.h>

using namespace qolt;
using fixtures::DemoData;

namespace {

class DataModule : public ::testing::Test {
protected:
    static fixtures::FixtureDatabase::Options demo()
    {
        fixtures::FixtureDatabase::Options o;
        o.demoRows = true;
        return o;
    }
    fixtures::FixtureDatabase db{demo()};
    fb::Connection previous;  // no previous exercise
};

} // namespace

TEST_F(DataModule, CreationConnectsAndLoadsTheMunicipality)
{
    const fb::ConnectionParams params = db.params();
    db.connection().close();
    int connects = 0;
    {
        TDM dm(db.connection(), previous, [&] {
            ++connects;
            db.connection().open(params);
        });
        EXPECT_EQ(connects, 1);
        EXPECT_EQ(DM, &dm);
        EXPECT_EQ(dm.CadCli().Estado(), DemoData::State);

        dm.cdsCabRel.open();
        EXPECT_EQ(dm.cdsCabRel.fieldByName(QStringLiteral("End_CGC")).asString(),
                  QStringLiteral("Praça da Matriz, 100  -  CNPJ: ") + DemoData::Cnpj);
        EXPECT_EQ(dm.cdsCabRel.fieldByName(QStringLiteral("Ano")).asString(),
                  QStringLiteral("Orçamento Programa     -     Exercício de  2016"));

        dm.cdscliente.open();
        EXPECT_EQ(dm.cdscliente.fieldByName(QStringLiteral("ENTIDADENOME")).asString(),
                  QStringLiteral("PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS"));

        dm.CdsXML.createDataSet();
        dm.CdsXML.setIndexFieldNames(QStringLiteral("Tipo"));
        dm.closeCdsXML();
        EXPECT_EQ(dm.CdsXML.indexFieldNames(), QString());
        EXPECT_EQ(dm.cdsRCL.fieldCount(), 20);
    }
    EXPECT_EQ(DM, nullptr);
}

TEST_F(DataModule, AuthorisingOfficer)
{
    TDM dm(db.connection(), previous);
    struct Case {
        const char* campo;
        const char* data;
        const char* codLo;
        int entidade;
        QString expected;
    };
    const QList<Case> cases{
        {"NOME", "15/03/2016", "", 1, QStringLiteral("JOSÉ ANTÔNIO PEREIRA")},
        {"CARGO", "15/08/2016", "", 1, QStringLiteral("PREFEITA EM EXERCÍCIO")},
        {"CPF", "15.08.2016", "02.001", 1, QStringLiteral("135.792.468-28")},   // the period wins over the place
        {"NOME", "30/06/2016", "", 1, QStringLiteral("JOSÉ ANTÔNIO PEREIRA")},  // last day of a period
        {"NOME", "", "02.001", 1, QStringLiteral("ANA PAULA MOREIRA")},          // no date: the place
        {"CARGO", "15/03/2015", "", 3, QStringLiteral("SUPERINTENDENTE")},      // no period: the entity
        {"CPF", "", "03.001", 0, QString()},                                     // blank CPF of the place, none of the municipality
        {"NOME", "", "", 0, QStringLiteral("JOSÉ ANTÔNIO PEREIRA")},             // the municipality's
        {"CARGO", "", "x' OR '1'='1", 0, QStringLiteral("PREFEITO MUNICIPAL")},  // an odd place is just not found
        {"CPF", "01/01/2010", "99", 5, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.data + " " + c.codLo + " " + std::to_string(c.entidade));
        EXPECT_EQ(dm.Retorna_Autorizador(QString::fromUtf8(c.campo), QString::fromUtf8(c.data),
                                         QString::fromUtf8(c.codLo), c.entidade),
                  c.expected);
    }
    EXPECT_THROW(dm.Retorna_Autorizador(QStringLiteral("NOME"), QStringLiteral("2016-13-40"), QString(), 1),
                 ConvertError);
}
