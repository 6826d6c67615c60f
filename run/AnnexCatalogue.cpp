/*
 * Holds the single table of annexes that the generator panel, the progress count, the lock list
 * and the run's steps all read, plus two lookups over it. Text-file rows call their generator
 * directly. Export rows wrap a court database export through courtExport, which fills a
 * courtdb::ExportRun from the run context and reads datapackets through StoreSource. The table is
 * built on the first call and returned by reference, so pointers from annexEntry stay valid until
 * the program ends.
 */
#include "run/AnnexCatalogue.h"

#include "annex_text/GerarAnexo01Despesa.h"
#include "annex_text/GerarAnexo01Receita.h"
#include "annex_text/GerarAnexo02.h"
#include "annex_text/GerarAnexo13.h"
#include "annex_text/GerarAnexo14.h"
#include "annex_text/GerarObras.h"
#include "annex_text/GerarAnexo21.h"
#include "annex_text/GerarAnexo25.h"
#include "annex_text/GerarAnexo42.h"
#include "annex_text/GerarAnexoLDO.h"
#include "annex_text/GerarPessoas.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/CourtExportFrame.h"
#include "court_db_export/ExportarAnexo03.h"
#include "court_db_export/ExportarAnexo05.h"
#include "court_db_export/ExportarAnexo06.h"
#include "court_db_export/ExportarAnexo07.h"
#include "court_db_export/ExportarAnexo11.h"
#include "court_db_export/ExportarAnexo12.h"
#include "court_db_export/ExportarAnexo15.h"
#include "court_db_export/ExportarAnexo16.h"
#include "court_db_export/ExportarAnexo26.h"
#include "court_db_export/ExportarFontes.h"
#include "platform/dataset/ClientDataSet.h"

#include <algorithm>

