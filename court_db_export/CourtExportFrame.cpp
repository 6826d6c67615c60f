/*
 * Carries out the steps every court database export shares for one annex. The frame opens the
 * run's connection, asks before replacing a bimester the court already holds, loads datapackets
 * from the store or the data folder, and builds empty target datasets that gain one appended row
 * per court field. At the end it deletes and rewrites the bimester in one transaction. Targets
 * apply their rows through TargetBackend, which passes every value a write binds through
 * courtValue. The flags m_started and m_waitShown tell the destructor what to close, and
 * runFieldListExport calls the steps in the order they need.
 */
#include "court_db_export/CourtExportFrame.h"

#include "platform/dialogs/DialogService.h"
#include "platform/files/LocalPath.h"
#include "platform/sql/Transaction.h"
#include "platform/system/WaitWindow.h"

#include <QFileInfo>

namespace qolt::courtdb {

namespace {

// Takes the list by value and converts each element in place, so the caller's list is left as it
// was.
QVariantList courtValues(QVariantList values)
{
    for (QVariant& v : values)
        v = courtValue(v);
    return values;
}

// The court database as the frame's targets apply their rows: a target is
// opened empty and only ever appended to, so every value its statements bind
// is a value written, and each is made one the court reads.
class TargetBackend final : public sql::Backend {
public:
    // Holds only a reference; the frame owns both this backend and the pointer to the connection
    // for as long as its targets live.
    explicit TargetBackend(CourtDatabase& db) : m_db(db) {}

    // Reads pass through unchanged; only written values are converted.
    std::unique_ptr<sql::Cursor> select(const QString& sql, const QVariantList& params) override
    {
        return m_db.select(sql, params);
    }
    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        return m_db.execute(sql, courtValues(params));
    }
    void cancelOperation() noexcept override { m_db.cancelOperation(); }
    bool inTransaction() const override { return m_db.inTransaction(); }
    void begin(sql::TransactionMode mode) override { m_db.begin(mode); }
    void commit() override { m_db.commit(); }
    void rollback() override { m_db.rollback(); }
    void afterCommit(std::function<void()> action) override { m_db.afterCommit(std::move(action)); }

private:
    CourtDatabase& m_db;
};

} // namespace

// The default for a source that only reads: saving raises CourtDbError naming the datapacket.
void DatapacketSource::save(ClientDataSet&, const QString& fullName)
{
    throw CourtDbError(QStringLiteral("O datapacket %1 não pode ser gravado: o armazenamento é somente de leitura.")
                           .arg(fullName));
}

// The default removes nothing and says so.
bool DatapacketSource::remove(const QString&)
{
    return false;
}

CourtDbError emptyFieldListError(const QString& table, const QString& annex)
{
    return CourtDbError(QStringLiteral("A tabela %1 do banco do Karu não contém nenhum campo; o Anexo %2 não foi "
                                       "exportado e o bimestre ficou como estava.")
                            .arg(table, annex));
}

// Example: "2016" and 3 go through a field of width 2, base 10, padded with '0', giving "03", so
// the result is "201603".
QString bimReferencia(const QString& ano, int bimester)
{
    return ano + QStringLiteral("%1").arg(bimester, 2, 10, QLatin1Char('0'));
}

// On a miss `row` is not touched, so the caller decides what a missing line becomes (setZeros, for
// example).
bool copyLine(ClientDataSet& packet, const QVariant& key, ClientDataSet& row, const QList<ColumnCopy>& columns)
{
    if (!packet.findKey({key}))
        return false;
    copyColumns(packet, row, columns);
    return true;
}

// Values travel as variants, so a NULL or empty source stays NULL or empty in the target.
void copyColumns(const ClientDataSet& packet, ClientDataSet& row, const QList<ColumnCopy>& columns)
{
    for (const ColumnCopy& c : columns)
        row.fieldByName(c.target).setValue(packet.fieldByName(c.source).value());
}

void setZeros(ClientDataSet& row, const QList<ColumnCopy>& columns)
{
    for (const ColumnCopy& c : columns)
        row.fieldByName(c.target).setAsInteger(0);
}

