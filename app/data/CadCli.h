#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

namespace qolt {
namespace fb {
class Connection;
}

// Accessor of the single row of the municipality record CADCLI and of the
// product's parameter table CONFIG_QOLT (unit classe.cadcli).
//
// A database structure whose tables carry a column DB (database number) gets
// every statement filtered by that column; with a negative database number (the
// one this program uses, -1) every filter is empty.
//
// Every operation that touches the database does nothing and returns an empty
// text while the connection is closed. Database errors raise (fb::FbError),
// except where a comment says they are ignored.
class TCadCli {
public:
    TCadCli(fb::Connection& conexao, int db);
    ~TCadCli();
    TCadCli(const TCadCli&) = delete;
    TCadCli& operator=(const TCadCli&) = delete;

    // Sets the database number again and reloads the row.
    void refreshConnection(int db);
    // Sets the database context of the connection (errors ignored: a database
    // without the procedure works as before).
    void setContextoDB(fb::Connection& conexao);

    // Filter text for the structure with the column DB: empty with no database
    // number; otherwise e.g. "  WHERE A.DB = 3 " for alias "A" and "WHERE".
    QString FiltraDB(const QString& alias, const QString& tpFiltro);

    // Any column of CADCLI as text (dates dd/MM/yyyy). An unknown column raises
    // a DatabaseError "Campo: <campo> não encontrado na tabela cadcli.\r\n...".
    QString GetCampo(const QString& campo);
    // Writes a column of CADCLI; `campo` must be one of its columns (the same
    // error otherwise); the value is bound in the column's type (dates written
    // dd/MM/yyyy); an empty value writes NULL.
    void SetCampo(const QString& campo, const QString& valor);

    // Trimmed VALOR of CONFIG_QOLT for (MODULO, PARAMETRO); empty when absent.
    // The table is read once per load of the row.
    QString RETORNA_PARAMETRO(const QString& modulo, const QString& parametro);

    // Loaded fields (as of the last construction or refreshConnection).
    QString Exercicio() const { return m_exercicio; }
    QString Estado() const { return m_estado; }
    QString CNPJ() const { return m_cnpj; }
    bool SEMXML() const { return m_semXml; }
    QString CLNT1() const { return m_clnt1; }
    int CICLO_PPA() const { return m_cicloPpa; }
    bool CONTROLE_RESERVA() const { return m_controleReserva; }
    QString CIDADE() const { return m_cidade; }
    QString ENDERECO() const { return m_endereco; }
    bool PCASP() const { return m_pcasp; }
    QString Cidade_IBGE() const { return m_cidadeIbge; }

    // Read from the database at each access.
    QString Empresa();
    QString EmpresaTipo();

    // True when the database has the structure with the column DB (VERSAO.NROSCRIPT > 15343).
    bool EstruturaDB();
    int NROSCRIPT() const { return m_nroScript; }
    // The database number when the structure has the column DB, else -1.
    int GetDB();

    // Dates as text; read once and cached; writing goes to the database and the
    // next read returns what was written.
    QString TRAVA();
    QString TRAVADIARIO();
    void setTRAVA(const QString& value);
    void setTRAVADIARIO(const QString& value);

    // Columns added to an old CADCLI on the first load.
    static const QStringList& missingColumnStatements();

private:
    bool connected() const;
    void CarregaCadCli();
    QString cachedDate(QString& cache, const QString& column);

    fb::Connection& m_conexao;
    int m_nroScript = -1;
    bool m_estruturaDB = false;
    int m_db = -1;
    bool m_configLoaded = false;
    QHash<QString, QString> m_config;  // "MODULO\x1fPARAMETRO" -> VALOR

    QString m_exercicio, m_estado, m_cnpj, m_clnt1, m_cidade, m_endereco, m_cidadeIbge;
    bool m_semXml = false, m_controleReserva = false, m_pcasp = false;
    int m_cicloPpa = 0;
    QString m_trava, m_travaDiario;
};

} // namespace qolt
