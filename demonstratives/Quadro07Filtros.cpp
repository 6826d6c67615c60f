/*
 * Keeps the list of expense categories filtered out of items 5, 6 and 7, each filter tagged with
 * an exercise year. The list is loaded from and saved to a dataset file, reset to defaults checked
 * against TABCATEC, and edited with inserir and remover. doItem, categorias and remover see only
 * the filters of m_exercicio. carregar, salvar and padroes act on the whole list.
 */
#include "demonstratives/Quadro07Filtros.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/files/FileWrite.h"
#include "platform/files/LocalPath.h"

namespace qolt::demonstratives {

namespace {

// Default category codes per item; an item may have several.
const struct {
    int ordem;
    const char* catec;
} kPadroes[] = {
    {5, "3.3.90.36.25"}, {5, "3.3.90.37.02"}, {5, "3.3.90.39.78"}, {6, "3.3.90.36.30"}, {6, "3.3.90.39.34"},
    {6, "3.3.90.39.50"}, {6, "3.3.90.39.56"}, {6, "3.3.91.39.50"}, {7, "3.3.90.39.44"},
};

} // namespace

// The items' orders and captions, which match the orders used in kPadroes.
const QList<QPair<int, QString>>& Quadro07Filtros::itens()
{
    static const QList<QPair<int, QString>> items = {
        {5, QStringLiteral("(-) Serviços de limpeza e tratamento de resíduos sólidos")},
        {6, QStringLiteral("(-) Assistência Médica e Odontológica a Servidores")},
        {7, QStringLiteral("(-) Saneamento Básico (Exceto para controle de vetores)")},
    };
    return items;
}

// Surrounding spaces in the exercise are trimmed before it is put into the name.
QString Quadro07Filtros::nomeArquivo(const QString& exercicio)
{
    return QStringLiteral("VUKQX_QUADRO7_") + exercicio.trimmed() + QStringLiteral(".XML");
}

// The list is replaced only after every row is read. ANO and CATEC are trimmed, but the name is
// not.
void Quadro07Filtros::carregar(const QString& caminho)
{
    ClientDataSet cds(QStringLiteral("cdsFiltros"));
    cds.loadFromFile(LocalPath::resolve(caminho));
    QList<Quadro07Filtro> lidos;
    for (cds.first(); !cds.eof(); cds.next())
        lidos << Quadro07Filtro{int(cds.fieldByName(QStringLiteral("ORDEM")).value().toLongLong()),
                                cds.fieldByName(QStringLiteral("ANO")).asString().trimmed(),
                                cds.fieldByName(QStringLiteral("CATEC")).asString().trimmed(),
                                cds.fieldByName(QStringLiteral("CATECNOME")).asString()};
    m_filtros = lidos;
}

// Writes filters of every year, not only the current one.
void Quadro07Filtros::salvar(const QString& caminho) const
{
    ClientDataSet cds(QStringLiteral("cdsFiltros"));
    cds.addField(QStringLiteral("ORDEM"), sql::FieldKind::Integer);
    cds.addField(QStringLiteral("ANO"), sql::FieldKind::String, 4);
    cds.addField(QStringLiteral("CATEC"), sql::FieldKind::String, 50);
    cds.addField(QStringLiteral("CATECNOME"), sql::FieldKind::String, 255);
    cds.createDataSet();
    for (const Quadro07Filtro& f : m_filtros) {
        cds.append();
        cds.fieldByName(QStringLiteral("ORDEM")).setAsInteger(f.ordem);
        cds.fieldByName(QStringLiteral("ANO")).setAsString(f.ano);
        cds.fieldByName(QStringLiteral("CATEC")).setAsString(f.catec);
        cds.fieldByName(QStringLiteral("CATECNOME")).setAsString(f.catecNome);
        cds.post();
    }
    // Folds the appended rows into the data before the file is written.
    cds.mergeChangeLog();
    cds.saveToFile(LocalPath::resolve(caminho), FolderKind::Data);
}

// Replaces the whole list, including other years' filters. A default code missing from TABCATEC is
// skipped.
void Quadro07Filtros::padroes(sql::Backend& db)
{
    ClientDataSet catec(QStringLiteral("cdsCatec"));
    openQuery(catec, db, QStringLiteral("SELECT CATEC, NOME FROM TABCATEC ORDER BY CATEC"));
    QList<Quadro07Filtro> novos;
    for (const auto& p : kPadroes) {
        // A successful locate moves to the matching row, so NOME is read from it.
        if (catec.locate(QStringLiteral("CATEC"), QString::fromLatin1(p.catec)))
            novos << Quadro07Filtro{p.ordem, m_exercicio, QString::fromLatin1(p.catec),
                                    catec.fieldByName(QStringLiteral("NOME")).asString()};
    }
    m_filtros = novos;
}

void Quadro07Filtros::inserir(int ordem, const QString& descricao, const QString& catec)
{
    // Appends without a duplicate check and stores descricao as the category name.
    m_filtros << Quadro07Filtro{ordem, m_exercicio, catec.trimmed(), descricao};
}

// indice counts only this item's filters of the current year, in list order, as doItem returns
// them. For example, matches at list positions 1, 4 and 7 with indice 1 remove position 4. An
// index out of range removes nothing.
void Quadro07Filtros::remover(int ordem, int indice)
{
    int n = 0;
    for (qsizetype i = 0; i < m_filtros.size(); ++i) {
        const Quadro07Filtro& f = m_filtros[i];
        if (f.ordem == ordem && f.ano == m_exercicio && n++ == indice) {
            m_filtros.removeAt(i);
            return;
        }
    }
}

QList<Quadro07Filtro> Quadro07Filtros::doItem(int ordem) const
{
    QList<Quadro07Filtro> out;
    for (const Quadro07Filtro& f : m_filtros)
        if (f.ordem == ordem && f.ano == m_exercicio)
            out << f;
    return out;
}

// Codes come in the list's order, as doItem returns them.
QStringList Quadro07Filtros::categorias(int ordem) const
{
    QStringList out;
    for (const Quadro07Filtro& f : doItem(ordem))
        out << f.catec;
    return out;
}

} // namespace qolt::demonstratives