// Blank text such as "  " is caught here, so it gives Decimal() (zero) without asDecimal being
// asked to read it.
Decimal amountOrZero(const Field& field)
{
    if (field.isNull() || field.asString().trimmed().isEmpty())
        return Decimal();
    return field.asDecimal();
}

// The bimester key is built once. A run without a connection is refused before anything is
// touched.
CourtExportFrame::CourtExportFrame(const ExportRun& run, const QString& annex)
    : m_run(run), m_annex(annex), m_bimReferencia(courtdb::bimReferencia(run.ano, run.bimester))
{
    if (!m_run.court)
        throw CourtDbError(QStringLiteral("Conexão com o banco do Karu não informada."));
    m_targetBackend = std::make_unique<TargetBackend>(*m_run.court);
}

// The wait window closes first, then every dataset, so none still uses the connection when it is
// closed. The connection is closed only when work began and keepConnectionOpen() was not asked.
CourtExportFrame::~CourtExportFrame()
{
    if (m_waitShown && m_run.wait)
        m_run.wait->close();
    for (auto& p : m_packets)
        p->close();
    for (auto& t : m_targets)
        t.data->close();
    if (m_started && !m_keepOpen) {
        try {
            // close() may throw, and a destructor must not let it escape.
            m_run.court->close();
        } catch (...) {
            // The export's transaction has ended either way; nothing is left to undo.
        }
    }
}

CourtRows CourtExportFrame::selectRows(const QString& sql, const QVariantList& params)
{
    return m_run.court->selectRows(sql, params);
}

QVariant CourtExportFrame::selectValue(const QString& sql, const QVariantList& params)
{
    return m_run.court->selectValue(sql, params);
}

void CourtExportFrame::openCourtDatabase()
{
    // Closing first gives a fresh connection even when one is already open on this path.
    m_run.court->close();
    m_run.court->open(m_run.courtDatabasePath);
}

bool CourtExportFrame::bimesterExists(const QString& table, const QString& keyColumn)
{
    // Table and column names are the export's own constants; the key is bound.
    const QVariant n = selectValue(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, keyColumn), {m_bimReferencia});
    // Example: "SELECT COUNT(*) FROM TABANEXO05MOVIMENTO WHERE BimReferencia = ?" bound to
    // "201603". An invalid value (no row) converts to 0 and gives false.
    return n.toLongLong() > 0;
}

bool CourtExportFrame::askReplace(const QString& text)
{
    MessageRequest request;
    request.caption = QStringLiteral("Atenção");
    request.text = text;
    request.icon = DialogIcon::Question;
    request.buttons = Yes | No;
    request.defaultButton = No;
    // Any answer but Yes, the dialog closed included, counts as declining.
    if (DialogService::instance().message(request) == Yes)
        return true;
    if (m_run.leftByUser)
        m_run.leftByUser();
    return false;
}

QString CourtExportFrame::replaceQuestion(const QString& addedLine) const
{
    // right(2) takes the bimester digits: "201603" gives "03". A non-empty added line is followed
    // by '\r', so it stands on its own line after "!!!".
    return QStringLiteral("Existem valores informados no Anexo %1 do Karu para o Bimestre %2!!!\r%3Deseja substituir?")
        .arg(m_annex, m_bimReferencia.right(2),
             addedLine.isEmpty() ? QString() : addedLine + QLatin1Char('\r'));
}

bool CourtExportFrame::confirmReplace(const QString& table, const QString& keyColumn, const QString& addedLine)
{
    if (!bimesterExists(table, keyColumn))
        return true;
    return askReplace(replaceQuestion(addedLine));
}

