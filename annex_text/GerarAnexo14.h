#pragma once
#include "annex_text/RunContext.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qolt {

// Writes the Anexo 14 file "A14_<ANO><bim>.TXT", the budget execution of
// expenditure, into the output folder: the header "0"; for every commitment of
// the exercise made from January up to the bimester's last month (of the run's
// entity or fund), its record "1" when it was made in the bimester, then its
// liquidations "2", payments "3", commitment cancellations "4", liquidation
// cancellations "5" and payment cancellations "6" that fall in the bimester;
// the trailer "9". Problems in the data go to the file's validation log.
//
// Commitments come in the order of their key. The five kinds of movements are
// read by one statement each for the whole bimester, ordered by the key of the
// commitment they belong to, and merged with the commitments as they stream,
// so the work and the memory do not depend on running statements per
// commitment. The generator reads inside the connection's open transaction, or
// in a read-only transaction of its own that it ends.
//
// Every commitment is written once with its own amount: lookups that could
// match several rows (categories, sources, officers of a unit, tender rows)
// each take one row. A commitment whose category, function, subfunction,
// supplier or entity is not registered is still written, with the field
// blank, and logged.
void GerarAnexo14(RunContext& ctx);

namespace anexo14 {

// Bidding modality code of a commitment: the first word of the modality text
// (trimmed, upper case) that matches gives the code ("CONCOR" 0001, "TOMADA"
// 0002, "CONVITE" 0003, "CONCURSO" 0004, "LEIL" 0005, "PRESENCIAL" 0006,
// "ELETR" 0007, "INEXIGIBILIDADE" 0037, "DISPENSA" 0036, "OUTRO" 0042; "0000"
// for none); an advance (kind "AD") is always "0039".
QString codigoModalidade(const QString& licit, const QString& tpem);

// Fiscal document fields of a liquidation record, as its fields take them:
// type (empty when no rule applies), note number (its last characters, without
// points), series (trimmed) and access key.
struct DocumentoFiscal {
    QString tipo;
    QString nota;
    QString serie;
    QString chave;
};
DocumentoFiscal documentoFiscal(const QString& nota, const QString& serie, const QString& nfeant,
                                const QString& nfe, const QString& doc);

// Bank fields of a payment record, trimmed, as its fields take them: bank
// ("000" written "999"), branch (its first four characters), account,
// financial document type ("002" for 2, "001" for 3, "003" otherwise) and
// cheque number ("N_INFORMAD" when blank).
struct CamposPagamento {
    QString banco;
    QString agencia;
    QString conta;
    QString tipoDocumento;
    QString cheque;
    bool chequeVazio = false;
};
CamposPagamento camposPagamento(const QString& banco, const QString& agencia, const QString& conta,
                                const QVariant& tipodocfinan, const QString& cheqn);

// CPF of the person responsible for a commitment, digits only: the first
// officer of the budget unit (in the order given) whose CPF is valid, else the
// entity's first administrator; empty when neither gives one.
QString cpfResponsavelEmpenho(const QStringList& cpfsAutorizadores, const QString& cpfAdmin1);
// CPF of the person responsible for a liquidation, digits only: the officer
// the liquidation names, else the entity's second administrator.
QString cpfResponsavelLiquidacao(const QString& cpfOrdenador, const QString& cpfAdmin2);

// Payment reference of a payment cancellation: year + "OB" + payment order
// when the paying account's ledger code begins with "3111", else "CH" + cheque.
QString referenciaPagamento(const QString& balco, int ano, const QString& ordpg, const QString& cheqn);

// The statements the file is read from, in the order the generator runs them,
// with their bound values: the benchmark fetches them as its floor.
struct BoundStatement {
    QString sql;
    QVariantList params;
};
QList<BoundStatement> readStatements(const RunFields& fields, const RunFilter& filter);

} // namespace anexo14

} // namespace qolt
