#include "run/GenerationRun.h"

#include "annex_text/CarriedOverCommitments.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/KaruPath.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataErrors.h"
#include "platform/dialogs/DialogService.h"
#include "platform/dialogs/NotAvailable.h"
#include "platform/files/FileRead.h"
#include "platform/files/LocalPath.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"
#include "platform/system/WaitWindow.h"
#include "run/AnnexCatalogue.h"

#include <utility>

namespace qolt {

const char* const GenerationRun::kDesenvolvedora = "DUNMARCH SOCIEDADE CIVIL LTDA - SOFTWARE";

// The court's revenue code list as the generators read it: Codigo, Descricao
// and the calculated CODIGO_FILTRO (Codigo without its points).
void defineRevenueCodeList(ClientDataSet& list)
{
    list.addField(QStringLiteral("Codigo"), sql::FieldKind::String, 250);
    list.addField(QStringLiteral("Descricao"), sql::FieldKind::String, 250);
    FieldDef filter;
    filter.name = QStringLiteral("CODIGO_FILTRO");
    filter.size = 16;
    filter.calculated = true;
    list.addFieldDef(filter);
    list.setOnCalcFields([](ClientDataSet& ds) {
        QString code = ds.fieldByName(QStringLiteral("Codigo")).asString();
        code.remove(QLatin1Char('.'));
        ds.fieldByName(QStringLiteral("CODIGO_FILTRO")).setAsString(code.left(16));
    });
}

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kRevenueList = QStringLiteral("VUKQX_RECEITAS_2016.XML");

// A box by its caption on the panel.
QString captionOf(const QString& box)
{
    const AnnexEntry* e = annexEntry(box);
    return e ? e->caption.simplified() : box;
}

// A box as the user knows it: its caption, the exports marked as such.
QString entryName(const QString& box)
{
    const AnnexEntry* e = annexEntry(box);
    if (!e)
        return box;
    return e->tab == AnnexTab::Export ? captionOf(box) + QStringLiteral(" (exportação para o Karu)") : captionOf(box);
}

bool semesterBimester(int bimestre)
{
    return bimestre == 3 || bimestre == 6;
}

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A datapacket's number field (bimester, unit, semester) read from its first record.
int packetNumber(const ClientDataSet& cds, const QString& field)
{
    return text(cds.fieldByName(field).value()).trimmed().toInt();
}

bool unitThousand(const ClientDataSet& cds, const QString& field)
{
    return packetNumber(cds, field) == 1000;
}

} // namespace

// Lists the files in the panel's list and steps the files bar when one is closed.
class GenerationRun::FilesSink : public GeneratedFilesSink {
public:
    FilesSink(GeneratedFilesSink* list, RunPanel& panel) : m_list(list), m_panel(panel) {}
    int fileStarted(const QString& fileName, const QString& folder) override
    {
        const int row = m_list ? m_list->fileStarted(fileName, folder) : m_next;
        ++m_next;
        m_panel.processEvents();
        return row;
    }
    void fileFinished(int row, const GeneratedFileResult& result) override
    {
        if (m_list)
            m_list->fileFinished(row, result);
        m_panel.fileClosed();
    }

private:
    GeneratedFilesSink* m_list;
    RunPanel& m_panel;
    int m_next = 0;
};

// The panel as the steps see it, with the stop request checked at every
// record and after the window's messages were served.
class GenerationRun::CheckedProgress : public RunProgress {
public:
    CheckedProgress(RunPanel& panel, const StopRequest& stop) : m_panel(panel), m_stop(stop) {}
    void setRecordsMaximum(int maximum) override { m_panel.setRecordsMaximum(maximum); }
    void stepRecord() override
    {
        m_stop.check();
        m_panel.stepRecord();
    }
    void processEvents() override
    {
        m_panel.processEvents();
        m_stop.check();
    }
    WaitWindow* waitWindow() override { return m_panel.waitWindow(); }

private:
    RunPanel& m_panel;
    const StopRequest& m_stop;
};