// A fund takes precedence over an entity. Example: no fund, empresa "7", nomeOrgao "Prefeitura"
// gives "pelas da Entidade 0007 - Prefeitura". empresa "0" names the consolidated.
QString CourtExportFrame::wholeBimesterLine(const QString& rows) const
{
    const QString nomeOrgao = m_run.nomeOrgao.trimmed();
    const QString nome = nomeOrgao.isEmpty() ? QString() : QStringLiteral(" - ") + nomeOrgao;
    QString whose;
    if (!m_run.fundo.isEmpty())
        whose = QStringLiteral("pelas do Fundo ") + m_run.fundo + nome;
    else if (m_run.empresa != QLatin1String("0"))
        whose = QStringLiteral("pelas da Entidade ") + m_run.empresa.rightJustified(4, QLatin1Char('0')) + nome;
    else
        whose = QStringLiteral("pelas de todas as entidades (0000 - CONSOLIDADO)");
    return QStringLiteral("Todas as %1 do Bimestre %2 no Karu, de qualquer entidade ou fundo, serão substituídas %3.")
        .arg(rows, m_bimReferencia.right(2), whose);
}

void CourtExportFrame::showWaitWindow(const QString& caption)
{
    // The work counts as started even when the run has no wait window. The window is shown at most
    // once, by default as "Importando Anx.05".
    m_started = true;
    if (!m_waitShown && m_run.wait)
        m_run.wait->show(caption.isEmpty() ? QStringLiteral("Importando Anx.") + m_annex : caption);
    m_waitShown = true;
}

QString CourtExportFrame::datapacketPath(const QString& fileName) const
{
    return LocalPath::withTrailingSeparator(m_run.dataFolder) + fileName;
}

ClientDataSet& CourtExportFrame::loadDatapacket(const DatapacketSpec& spec)
{
    // Held by unique_ptr, the dataset keeps its address as m_packets grows, so the returned
    // reference stays valid until the frame ends.
    m_packets.push_back(std::make_unique<ClientDataSet>(spec.fileName));
    ClientDataSet& cds = *m_packets.back();
    loadDatapacket(cds, spec);
    return cds;
}

void CourtExportFrame::loadDatapacket(ClientDataSet& cds, const DatapacketSpec& spec)
{
    readDatapacket(cds, spec, false);
}

bool CourtExportFrame::tryLoadDatapacket(ClientDataSet& cds, const DatapacketSpec& spec)
{
    return readDatapacket(cds, spec, true);
}

bool CourtExportFrame::readDatapacket(ClientDataSet& cds, const DatapacketSpec& spec, bool onlyWhenPresent)
{
    m_started = true;
    const QString fullName = datapacketPath(spec.fileName);
    cds.close();
    // The old index is cleared before loading; the spec's index is set only after the data is in.
    cds.setIndexFieldNames(QString());
    if (!(m_run.store && m_run.store->load(cds, fullName))) {
        // Closed again so that nothing a failed store load left behind mixes with the file's rows.
        cds.close();
        const QString file = LocalPath::resolve(fullName);
        // Only when onlyWhenPresent is set does a missing file give false; otherwise loadFromFile
        // raises the platform's error.
        if (onlyWhenPresent && !QFileInfo(file).isFile())
            return false;
        cds.loadFromFile(file);
    }
    cds.setIndexFieldNames(spec.indexFieldNames);
    cds.first();
    return true;
}

QList<int> CourtExportFrame::fieldList(const QString& table, const QString& column)
{
    // %2 appears twice, e.g. "SELECT campo FROM tabanexo05campos ORDER BY campo ASC". A NULL value
    // converts to 0.
    const CourtRows rows =
        selectRows(QStringLiteral("SELECT %2 FROM %1 ORDER BY %2 ASC").arg(table, column));
    QList<int> fields;
    fields.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        fields << rows.value(r, 0).toInt();
    // Without the field list the export would delete the bimester and write nothing.
    if (fields.isEmpty())
        throw emptyFieldListError(table, m_annex);
    return fields;
}

