#pragma once
// Quadro 06: revenue and spending on the maintenance and development of
// education. Takes the accumulated values of the RREO Anexo 08 datapacket
// (written by the RREO module for the last bimester), moves them line by line
// into four blocks, adds four figures of the accounting database, derives the
// totals and percentages and prints. No widgets.
#include "demonstratives/DemonstrativeServices.h"
#include "demonstratives/ReportFrame.h"
#include "platform/money/Decimal.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPipeline.h"

namespace qolt {
class ClientDataSet;
}

namespace qolt::demonstratives {

struct Quadro06Linha {
    int codigo = 0;
    QString nome;
    Decimal valor;
};

// The four figures only the accounting database knows.
struct Quadro06Figuras {
    Decimal restosMagisterio;   // V: unprocessed payables of teachers
    Decimal restosInfantil;     // unprocessed payables paid in the exercise, early-childhood education
    Decimal restosFundamental;  // the same, primary education
    Decimal convenios;          // spending of agreements' transfers
};

class Quadro06Report {
public:
    static inline const QString Arquivo = QStringLiteral("RREO_ANEXO08.XML");
    static inline const QString Titulo = QStringLiteral(
        "QUADRO Nº 6 - DEMONSTRATIVO DAS RECEITAS E DESPESAS COM MANUTENÇÃO E DESENVOLVIMENTO DO ENSINO");
    // The RREO annex must be of the last bimester, in reais.
    static constexpr int UltimoBimestre = 6;
    static QString mensagemPacote();

    Quadro06Report(sql::Backend& db, DemonstrativeServices services);

    // The message that stops the print for this packet (of another bimester,
    // or in thousands), or nothing when it can be used.
    static QString conferirPacote(ClientDataSet& packet);
    // The four statements; parameters: the exercise's year (2 and 3), the
    // last day of the exercise (4); 1 has none.
    static QString sqlFigura(int numero);
    Quadro06Figuras lerFiguras(const QString& exercicio);
    // Builds the blocks from the packet's lines and the database figures.
    void montar(ClientDataSet& packet, const Quadro06Figuras& figuras);

    // Reads the packet and the database and prints; when the packet is
    // missing or unusable, shows the export's message and prints nothing.
    bool imprimir(QWidget* parent = nullptr);

    const QList<Quadro06Linha>& blocoA() const { return m_a; }
    const QList<Quadro06Linha>& blocoC() const { return m_c; }
    const QList<Quadro06Linha>& blocoD() const { return m_d; }
    // Result of the FUNDEB transfer: line 62 less line 54.
    const Decimal& resultadoFundeb() const { return m_r; }
    report::Report& report() { return Relatorio; }

private:
    void preencherRelatorio();

    sql::Backend& m_db;
    DemonstrativeServices m_services;
    QList<Quadro06Linha> m_a, m_c, m_d;
    QList<QVariantMap> m_b;
    Decimal m_r;
    report::Report Relatorio;
    report::MemoryPipeline m_pa, m_pb, m_pc, m_pd;
};

} // namespace qolt::demonstratives