// The dialog service while the run works, installed for the steps as well:
// the wait window steps aside while a box is open, and once a stop was
// requested no further box is shown (each gets the answer closing it gives).
class GenerationRun::RunDialogs : public DialogService {
public:
    RunDialogs(DialogService& inner, const StopRequest& stop, RunProgress& progress)
        : m_inner(inner), m_stop(stop), m_progress(progress), m_previous(DialogService::installed())
    {
        DialogService::setInstance(this);
    }
    ~RunDialogs() override { DialogService::setInstance(m_previous); }
    RunDialogs(const RunDialogs&) = delete;
    RunDialogs& operator=(const RunDialogs&) = delete;

    DialogButton message(const MessageRequest& request) override
    {
        if (m_stop.requested())
            return closingAnswer(request);
        WaitWindow* wait = m_progress.waitWindow();
        if (wait)
            wait->hideForMessage();
        struct Restore {
            WaitWindow* wait;
            ~Restore()
            {
                if (wait)
                    wait->showAfterMessage();
            }
        } restore{wait};
        const DialogButton answer = m_inner.message(request);
        // A box closed by a stop request answers as closing it does, whatever
        // the service read from it.
        return m_stop.requested() ? closingAnswer(request) : answer;
    }
    QString chooseFolder(const QString& title, const QString& start) override
    {
        return m_stop.requested() ? QString() : m_inner.chooseFolder(title, start);
    }
    QString chooseOpenFile(const QString& title, const QString& start, const QString& filter) override
    {
        return m_stop.requested() ? QString() : m_inner.chooseOpenFile(title, start, filter);
    }
    bool openDocument(const QString& localPath) override { return m_inner.openDocument(localPath); }
    void startOpeningDocument(const QString& localPath, QObject* context,
                              std::function<void(bool opened)> done) override
    {
        m_inner.startOpeningDocument(localPath, context, std::move(done));
    }

private:
    DialogService& m_inner;
    const StopRequest& m_stop;
    RunProgress& m_progress;
    DialogService* m_previous;
};

namespace {

QList<RunStep> stepsOf(bool exports)
{
    QList<RunStep> steps;
    for (const AnnexEntry& e : annexCatalogue())
        if ((e.tab == AnnexTab::Export) == exports)
            steps << RunStep{e.box, e.step};
    return steps;
}

} // namespace

QString entityNumberOfItem(const QString& item)
{
    // The list writes each number with at least four digits: a number of five
    // or more stands whole before the separator.
    const int separator = item.indexOf(QStringLiteral(" - "));
    return (separator < 0 ? item : item.left(separator)).trimmed();
}

const QList<RunStep>& textFileSteps()
{
    static const QList<RunStep> steps = stepsOf(false);
    return steps;
}

const QList<RunStep>& exportSteps()
{
    static const QList<RunStep> steps = stepsOf(true);
    return steps;
}

bool GenerationRun::isTextFileStep(const RunStep* step) const
{
    for (const RunStep& s : m_textSteps)
        if (&s == step)
            return true;
    return false;
}

QList<const RunStep*> GenerationRun::tickedSteps(const RunChoices& choices, int bimestre) const
{
    QList<const RunStep*> ticked;
    for (const QList<RunStep>* list : {&m_textSteps, &m_exportSteps}) {
        for (const RunStep& step : *list) {
            if (!choices.isTicked(step.box))
                continue;
            const AnnexEntry* entry = annexEntry(step.box);
            if (entry && entry->semesterOnly && !semesterBimester(bimestre))
                continue;
            ticked << &step;
        }
    }
    return ticked;
}

GenerationRun::GenerationRun(sql::Backend& db, RunServices services, RunPanel& panel, GeneratedFilesSink* files,
                             DialogService* dialogs)
    : m_db(db), m_services(std::move(services)), m_panel(panel), m_files(files), m_dialogs(dialogs),
      m_textSteps(textFileSteps()), m_exportSteps(exportSteps())
{
}

namespace {
// `services` with the store lookups of `session` where they set none.
RunServices withSessionStore(ExerciseSession& session, RunServices services)
{
    DatapacketSource& store = session.datapackets();
    if (!services.XML_DB_EXISTE)
        services.XML_DB_EXISTE = [&store](const QString& full) { return store.XML_DB_EXISTE(full); };
    if (!services.LOAD_XML_DB)
        services.LOAD_XML_DB = [&store](ClientDataSet& cds, const QString& full) { store.LOAD_XML_DB(cds, full); };
    return services;
}
} // namespace