ClientDataSet& CourtExportFrame::target(const QString& table, const QString& keyColumn)
{
    m_started = true;
    auto cds = std::make_unique<ClientDataSet>(table);
    // The backend is set before open, so both the empty select and the later applies go through
    // TargetBackend.
    cds->setBackend(m_targetBackend.get());
    // Only the columns are wanted: the rows come from the export.
    cds->setCommandText(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
    cds->setUpdateTableName(table);
    cds->open();
    // Targets are kept in creation order, which is the order replaceBimester deletes and applies
    // them.
    m_targets.push_back({table, keyColumn, std::move(cds)});
    return *m_targets.back().data;
}

void CourtExportFrame::appendRow(ClientDataSet& target, int campo, const QString& fieldColumn)
{
    QString keyColumn = QStringLiteral("BimReferencia");
    // The target is found by address. A dataset not made by target() falls back to
    // "BimReferencia".
    for (const Target& t : m_targets)
        if (t.data.get() == &target)
            keyColumn = t.keyColumn;
    target.append();
    target.fieldByName(keyColumn).setAsString(m_bimReferencia);
    if (!fieldColumn.isEmpty())
        target.fieldByName(fieldColumn).setAsInteger(campo);
}

void CourtExportFrame::replaceBimester(const std::function<void(CourtWriter&)>& writeInside)
{
    CourtDatabase& db = *m_run.court;
    // Cleared so that a message from an earlier call is not reported again.
    m_refused.clear();
    for (Target& t : m_targets) {
        t.data->checkBrowseMode();
        // Only the first refusal's message is kept, and each refusal aborts that target's apply.
        t.data->setOnReconcileError([this](const QString& message, const UpdateRow&) {
            if (m_refused.isEmpty())
                m_refused = message;
            return ReconcileAction::Abort;
        });
    }

    // The targets' applies take part in this one transaction; a refusal or an
    // error leaves it uncommitted, and the scope rolls it back.
    write([&](CourtWriter& writer) {
        // Every delete runs before any apply, so two targets on one table do not delete each
        // other's new rows.
        for (const Target& t : m_targets)
            writer.remove(t.table, {{t.keyColumn, Readable{m_bimReferencia}}});
        for (Target& t : m_targets) {
            // A result above zero means at least one row failed.
            if (t.data->applyUpdates(-1) > 0) {
                // A full disk or a lock is no refusal of the row: it is said as itself.
                const CourtDbError& failure = db.lastFailure();
                // When the connection's last failure has a kind and the same text as the refusal,
                // it is rethrown as it is. Otherwise the court's reason becomes the driver text of
                // a new error.
                if (failure.kind() != CourtFailure::Other && failure.message() == m_refused)
                    throw failure;
                throw CourtDbError(QStringLiteral("O banco do Karu recusou uma linha do Anexo %1; "
                                                  "os valores do bimestre %2 não foram alterados.\r\n%3")
                                       .arg(m_annex, m_bimReferencia.right(2), m_refused),
                                   m_refused);
            }
        }
        // Runs after every target's rows are in, inside the same transaction.
        if (writeInside)
            writeInside(writer);
    });
}

void CourtExportFrame::write(const std::function<void(CourtWriter&)>& work)
{
    sql::Transaction tx(*m_run.court);
    CourtWriter writer(*m_run.court);
    work(writer);
    // Reached only when work returns; an exception leaves the transaction uncommitted for the
    // scope to undo.
    tx.commit();
}

void CourtExportFrame::finish()
{
    if (m_run.stepProgress)
        m_run.stepProgress();
}

bool runFieldListExport(const ExportRun& run, const FieldListExport& spec)
{
    CourtExportFrame frame(run, spec.annex);
    frame.openCourtDatabase();
    // A decline returns before m_started is set, so the destructor leaves the connection open.
    if (!frame.confirmReplace(spec.movementTable))
        return false;
    frame.showWaitWindow();

    QList<ClientDataSet*> packets;
    for (const DatapacketSpec& p : spec.datapackets)
        packets << &frame.loadDatapacket(p);

    ClientDataSet& target = frame.target(spec.movementTable);
    // One row per court field, in ascending order. An empty list throws here, before anything is
    // deleted.
    for (int campo : frame.fieldList(spec.fieldListTable, spec.fieldListColumn)) {
        frame.appendRow(target, campo, spec.movementFieldColumn);
        spec.fillRow(campo, target, packets);
        // Each row is posted, so the target holds it for replaceBimester.
        target.post();
    }
    frame.replaceBimester();
    frame.finish();
    return true;
}

} // namespace qolt::courtdb
