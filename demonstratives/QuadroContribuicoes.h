#pragma once
// The data of Quadros 08 (contributions to the municipality's own pension
// scheme, RPPS) and 09 (to the general scheme, RGPS): one datapacket per
// block in the datapacket store, created with default rows the first time,
// edited by the Quadro's data-entry window and printed. The two Quadros differ
// only in their table of blocks and texts. No widgets.
#include "demonstratives/DemonstrativeServices.h"
#include "demonstratives/ReportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ClientDataSetPipeline.h"
#include "platform/report/Report.h"

#include <QMap>
#include <memory>
#include <vector>

namespace qolt::demonstratives {

enum class BlocoTipo { Principal, Mensal, Parcelamentos, Pagamentos, Cobertura };

struct BlocoContribuicao {
    QString arquivo;        // "QUADRO8_A_012_2016.XML"
    QString dataset;        // "CdsBlocoA"
    BlocoTipo tipo;
    QString devida;         // monthly blocks: "RETIDA" or "DEVIDA"
    bool vazioAoConfirmar;  // stored also when empty by "Confirmar"
    QString letra;          // "A" (printed "BLOCO - A")
    QString titulo;         // the block's heading in the report
    QString aba;            // tab caption and heading in the window
};

struct QuadroContribuicoesSpec {
    QString nome;           // "Quadro 08"
    QString cabecalho;      // the window's header
    QString titulo;         // the report's title
    bool alterarExigeLinha; // "Alterar" needs a principal row (Quadro 08)
    QList<BlocoContribuicao> blocos;

    static const QuadroContribuicoesSpec& quadro08();
    static const QuadroContribuicoesSpec& quadro09();
    int indice(BlocoTipo tipo) const;   // first block of that kind, or -1
};

class QuadroContribuicoes {
public:
    static const QStringList& meses();

    QuadroContribuicoes(sql::Backend& db, const QuadroContribuicoesSpec& spec, DemonstrativeServices services);
    ~QuadroContribuicoes();

    const QuadroContribuicoesSpec& spec() const { return m_spec; }
    ClientDataSet& bloco(int i) { return *m_ds[size_t(i)]; }
    ClientDataSet& bloco(BlocoTipo tipo) { return bloco(m_spec.indice(tipo)); }
    QString caminho(int i) const;

    // CarregarQuadro: every missing datapacket is created with its default
    // rows and stored; then every block is loaded from the store.
    void carregar();
    // "Confirmar": stores every block in one transaction. On a refusal nothing
    // is stored, the blocks keep their edits and the store's message comes back.
    QString confirmar();
    // "Excluir": removes every stored datapacket and creates them anew; the
    // names that could not be removed come back.
    QStringList excluir();

    // "+" of the agreements: the boxes' texts by field name. Empty when added,
    // else the message to show.
    QString incluirParcelamento(const QMap<QString, QString>& textos);
    // "-": the agreement at `linha` (0-based) with its payments.
    void removerParcelamento(int linha);
    // "+" of the payments of the agreement `id`.
    QString incluirPagamento(const QString& id, const QMap<QString, QString>& textos);
    // "-": the payment at `linha` of the agreement `id`.
    void removerPagamento(const QString& id, int linha);
    // The payments dataset shows exactly those of the agreement `id`.
    void seguirParcelamento(const QString& id);

    // The caption of `campo` of a block of kind `tipo` in the window: its
    // box's label or its grid column's heading.
    static QString rotulo(BlocoTipo tipo, const QString& campo);
    // Text typed into a box as the value of `campo` (integers digits only,
    // amounts in the Brazilian form with up to the four decimals a currency
    // field keeps, dates dd/mm/yyyy; empty: no value). False, with the
    // message, when the text does not convert; a refused amount's message
    // names the field by its caption and the form expected.
    bool converter(ClientDataSet& ds, const QString& campo, const QString& texto, QVariant* valor,
                   QString* mensagem) const;
    // The key filter of the boxes of numbers: digits, comma, backspace.
    static bool teclaNumerica(QChar c);
    // The key filter of the boxes of amounts: the same and the thousands point.
    static bool teclaValor(QChar c);

    // "Imprimir": reloads what is stored and prints.
    void imprimir(QWidget* parent = nullptr);
    report::Report& report() { return Relatorio; }

private:
    void criarPadrao(int i);
    void definirCampos(int i);
    void montarRelatorio();

    sql::Backend& m_db;
    const QuadroContribuicoesSpec& m_spec;
    DemonstrativeServices m_services;
    std::vector<std::unique_ptr<ClientDataSet>> m_ds;
    std::vector<std::unique_ptr<report::ClientDataSetPipeline>> m_pipelines;
    QString m_filtroId;
    report::Report Relatorio;
};

} // namespace qolt::demonstratives