GenerationRun::GenerationRun(ExerciseSession& session, RunServices services, RunPanel& panel,
                             GeneratedFilesSink* files, DialogService* dialogs)
    : GenerationRun(session.backend(), withSessionStore(session, std::move(services)), panel, files, dialogs)
{
}

QString GenerationRun::folder(const QString& code) const
{
    return m_services.RetornaCaminho ? m_services.RetornaCaminho(code) : QString();
}

bool GenerationRun::stop(const QString& message, const QString& focusControl)
{
    DialogService& d = m_dialogs ? *m_dialogs : DialogService::instance();
    d.inform(kAtencao, message, DialogIcon::Warning);
    if (!focusControl.isEmpty())
        m_panel.focus(focusControl);
    return false;
}

QVariantList GenerationRun::firstRow(const QString& sql, const QVariantList& params, int columns)
{
    auto c = m_db.select(sql, params);
    QVariantList row;
    if (c->next())
        for (int i = 0; i < columns; ++i)
            row << c->value(i);
    return row;
}

bool GenerationRun::checkDatapackets(const RunChoices& choices, int bimestre)
{
    struct PacketCheck {
        const char* box;
        const char* file;
        const char* bimField;
        const char* unitField;
        const char* anexoKaru;  // "Anexo 05"
        const char* anexoRreo;  // "Anexo 05"
    };
    static const PacketCheck checks[] = {
        {"Imp5", "RREO_ANEXO05.XML", "bimestre", "unidade", "Anexo 05", "Anexo 05"},
        {"Imp6", "RREO_ANEXO06.XML", "bimestre", "unidade", "Anexo 06", "Anexo 06"},
        {"Imp11", "RREO_ANEXO08.XML", "BIM", "UNIDADE", "Anexo 11", "Anexo 8"},
        {"Imp12", "RREO_ANEXO12.XML", "bim", "unidade", "Anexo 12", "Anexo 12"},
    };
    for (const PacketCheck& p : checks) {
        if (!choices.isTicked(QString::fromLatin1(p.box)))
            continue;
        const QString m1 = QStringLiteral("Para efetuar a importação para o %1 do Karu é necessário efetuar a "
                                          "Geração do %2 do RREO (Port.553) para o Bimestre de Referência")
                               .arg(QString::fromLatin1(p.anexoKaru), QString::fromLatin1(p.anexoRreo));
        const QString full = folder(QStringLiteral("D")) + QString::fromLatin1(p.file);
        if (!m_services.XML_DB_EXISTE || !m_services.XML_DB_EXISTE(full))
            return stop(m1 + QStringLiteral("!!!"));
        ClientDataSet cds(QString::fromLatin1(qstrcmp(p.box, "Imp11") == 0 ? "CdsAnx11" : "CdsXML"));
        m_services.LOAD_XML_DB(cds, full);
        if (qstrcmp(p.box, "Imp6") == 0 && !cds.findField(QString::fromLatin1(p.bimField))) {
            // A packet of an older RREO module: say so and still check its unit.
            DialogService& d = m_dialogs ? *m_dialogs : DialogService::instance();
            d.inform(kAtencao, QStringLiteral("Efetue a atualização do Módulo RREO e gere o Anexo VI novamente!!!"),
                     DialogIcon::Warning);
        } else if (packetNumber(cds, QString::fromLatin1(p.bimField)) != bimestre) {
            return stop(m1 + QStringLiteral("!!!"));
        }
        if (unitThousand(cds, QString::fromLatin1(p.unitField)))
            return stop(m1 + QStringLiteral(" em Unidade (R$ 1)!!!"));
    }
    return true;
}

