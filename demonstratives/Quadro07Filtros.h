#pragma once
// The expenditure categories that items 5, 6 and 7 of Quadro 07 deduct, per
// exercise: kept in memory while the Quadro 07 window is open, read from and
// written to the datapacket file "VUKQX_QUADRO7_<exercise>.XML" of the data
// folder (fields ORDEM, ANO, CATEC, CATECNOME). No widgets.
#include <QList>
#include <QString>
#include <QStringList>

namespace qolt::sql {
class Backend;
}

namespace qolt::demonstratives {

struct Quadro07Filtro {
    int ordem = 0;
    QString ano;
    QString catec;
    QString catecNome;
};

class Quadro07Filtros {
public:
    // The three editable items: number and text.
    static const QList<QPair<int, QString>>& itens();
    static QString nomeArquivo(const QString& exercicio);

    explicit Quadro07Filtros(QString exercicio) : m_exercicio(std::move(exercicio)) {}

    // Reads the file; throws the dataset's error when it cannot be read.
    void carregar(const QString& caminho);
    // Writes the file; throws the dataset's error when it cannot be written
    // (a folder that takes no file told as the data folder).
    void salvar(const QString& caminho) const;
    // FILTROS_PADROES: every item's filters replaced by the defaults found in
    // TABCATEC (a default the table lacks is skipped).
    void padroes(sql::Backend& db);

    // INSERIR_FILTROS; no check against duplicates.
    void inserir(int ordem, const QString& descricao, const QString& catec);
    void remover(int ordem, int indice);
    // The filters of one item, in order.
    QList<Quadro07Filtro> doItem(int ordem) const;
    // DevolveCatec: the item's category codes; empty when the item has none.
    QStringList categorias(int ordem) const;

    const QString& exercicio() const { return m_exercicio; }
    const QList<Quadro07Filtro>& todos() const { return m_filtros; }

private:
    QString m_exercicio;
    QList<Quadro07Filtro> m_filtros;
};

} // namespace qolt::demonstratives
