#include "court_db_export/CourtDatabase.h"
#include "fixtures/CourtDatabaseBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qolt::courtdb::CourtDatabase;
using qolt::courtdb::CourtRows;
using qolt::fixtures::CourtDatabaseBuilder;
using qolt::sql::FieldKind;

namespace {

QStringList columnNames(CourtDatabase& db, const QString& table)
{
    // Table names come from the test's own list below.
    const CourtRows rows = db.selectRows(QStringLiteral("SELECT * FROM \"%1\" WHERE 0").arg(table));
    QStringList names;
    for (const auto& c : rows.columns())
        names << c.name;
    return names;
}

class BuiltCourtDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        CourtDatabaseBuilder::create(tmp.filePath(QStringLiteral("karu.db")));
        db.open(tmp.filePath(QStringLiteral("karu.db")));
    }
    QTemporaryDir tmp;
    CourtDatabase db;
};

} // namespace

TEST_F(BuiltCourtDb, CreatesEveryCourtTableWithItsColumns)
{
    // Tables and columns as the exports write them.
    const struct { const char* table; QStringList columns; } expected[] = {
        {"tabanexo03movimento", {"campo", "bimreferencia", "anomes", "valor"}},
        {"TABANEXO05MOVIMENTO", {"bimreferencia", "campo", "em31dezanoanterior", "bimanterior", "bimatual"}},
        {"TABANEXO06MOVIMENTO", {"bimreferencia", "campo", "ReceitaDotacaoAtualizada", "ReceitaAteBimExercicio",
                                 "ReceitaAteBimExercicioAnt", "DEAteBimExercicio", "DEAteBimExercicioAnt",
                                 "DLAteBimExercicio", "DLAteBimExercicioAnt", "IRPExercicio", "IRPExercicioAnt"}},
        {"TABANEXO07MOVIMENTO", {"bimreferencia", "SEQ", "codigo_poder", "orgao", "RPPInscritosExercAnt",
                                 "RPPInscritosExercRef", "RPPCancelados", "RPPPagos", "RPPAPagar",
                                 "RPNPInscritosExercAnt", "RPNPInscritos", "RPNPLiquidados", "RPNPCancelados",
                                 "RPNPPagos", "RPNPAPagar", "SaldoTotalRestosPagar"}},
        {"TABANEXO11MUNCAMPOS", {"Campo", "TipoMovimento", "Descricao", "Grupo", "Ordem"}},
        {"TABANEXO11MOVIMENTO", {"BimReferencia", "Campo", "Inicial", "Atualizada", "ateoBimestre", "RPNP", "Percentual",
                                 "DespesasLiquidadasAteoBimestre", "DespesasLiquidadasPercentual", "Cancelado"}},
        {"tabAnexo12RNPInscritosDisponibilidadeCaixa", {"bimreferencia", "DESCRICAO", "campo", "Inscritos",
                                 "CanceladosPrescritos", "Pagos", "Apagar", "ParcelaConsideradanoLimite"}},
        {"tabAnexo12ControlePercentualMinimo", {"bimreferencia", "campo", "SaldoInicial", "DespesaCusteada", "SaldoFinal"}},
        {"TABANEXO15MOVIMENTO", {"bimreferencia", "Anexo15_Campos_idAnexo15_campos", "inscritasRestosaPagarNP",
                                 "valoresTransferidoContratoRateio", "liquidadas"}},
        {"TABANEXO16MOVIMENTO", {"bimreferencia", "campo", "SaldoExercAnt", "SaldoAte1Quad", "SaldoAte2Quad"}},
        {"FontesGovernoMunicipal", {"idFontesGovernoMunicipal", "NumeroDocumentoIdentificacao",
                                    "FontesGovMunGrupoDestRecursosidFontesGovMunGrupoDestRecursos",
                                    "FontesGovMunEspecontesRecursosidFontesGovMunEspecFontesRecursos",
                                    "FontesGovMun_DetalhamentoDestinacoesRecurso", "codigo", "descricao"}},
        {"Fontes", {"FontesGovernoMunicipal_idFontesGovernoMunicipal", "BimReferencia"}},
        {"TABANEXO26contabancaria", {"idAnexo26ContaBancaria", "bimestre_referencia", "Banco_idBanco", "numero_agencia",
                                     "conta_corrente", "descricao_conta"}},
        {"TABANEXO26contaresponsavel", {"idanexo26contabancaria", "pessoa_idpessoa", "bimestre_referencia"}},
        {"banco", {"idbanco", "codfebraban"}},
        {"pessoa", {"idpessoa", "numerodocumentoidentificador"}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.table);
        EXPECT_EQ(columnNames(db, QString::fromLatin1(e.table)), e.columns);
    }

    QStringList tables;
    const CourtRows master = db.selectRows(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    for (int r = 0; r < master.size(); ++r)
        tables << master.value(r, 0).toString();
    EXPECT_EQ(tables.size(), CourtDatabaseBuilder::tables().size());
    for (const char* t : {"tabanexo03campos", "tabanexo05campos", "tabanexo06campos", "tabanexo12campos",
                          "tabanexo15campos", "tabanexo16campos", "TABANEXO12MOVIMENTO",
                          "tabAnexo12ControleRPNIDisponibilidadeCaixa"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(t))) << t;

    // Kinds the exports rely on.
    const CourtRows cc = db.selectRows(QStringLiteral("SELECT * FROM TABANEXO11MOVIMENTO WHERE 0"));
    EXPECT_EQ(cc.columns().at(cc.indexOf(QStringLiteral("BimReferencia"))).kind, FieldKind::String);
    EXPECT_EQ(cc.columns().at(cc.indexOf(QStringLiteral("BimReferencia"))).size, 6);
    EXPECT_EQ(cc.columns().at(cc.indexOf(QStringLiteral("Campo"))).kind, FieldKind::Integer);
    EXPECT_EQ(cc.columns().at(cc.indexOf(QStringLiteral("Cancelado"))).kind, FieldKind::Decimal);
    const CourtRows fg = db.selectRows(QStringLiteral("SELECT * FROM FontesGovernoMunicipal WHERE 0"));
    EXPECT_EQ(fg.columns().at(fg.indexOf(QStringLiteral("descricao"))).kind, FieldKind::Memo);
    EXPECT_EQ(fg.columns().at(fg.indexOf(QStringLiteral("FontesGovMunEspecontesRecursosidFontesGovMunEspecFontesRecursos"))).size, 3);
}

TEST_F(BuiltCourtDb, FillsTheFieldListsAndLookupsAndCountsIdentifiers)
{
    const struct { const char* sql; qint64 count; } counts[] = {
        {"SELECT count(*) FROM tabanexo05campos", 22},
        {"SELECT count(*) FROM tabanexo06campos", 43},
        {"SELECT count(*) FROM TABANEXO11MUNCAMPOS", 130},
        {"SELECT count(*) FROM tabanexo12campos", 59},
        {"SELECT count(*) FROM tabanexo15campos", 18},
        {"SELECT count(*) FROM tabanexo16campos", 45},
        {"SELECT count(*) FROM tabanexo03campos WHERE ESFERA <> 'e'", 28},
        {"SELECT count(*) FROM TABANEXO05MOVIMENTO", 0},
        {"SELECT count(*) FROM FontesGovernoMunicipal", 0},
    };
    for (const auto& c : counts)
        EXPECT_EQ(db.selectValue(QString::fromLatin1(c.sql)).toLongLong(), c.count) << c.sql;

    EXPECT_EQ(db.selectValue(QStringLiteral("select idbanco from banco where codfebraban = ?"), {QStringLiteral("237")}),
              QVariant(3));
    EXPECT_EQ(db.selectValue(QStringLiteral("select idpessoa from pessoa where numerodocumentoidentificador = ?"),
                             {QStringLiteral("52998224725")}), QVariant(2));

    // The counter of FontesGovernoMunicipal hands out the identifier the export reads back.
    for (int i = 0; i < 2; ++i)
        db.execute(QStringLiteral("INSERT INTO FontesGovernoMunicipal (NumeroDocumentoIdentificacao, codigo, descricao) "
                                  "VALUES (?, ?, ?)"),
                   {QStringLiteral("1"), QStringLiteral("1001000000"), QStringLiteral("Recursos Ordinários")});
    EXPECT_EQ(db.selectValue(QStringLiteral("select max(idFontesGovernoMunicipal) AS COD from FontesGovernoMunicipal")),
              QVariant(qint64(2)));

    const QString barePath = tmp.filePath(QStringLiteral("vazio.db"));
    CourtDatabaseBuilder::create(barePath, false);
    CourtDatabase empty(barePath);
    EXPECT_EQ(empty.selectValue(QStringLiteral("SELECT count(*) FROM banco")).toLongLong(), 0);
}

TEST(CourtDatabaseBuilder, NeverOverwritesAnExistingFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("karu.db"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("dados");
    f.close();
    EXPECT_THROW(CourtDatabaseBuilder::create(path), std::runtime_error);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("dados"));
}