bool GenerationRun::checkAnexo16(int bimestre)
{
    const QString inicio =
        QStringLiteral("Para efetuar a importação para o Anexo 16 do Karu é necessário efetuar a Geração do Anexo 02 ");
    const QString full = folder(QStringLiteral("D")) + QStringLiteral("RGF_ANEXO02.XML");
    if (!m_services.XML_DB_EXISTE || !m_services.XML_DB_EXISTE(full))
        return stop(inicio + QStringLiteral("do RGF (Port.462) para o Bimestre de Referência!!!"));
    ClientDataSet cds(QStringLiteral("CdsXML"));
    m_services.LOAD_XML_DB(cds, full);
    if (text(cds.fieldByName(QStringLiteral("tipogeracao")).value()).trimmed() != QLatin1String("S"))
        return stop(inicio + QStringLiteral("do RREO (Port.462) com o tipo Semestral!!!"));
    const int semestre = packetNumber(cds, QStringLiteral("semestre"));
    if ((bimestre == 3 && semestre != 1) || (bimestre == 6 && semestre != 2))
        return stop(inicio + QStringLiteral("do RREO (Port.462) para o Semestre de Referência!!!"));
    if (unitThousand(cds, QStringLiteral("unidade")))
        return stop(inicio + QStringLiteral("do RREO (Port.462) para o Bimestre de Referência em Unidade (R$ 1)!!!"));
    return true;
}

bool GenerationRun::checkLdoFiles(const RunChoices& choices)
{
    struct LdoFile {
        const char* box;
        const char* file;
        const char* title;
        const char* ending;
        const char* tab;
    };
    static const LdoFile files[] = {
        {"CkAnx29", "LDOMETAS.XML", "Metas Fiscais da LDO", " não encontrada.", "Metas Fiscais"},
        {"CkAnx30", "LDOAVA.XML", "\"Avaliação de Cumprimento de Metas Fiscais do Exercício Anterior\"",
         " não encontrada.", "Avaliação"},
        {"CkAnx31", "LDOCOMPARA.XML",
         "\"Metas Fiscais Atuais comparadas com as Fixadas nos Três Exercícios Anteriores\"", " não encontrada.",
         "Comparadas"},
        {"CkAnx32", "LDOPATR.XML", "\"Evolução do Patrimônio Líquido\"", " não encontrado", "Patrimônio"},
        {"CkAnx33", "LDOATIVOS.XML", "\"Origem e Aplicação dos Recursos Obtidos com Alienação de Bens\"",
         " não encontrado", "Alienação Ativos"},
        {"CkAnx35", "LDORENUNCIA.XML", "\"Estimativa e Compensação da Renúncia de Receita\"", " não encontrada",
         "Renúncia Receita"},
        {"CkAnx36", "LDOMARGEM.XML", "\"Margem de Expansão das Despesas Obrigatórias de Caráter Continuado\"",
         " não encontrada", "Margem"},
        {"CkAnx37", "LDORISCO.XML", "\"Demonstrativo de Riscos e Providências\"", " não encontrada", "Riscos"},
    };
    for (const LdoFile& f : files) {
        const QString box = QString::fromLatin1(f.box);
        if (!choices.isTicked(box))
            continue;
        const QString path = folder(QStringLiteral("D")) + QString::fromLatin1(f.file);
        if (LocalPath::fileExists(path))
            continue;
        DialogService& d = m_dialogs ? *m_dialogs : DialogService::instance();
        // Something other than a file under the name (a folder, a link to a
        // share that is not mounted) is told before the file is asked for.
        const QString notAFile = notAFileReason(LocalPath::resolve(path));
        if (!notAFile.isEmpty())
            d.inform(kAtencao, unreadableFileMessage(path, notAFile), DialogIcon::Warning);
        d.inform(QStringLiteral("Anexo ") + box.mid(5),
                 QString::fromUtf8(f.title) + QString::fromUtf8(f.ending)
                     + QStringLiteral("\nMódulo PPA/LDO - Digitação da LDO - Aba ") + QString::fromUtf8(f.tab),
                 DialogIcon::Error);
        return false;
    }
    return true;
}