namespace qolt {

namespace {

// The datapacket store of the run as the exports read it.
class StoreSource : public courtdb::DatapacketSource {
public:
    explicit StoreSource(const RunServices& services) : m_services(services) {}
    bool load(ClientDataSet& cds, const QString& fullName) override
    {
        // An unset existence or load service counts the same as a missing file, and loading is
        // attempted only after existence was confirmed.
        if (!m_services.XML_DB_EXISTE || !m_services.LOAD_XML_DB || !m_services.XML_DB_EXISTE(fullName))
            return false;
        m_services.LOAD_XML_DB(cds, fullName);
        return true;
    }

private:
    // Held by reference, so the store must not outlive the RunContext whose services it reads;
    // courtExport keeps it on the stack for a single export call.
    const RunServices& m_services;
};

// A court database export as a step of the run.
RunStepFn courtExport(bool (*exportFn)(const courtdb::ExportRun&))
{
    // Only the function pointer is captured; each call builds a fresh store and ExportRun from the
    // context, so nothing carries over between runs or steps.
    return [exportFn](RunContext& ctx) {
        StoreSource store(ctx.services);
        courtdb::ExportRun run;
        run.court = ctx.court;
        run.courtDatabasePath = ctx.fields.caminhobanco;
        run.ano = ctx.fields.ANO;
        run.bimester = ctx.fields.bimestre();
        // Stays empty when the run has no RetornaCaminho service.
        run.dataFolder = ctx.services.RetornaCaminho ? ctx.services.RetornaCaminho(QStringLiteral("D")) : QString();
        // Points at the local store, which is valid only while exportFn runs.
        run.store = &store;
        run.stepProgress = ctx.stepFile;
        run.wait = ctx.progress.waitWindow();
        run.accounting = &ctx.db;
        run.mes1 = ctx.fields.mes1;
        run.mes2 = ctx.fields.mes2;
        run.empresa = ctx.fields.empresa;
        run.nomeOrgao = ctx.fields.nomeorgao;
        // Only a fund run sets fundo; an entity run leaves it at its default.
        if (ctx.filter.kind() == RunFilter::Kind::Fund)
            run.fundo = ctx.filter.fundo();
        bool left = false;
        // The export calls this when the user chose to leave the court data as it was; it only
        // raises a local flag.
        run.leftByUser = [&left] { left = true; };
        ctx.completed = exportFn(run);
        // An export that returned true counts as completed even if it also called leftByUser;
        // leftByUser is reported only alongside a false result.
        ctx.leftByUser = !ctx.completed && left;
    };
}

QString u(const char* text)
{
    // Converting from UTF-8 keeps accented captions and hints, such as "Função/Sub", intact.
    return QString::fromUtf8(text);
}

// Positional aliases for table rows: the booleans must follow the struct's order of counted,
// locked, semester only, hidden, or rows silently swap meanings.
constexpr AnnexTab Bim = AnnexTab::Bimonthly;
constexpr AnnexTab Anual = AnnexTab::Annual;
constexpr AnnexTab Exp = AnnexTab::Export;
constexpr bool Counted = true;
constexpr bool NotCounted = false;
constexpr bool Locked = true;
constexpr bool Free = false;
constexpr bool Semester = true;
constexpr bool Always = false;
constexpr bool Hidden = true;
constexpr bool Shown = false;

} // namespace

// Row order is run order (text files first, then exports), while place orders the boxes on a tab,
// so the two differ: CkAnx37 comes before CkAnx29 but has place 7 against 0.
const QList<AnnexEntry>& annexCatalogue()
{
    // box, caption, hint, tab, place, counted, locked, court database, semester only, hidden, step
    static const QList<AnnexEntry> table = {
        {"RBDesfor", u("Pessoas"), {}, Bim, 8, Counted, Locked, CourtUse::None, Always, Shown, GerarPessoas},
        {"CkAnx37", u("Anexo 37"), {}, Anual, 7, Counted, Free, CourtUse::None, Always, Shown, GerarAnexo37},
        {"CkAnx36", u("Anexo 36"), {}, Anual, 6, Counted, Free, CourtUse::None, Always, Shown, GerarAnexo36},
        {"CkAnx35", u("Anexo 35"), {}, Anual, 5, Counted, Free, CourtUse::None, Always, Shown, GerarAnexo35},
        {"CkAnx33", u("Anexo 33"), {}, Anual, 4, Counted, Free, CourtUse::None, Always, Shown, GerarAnexo33},
        {"CkAnx32", u("Anexo 32"), {}, Anual, 3, Counted, Free, CourtUse::None, Always, Shown, GerarAnexo32},
        {"CkAnx31", u("Anexo 31"), {}, Anual, 2, Counted, Free, CourtUse::None, Always, Shown, GerarAnexo31},
        {"CkAnx30", u("Anexo 30"), {}, Anual, 1, Counted, Free, CourtUse::None, Always, Shown, GerarAnexo30},
        {"CkAnx29", u("Anexo 29"), {}, Anual, 0, Counted, Free, CourtUse::None, Always, Shown, GerarAnexo29},
        {"RBAnx42", u("Anexo 42 \n(Retirado em 2016)"), {}, Bim, 9, NotCounted, Locked, CourtUse::None, Always,
         Hidden, GerarAnexo42},
        {"RBAnx21", u("Anexo 21"), {}, Bim, 5, Counted, Locked, CourtUse::None, Always, Shown, GerarAnexo21},
        {"rbdesbbaas", u("Anexo 01 (Despesa)"), {}, Bim, 1, Counted, Locked, CourtUse::None, Always, Shown,
         GerarAnexo01Despesa},
        {"rbrecbbaas", u("Anexo 01 (Receita)"), {}, Bim, 0, Counted, Locked, CourtUse::None, Always, Shown,
         GerarAnexo01Receita},
        {"rbdpfbbaas", u("Anexo 02 (Função/Sub)"), {}, Bim, 2, Counted, Locked, CourtUse::None, Always, Shown,
         GerarAnexo02},
        {"rblicbbaa", u("Anexo 13 (Contratos)"), {}, Bim, 3, Counted, Locked, CourtUse::None, Always, Shown,
         GerarAnexo13},
        {"rbempbbaa", u("Anexo 14 (Emp/Liq/Pag)"), {}, Bim, 4, Counted, Locked, CourtUse::None, Always, Shown,
         GerarAnexo14},
        {"rbsupbbaa", u("Anexo 25 (SUPBBAA)"), {}, Bim, 7, Counted, Locked, CourtUse::None, Always, Shown,
         GerarAnexo25},
        {"RbObra", u("Anexo 23 (OBRAS)"), {}, Bim, 6, Counted, Locked, CourtUse::None, Always, Shown, GerarObras},

        {"Imp3", u("Anexo 03"), u("ANEXO 03 – DEMONSTRATIVO DAS RECEITAS CORRENTES LÍQUIDAS – RCL"), Exp, 0, Counted,
         Free, CourtUse::AfterRreoQuestion, Always, Shown, courtExport(courtdb::EscolherRCL)},
        {"Imp5", u("Anexo 05"), u("ANEXO 05 – RESULTADO NOMINAL."), Exp, 1, Counted, Free,
         CourtUse::AfterRreoQuestion, Always, Shown, courtExport(courtdb::ExportarAnexo05)},
        {"Imp6", u("Anexo 06"), u("ANEXO 06 – DEMONSTRATIVO DO RESULTADO PRIMÁRIO."), Exp, 2, Counted, Free,
         CourtUse::AfterRreoQuestion, Always, Shown, courtExport(courtdb::ExportarAnexo06)},
        {"Imp7", u("Anexo 07"), u("ANEXO 07 – DEMONSTRATIVO DOS RESTOS A PAGAR."), Exp, 3, Counted, Free,
         CourtUse::AfterRreoQuestion, Always, Shown, courtExport(courtdb::ExportarAnexo07)},
        {"Imp15", u("Anexo 15"), u("ANEXO 15 – DEMONSTRATIVO DE DESPESA DE PESSOAL"), Exp, 6, Counted, Free,
         CourtUse::AfterRreoQuestion, Always, Shown, courtExport(courtdb::ExportarAnexo15)},
        {"Imp12", u("Anexo 12"),
         u("ANEXO 12 – DEMONSTRATIVO DA RECEITA DE IMPOSTOS E DAS DESPESAS PRÓPRIAS COM SAÚDE."), Exp, 5, Counted,
         Free, CourtUse::AfterRreoQuestion, Always, Shown, courtExport(courtdb::ExportarAnexo12)},
        {"Imp16", u("Anexo 16"), u("ANEXO 16 - DEMONSTRATIVO DA DÍVIDA CONSOLIDADA LÍQUIDA."), Exp, 7, Counted, Free,
         CourtUse::AfterRreoQuestion, Semester, Shown, courtExport(courtdb::ExportarAnexo16)},
        {"Imp11", u("Anexo 11"), u("ANEXO 11 – DEMONSTRATIVO MDE"), Exp, 4, Counted, Free,
         CourtUse::AfterRreoQuestion, Always, Shown, courtExport(courtdb::ExportarAnexo11)},
        {"IMPFontes", u("Fonte de Recurso"), u("Exportar as Fonte de Recursos (Vodado >> KARU)"), Exp, 9, Counted,
         Free, CourtUse::Plain, Always, Shown, courtExport(courtdb::ExportarFontes)},
        {"Imp26", u("Anexo 26"), u("ANEXO 26 – CADASTRO DE VARODI CORRENTES."), Exp, 8, Counted, Free,
         CourtUse::AfterRreoQuestion, Always, Shown, courtExport(courtdb::ExportarAnexo26)},
    };
    return table;
}

// Linear, case-insensitive search: "IMP5" finds the "Imp5" row. The first match wins, so a
// duplicated box name would hide later rows.
const AnnexEntry* annexEntry(const QString& box)
{
    for (const AnnexEntry& e : annexCatalogue())
        if (e.box.compare(box, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QList<AnnexEntry> annexesOnTab(AnnexTab tab)
{
    QList<AnnexEntry> entries;
    // Hidden rows such as RBAnx42 are still returned; hiding them is left to the caller.
    for (const AnnexEntry& e : annexCatalogue())
        if (e.tab == tab)
            entries << e;
    // The stable sort keeps catalogue order among equal places. The Annual rows, listed CkAnx37
    // down to CkAnx29 with places 7 down to 0, come out CkAnx29 first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AnnexEntry& a, const AnnexEntry& b) { return a.place < b.place; });
    return entries;
}

} // namespace qolt
