#include "registers/UImpKaru.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/DialogService.h"
#include "platform/files/LocalPath.h"
#include "platform/firebird/FbBackend.h"
#include "court_db_export/KaruPath.h"
#include "registers/RegisterServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace qolt::registers {

TFrmImpKaru::TFrmImpKaru(fb::Connection& conexao, const QString& configFolder, QWidget* owner)
    : FormDialog(owner), m_conn(conexao), m_configFolder(configFolder)
{
    setObjectName(QStringLiteral("FrmImpKaru"));
    setWindowTitle(QStringLiteral("  Parâmetros de Exportação para o Karu"));
    auto* layout = new QGridLayout(this);
    auto* caption = new QLabel(QStringLiteral("VUK - QX"), this);
    caption->setObjectName(QStringLiteral("LbCaption"));
    layout->addWidget(caption, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Caminho do Banco de Dados do Karu"), this), 1, 0, 1, 2);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("EdtCaminho"));
    layout->addWidget(m_path, 2, 0);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("BtnProcurar"));
    layout->addWidget(browse, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("Confirmar"), this);
    ok->setObjectName(QStringLiteral("BtnConfirmar"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("BtnCancelar"));
    for (QPushButton* b : {browse, ok, cancel})
        b->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    connect(browse, &QPushButton::clicked, this, &TFrmImpKaru::procurarClick);
    connect(ok, &QPushButton::clicked, this, &TFrmImpKaru::confirmarClick);
    connect(cancel, &QPushButton::clicked, this, &TFrmImpKaru::cancelarClick);
    resize(520, 150);
}

QDialog* TFrmImpKaru::create(QWidget* owner)
{
    const RegisterServices& s = RegisterServices::current();
    return new TFrmImpKaru(s.conexaoOrThrow(), s.configFolderOrEmpty(), owner);
}

void TFrmImpKaru::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formShow();
}

void TFrmImpKaru::formShow()
{
    guarded([this] {
        fb::FbBackend backend(m_conn);
        ClientDataSet cdsAux(QStringLiteral("cdsAux"));
        openQuery(cdsAux, backend, QStringLiteral("SELECT * FROM CADCLI"));
        m_cnpj = cdsAux.fieldByName(QStringLiteral("cgc")).asString();
        m_exercise = cdsAux.fieldByName(QStringLiteral("MEXER")).asString();
        cdsAux.close();
        m_path->setText(courtdb::lerCaminhoKaru(m_configFolder, m_exercise, m_cnpj));
    });
}

void TFrmImpKaru::procurarClick()
{
    // The court database files this platform opens: the SQLite file, and the
    // Access file where an Access driver is installed.
    const QString file = DialogService::instance().chooseOpenFile(
        QString(), m_path->text(), QStringLiteral("Banco de dados do Karu (*.db *.sqlite *.mdb *.accdb)"));
    if (!file.isEmpty())
        m_path->setText(file);
}

void TFrmImpKaru::confirmarClick()
{
    const QString path = m_path->text();
    DialogService& dialogs = DialogService::instance();
    // A file that is not there now may still be meant (a drive not mounted at
    // the moment): it is recorded only when the user says so. An empty box
    // records an empty path.
    if (!path.trimmed().isEmpty() && !LocalPath::fileExists(path)
        && !dialogs.askYesNo(QStringLiteral("Atenção"),
                             QStringLiteral("O arquivo \"%1\" não existe. Deseja gravar este caminho assim mesmo?")
                                 .arg(path),
                             DialogIcon::Warning, No))
        return;
    guarded([this, &path, &dialogs] {
        courtdb::gravarCaminhoKaru(m_configFolder, m_exercise, m_cnpj, path);
        dialogs.showMessage(QStringLiteral("Caminho gravado com sucesso!!!"));
    });
}

void TFrmImpKaru::cancelarClick()
{
    done(QDialog::Rejected);
}

} // namespace qolt::registers