bool GenerationRun::checkUnapportionedPayments()
{
    // Payments of every entity up to the bimester's last month without their
    // apportionment to commitments.
    auto c = m_db.select(
        QStringLiteral("SELECT ORDPAG.ORDPG, ORDPAG.ORDPGSEQ, ORDPAG.EMPRESA FROM ORDPAG "
                       "LEFT JOIN RATEIO_PAGAMENTO RP ON RP.ORDPG = ORDPAG.ORDPG "
                       "WHERE RP.ID IS NULL AND ORDPAG.COMP = 'S' AND EXTRACT(MONTH FROM ORDPAG.DTPAG) <= ? "
                       "AND EXTRACT(YEAR FROM ORDPAG.DTPAG) = ? ORDER BY ORDPAG.ORDPG"),
        {m_fields.mes2.toInt(), m_fields.ANO.toInt()});
    QString lista;
    bool any = false;
    while (c->next()) {
        any = true;
        lista += QStringLiteral("'EMPRESA: ") + text(c->value(2)) + QStringLiteral(" OP:") + text(c->value(1))
            + QStringLiteral("';");
    }
    if (!any)
        return true;
    DialogService& d = m_dialogs ? *m_dialogs : DialogService::instance();
    d.inform(QStringLiteral("Geração Interrompida!!!"),
             QStringLiteral("Foram encontrados alguns pagamentos sem especificação do empenho!\n"
                            "Entre no módulo vodado, no menu \"Conta Corrente\" - \"6-Ordem de pagamento\" - "
                            "\"6-Efetuar Rateio dos cheques p/ empenhos\"\n"
                            "Pode haver problema com as seguintes Ordens de Pagamento: \n")
                 + lista
                 + QStringLiteral("\nPortanto, verifique se não há algo de errado com os movimentos dessas "
                                  "Ordens de Pagamento."),
             DialogIcon::Error);
    return false;
}

GenerationRun::Outcome GenerationRun::run(const RunChoices& choices)
{
    m_stop.reset();
    m_incomplete.clear();
    m_failures.clear();
    m_exportsDone.clear();
    m_leftByUser.clear();
    DialogService* const given = m_dialogs;
    RunDialogs dialogs(given ? *given : DialogService::instance(), m_stop, m_panel);
    // The run's own messages go through the same service as the steps'.
    m_dialogs = &dialogs;
    struct RestoreDialogs {
        DialogService*& member;
        DialogService* given;
        ~RestoreDialogs() { member = given; }
    } restoreDialogs{m_dialogs, given};
    // While it runs, a close request or a signal asks this run to stop; a
    // statement blocked on the server is cancelled.
    RunningWork work(m_stop, [this] { m_db.cancelOperation(); });
    try {
        return runSteps(choices, dialogs);
    } catch (const WorkStopped&) {
        return Outcome::Interrupted;
    } catch (...) {
        // A statement cancelled by the stop ends with its own error.
        if (m_stop.requested())
            return Outcome::Interrupted;
        throw;
    }
}

