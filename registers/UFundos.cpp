#include "registers/UFundos.h"

#include "registers/Entidade.h"
#include "registers/RegisterServices.h"

namespace qolt::registers {

using sql::FieldKind;

TFrmFundos::TFrmFundos(fb::Connection& conexao, QWidget* owner)
    : ButtonDrivenRegister(conexao, QStringLiteral("CdsEntidade"), owner)
{
    setObjectName(QStringLiteral("FrmFundos"));
    setWindowTitle(QStringLiteral("  Relacionamento entre Fundo e Orgão do VUK/QX"));

    ClientDataSet& c = cds();
    c.setCommandText(QStringLiteral("SELECT * FROM CADFUNDO ORDER BY NOMEFUNDO ASCENDING"));
    // The fund code is carried as the database holds it ("001" stays "001"), so
    // the row is found again by the value it was read with.
    c.addField(QStringLiteral("FUNDO"), FieldKind::String, 0, true);
    c.addField(QStringLiteral("NOMEABREVIADO"), FieldKind::String, 60);
    c.addField(QStringLiteral("NOMEFUNDO"), FieldKind::String, 120);
    c.addField(QStringLiteral("CGC"), FieldKind::String, 20);
    c.addField(QStringLiteral("ENDERECO"), FieldKind::String, 80);
    c.addField(QStringLiteral("BAIRRO"), FieldKind::String, 60);
    c.addField(QStringLiteral("CEP"), FieldKind::String, 10);
    c.addField(QStringLiteral("COD_VUK"), FieldKind::String, 15);

    buildGrid({{QStringLiteral("FUNDO"), QStringLiteral("Fundo"), true},
               {QStringLiteral("NOMEABREVIADO"), QStringLiteral("Nome"), true},
               {QStringLiteral("COD_VUK"), QStringLiteral("Cód. VUK/QX")}},
              GridScheme::A);
}

QDialog* TFrmFundos::create(QWidget* owner)
{
    return new TFrmFundos(RegisterServices::current().conexaoOrThrow(), owner);
}

ConfirmMessages TFrmFundos::confirmMessages() const
{
    return entityConfirmMessages();
}

} // namespace qolt::registers