GenerationRun::Outcome GenerationRun::runSteps(const RunChoices& choices, DialogService& dialogs)
{
    m_fields = RunFields();
    m_filesMaximum = 0;
    // A new run starts from an empty list and empty bars, whatever a check says.
    m_panel.clearFiles();

    // 1. The maker's name, the court's revenue code list, the run's error flag.
    m_fields.desenvolvedora = QString::fromLatin1(kDesenvolvedora);
    ClientDataSet recVuk(QStringLiteral("CdsRecVUK"));
    defineRevenueCodeList(recVuk);
    recVuk.loadFromFile(LocalPath::resolve(folder(QStringLiteral("TD")) + kRevenueList));
    m_writer.beginRun();

    const bool fundFilter = choices.filterKind == RunFilter::Kind::Fund;
    const int bimestre = choices.bimesterIndex + 1;

    // 2. The fund of a fund run.
    if (fundFilter) {
        if (choices.fundCode.trimmed().isEmpty())
            return stop(QStringLiteral("Informe o Fundo!"), QStringLiteral("edfundo")), Outcome::Stopped;
        if (firstRow(QStringLiteral("SELECT FUNDO FROM CADFUNDO WHERE FUNDO = ?"), {choices.fundCode}, 1).isEmpty())
            return stop(QStringLiteral("Fundo não Cadastrado!"), QStringLiteral("edfundo")), Outcome::Stopped;
    }

    // 3. The output folder.
    if (choices.outputFolder.trimmed().isEmpty())
        return stop(QStringLiteral("Caminho onde os Arquivos serão gerados Obrigatório!"), QStringLiteral("edtLocal")),
               Outcome::Stopped;

    // 4. Carried-over commitments without functional or economic classification,
    // both found in one pass over the commitments, joined to their few
    // carried-over budget lines by a hash.
    const QVariantList restos = firstRow(
        QStringLiteral("SELECT MAX(CASE WHEN A.CFPRO_ANT IS NULL THEN 1 ELSE 0 END), "
                       "MAX(CASE WHEN A.CATEC_ANT IS NULL THEN 1 ELSE 0 END) FROM DESPES A ")
            + commitmentLineJoin(QStringLiteral("A"), QStringLiteral("B"))
            + QStringLiteral("WHERE SUBSTRING(B.BALCO FROM 1 FOR 4) = '3211' "
                             "AND (A.CFPRO_ANT IS NULL OR A.CATEC_ANT IS NULL)"),
        {}, 2);
    if (restos.value(0).toInt() == 1)
        return stop(QStringLiteral("Existem empenhos de Restos à Pagar sem a Funcional!!!")), Outcome::Stopped;
    if (restos.value(1).toInt() == 1)
        return stop(QStringLiteral("Existem empenhos de Restos à Pagar sem a Categoria Econômica!!!")),
               Outcome::Stopped;

    // 5. The court system's database.
    bool anyExport = false;
    bool anyQuestionedExport = false;
    for (const AnnexEntry& e : annexCatalogue()) {
        if (e.court != CourtUse::None && choices.isTicked(e.box)) {
            anyExport = true;
            if (e.court == CourtUse::AfterRreoQuestion)
                anyQuestionedExport = true;
        }
    }
    if (anyExport) {
        if (anyQuestionedExport
            && !dialogs.askYesNo(
                QStringLiteral("Aviso"),
                QStringLiteral("Para efetuar a exportação automática dos anexos para o Karu é necessário gerar os "
                               "anexos da RGF e RREO!!!\nCaso já tenha efetuado continue, caso contrário, efetue a "
                               "geração!!!\nDeseja Continuar?"),
                DialogIcon::Question, Yes))
            return Outcome::Stopped;
        const QVariantList cli = firstRow(QStringLiteral("SELECT MEXER, CGC FROM CADCLI"), {}, 2);
        m_fields.ANO = cli.isEmpty() ? QString() : text(cli[0]);
        const QString cgc = cli.isEmpty() ? QString() : text(cli[1]);
        const QString configFolder =
            m_services.RetornaPastaIni ? m_services.RetornaPastaIni(QStringLiteral("QOLT.INI")) : QString();
        m_fields.caminhobanco = courtdb::lerCaminhoKaru(configFolder, m_fields.ANO, cgc);
        if (m_fields.caminhobanco.trimmed().isEmpty())
            return stop(QStringLiteral("Caminho do banco do Karu não informado!!!Clique no botão \"Import.Karu\" e "
                                       "informe!!!")),
                   Outcome::Stopped;
        if (!LocalPath::fileExists(m_fields.caminhobanco))
            return stop(QStringLiteral("Caminho do banco do Karu Inválido!!!Clique no botão \"Import.Karu\" e "
                                       "informe!!!")),
                   Outcome::Stopped;
    }

    // 6. and 7. The other modules' datapackets of the ticked exports.
    if (!checkDatapackets(choices, bimestre))
        return Outcome::Stopped;
    if (choices.isTicked(QStringLiteral("Imp16")) && semesterBimester(bimestre) && !checkAnexo16(bimestre))
        return Outcome::Stopped;

    // 8. The bimester, the exercise and its months.
    m_fields.bim = QStringLiteral("%1").arg(bimestre, 2, 10, QLatin1Char('0'));
    const QVariantList mexer = firstRow(QStringLiteral("SELECT MEXER FROM CADCLI"), {}, 1);
    m_fields.ANO = mexer.isEmpty() ? QString() : text(mexer[0]);
    RunFields::monthsOf(m_fields.bim, m_fields.mes1, m_fields.mes2);

    // 9. The LDO datapacket files of the annual annexes, up to 2013.
    if (m_fields.ANO.toInt() <= 2013 && !checkLdoFiles(choices))
        return Outcome::Stopped;

    // 10. Payments without apportionment to commitments.
    if (!checkUnapportionedPayments())
        return Outcome::Stopped;

    // 11. File type, entity and organ.
    m_fields.tipo = choices.original ? QStringLiteral("O") : QStringLiteral("R");
    {
        const QString head = entityNumberOfItem(choices.entityItem);
        bool ok = false;
        const int n = head.toInt(&ok);
        if (!ok)
            raiseConvertError(dberr::NotInteger, head);
        m_fields.empresa = QString::number(n);
    }
    QVariantList organ;
    if (fundFilter)
        organ = firstRow(QStringLiteral("SELECT COD_VUK, NOMEFUNDO FROM CADFUNDO WHERE FUNDO = ?"),
                         {choices.fundCode}, 2);
    else if (m_fields.empresa != QLatin1String("0"))
        organ = firstRow(QStringLiteral("SELECT COD_VUK, NOME FROM TABEMPRESA WHERE EMPRESA = ?"),
                         {m_fields.empresa.toInt()}, 2);
    else
        organ = firstRow(QStringLiteral("SELECT COD_VUK, NOME FROM TABEMPRESA "
                                        "WHERE EMPRESA = (SELECT FIRST 1 EMPRESA FROM CADCLI)"),
                         {}, 2);
    m_fields.codorgao = organ.isEmpty() ? QString() : text(organ[0]);
    const QString nome = organ.isEmpty() ? QString() : text(organ[1]);
    if (m_fields.codorgao.trimmed().isEmpty()) {
        if (fundFilter)
            return stop(QStringLiteral("Código do Orgão VUK/QX não definido para o Fundo ") + nome
                        + QStringLiteral("!\nClique no botão Fundos e defina!!!")),
                   Outcome::Stopped;
        return stop(QStringLiteral("Código do Orgão VUK/QX não definido para a entidade ") + nome + QLatin1Char('!')),
               Outcome::Stopped;
    }
    m_fields.nomeorgao = nome;

    // 12. Progress: the ticked boxes this version writes; the others are named
    // at the end and left out of the count.
    const QList<const RunStep*> steps = tickedSteps(choices, bimestre);
    QStringList notAvailable;
    for (const RunStep* step : steps) {
        const AnnexEntry* entry = annexEntry(step->box);
        if (!step->call)
            notAvailable << entryName(step->box);
        else if (!entry || entry->counted)
            ++m_filesMaximum;
    }
    m_panel.startFiles(m_filesMaximum);

    // 13. Lock the panel while the files are written.
    m_panel.lock();
    m_panel.processEvents();

    FilesSink sink(m_files, m_panel);
    m_writer.setSink(&sink);
    m_writer.setOutputFolder(choices.outputFolder);
    // What a killed run left in the folder goes now, whether or not this run
    // writes a file there (a run of exports alone writes none).
    m_writer.removeStaleTemporaries();
    courtdb::CourtDatabase cxKaru;
    CheckedProgress progress(m_panel, m_stop);
    // The steps of the files bar the exports took themselves.
    int barSteps = 0;
    RunContext ctx{m_db, m_writer, progress, m_fields,
                   fundFilter ? RunFilter::fund(choices.fundCode, m_fields.empresa)
                              : RunFilter::entity(m_fields.empresa),
                   m_services, &recVuk, &cxKaru, [this, &barSteps] {
                       ++barSteps;
                       m_panel.stepFile();
                   }, {}};

    // 16. and 17. on every way out, the normal one and an error's.
    auto finish = [&] {
        for (auto it = ctx.atRunEnd.rbegin(); it != ctx.atRunEnd.rend(); ++it)
            (*it)();
        ctx.atRunEnd.clear();
        cxKaru.close();
        m_writer.setSink(nullptr);
        m_panel.unlock();
        m_panel.processEvents();
    };
    try {
        // 14. The annex text files, each reading the accounting database inside
        // one read-only transaction; then 15. the court database exports, each
        // stepping the files bar when it completes.
        bool courtFailed = false;
        for (const RunStep* step : steps) {
            if (!step->call)
                continue;
            m_stop.check();
            ctx.completed = true;
            ctx.leftByUser = false;
            if (!isTextFileStep(step)) {
                const int stepsBefore = barSteps;
                if (courtFailed)
                    endExport(step->box, ExportEnd::NotPerformed);
                else
                    courtFailed = !performExport(*step, ctx);
                // The bar counts every export the run went through, however it ended.
                const AnnexEntry* entry = annexEntry(step->box);
                if (barSteps == stepsBefore && (!entry || entry->counted))
                    ctx.stepFile();
                continue;
            }
            sql::Transaction reading(m_db, sql::TransactionMode::ReadOnly);
            step->call(ctx);
            reading.commit();
        }
        m_stop.check();
    } catch (...) {
        finish();
        throw;
    }
    finish();

    // 18. One message for the whole run; a run whose every ticked box is not
    // available in this version wrote nothing and does not say it succeeded.
    if (!notAvailable.isEmpty()) {
        dialogs.inform(kAtencao, notAvailableMessage(notAvailable), DialogIcon::Warning);
        if (notAvailable.size() == steps.size())
            return Outcome::Completed;
    }
    showEndMessage(dialogs);
    return Outcome::Completed;
}

bool GenerationRun::performExport(const RunStep& step, RunContext& ctx)
{
    try {
        step.call(ctx);
    } catch (const courtdb::CourtDbError& e) {
        // A statement the stop cancelled ends the run as a stop.
        m_stop.check();
        // The export's transaction left the court database as it was; the
        // exports after it are not tried (a full disk or a lock would refuse
        // them too), and the run ends naming what was saved and what was not.
        endExport(step.box, ExportEnd::Failed, e.message());
        return false;
    }
    endExport(step.box, ctx.completed ? ExportEnd::Done : ctx.leftByUser ? ExportEnd::LeftByUser : ExportEnd::Failed);
    return true;
}

void GenerationRun::endExport(const QString& box, ExportEnd end, const QString& reason)
{
    const QString caption = captionOf(box);
    switch (end) {
    case ExportEnd::Done: m_exportsDone << caption; break;
    case ExportEnd::LeftByUser: m_leftByUser << caption; break;
    case ExportEnd::Failed:
        m_incomplete << caption;
        m_failures << (reason.isEmpty() ? caption : caption + QStringLiteral(": ") + reason);
        break;
    case ExportEnd::NotPerformed:
        m_incomplete << caption;
        m_failures << caption + QStringLiteral(": não efetuada; a falha acima encerrou as exportações.");
        break;
    }
}

void GenerationRun::showEndMessage(DialogService& dialogs)
{
    const bool fileErrors = m_writer.error2() == 1;
    if (m_incomplete.isEmpty() && m_leftByUser.isEmpty()) {
        if (fileErrors)
            dialogs.inform(QStringLiteral("ERRO"), QStringLiteral("Arquivos Gerados com Erro!"), DialogIcon::Error);
        else
            dialogs.inform(kAtencao, QStringLiteral("Arquivos Gerados com Sucesso!"), DialogIcon::Information);
        return;
    }
    // What each export came to: saved, left as it was at the user's choice,
    // or not saved (with the reason); the court database holds the first
    // and, for the others, what it held before the run.
    QStringList parts;
    if (!m_exportsDone.isEmpty())
        parts << QStringLiteral("Exportações concluídas no Karu:\n") + m_exportsDone.join(u'\n');
    if (!m_leftByUser.isEmpty())
        parts << QStringLiteral("Exportações mantidas como estavam no Karu, por escolha do usuário:\n")
                     + m_leftByUser.join(u'\n');
    if (!m_incomplete.isEmpty())
        parts << QStringLiteral("As exportações a seguir não foram concluídas:\n") + m_failures.join(u'\n');
    if (fileErrors)
        parts << QStringLiteral("Arquivos Gerados com Erro!");
    else if (m_incomplete.isEmpty())
        parts << QStringLiteral("Arquivos Gerados com Sucesso!");
    // An export that failed, or a file with problems, is an error; the user's own choice is not.
    if (fileErrors || !m_incomplete.isEmpty())
        dialogs.inform(QStringLiteral("ERRO"), parts.join(QStringLiteral("\n\n")), DialogIcon::Error);
    else
        dialogs.inform(kAtencao, parts.join(QStringLiteral("\n\n")), DialogIcon::Information);
}

} // namespace qolt
