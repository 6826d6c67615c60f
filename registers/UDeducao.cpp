#include "registers/UDeducao.h"

#include "platform/firebird/FbBackend.h"
#include "platform/sql/Transaction.h"
#include "registers/PesVUK.h"
#include "registers/RegisterServices.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qolt::registers {

using sql::FieldKind;

namespace {

FieldDef field(const QString& name, FieldKind kind, int size, bool required, bool written = true)
{
    FieldDef d;
    d.name = name;
    d.kind = kind;
    d.size = size;
    d.required = required;
    d.flags.inUpdate = written;
    d.flags.inWhere = written;
    return d;
}

} // namespace

TFrmDeducao::TFrmDeducao(fb::Connection& conexao, QWidget* owner)
    : ButtonDrivenRegister(conexao, QStringLiteral("CdsDeducao"), owner)
{
    setObjectName(QStringLiteral("FrmDeducao"));
    setWindowTitle(QStringLiteral("Classifica Receita de Dedução"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("LblGrupo"));
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_label);
    configureList(false);
    list().reconcileToTrataErroBanco();
    buildGrid({{QStringLiteral("CODRE"), QStringLiteral("Receita QOLT"), true},
               {QStringLiteral("COD_VUK"), QStringLiteral("Receita VUK/QX")},
               {QStringLiteral("NOMRE"), QStringLiteral("Descrição da Receita"), true}},
              GridScheme::A);
    btnPesquisar()->setVisible(true);
    btnPesquisar()->setEnabled(false);
    connect(btnPesquisar(), &QPushButton::clicked, this, &TFrmDeducao::pesquisarClick);
}

QDialog* TFrmDeducao::create(QWidget* owner)
{
    return new TFrmDeducao(RegisterServices::current().conexaoOrThrow(), owner);
}

void TFrmDeducao::configureList(bool group97)
{
    ClientDataSet& c = cds();
    c.close();
    c.clearFieldDefs();
    c.setName(group97 ? QStringLiteral("CdsRecdis") : QStringLiteral("CdsDeducao"));
    if (group97) {
        c.setCommandText(QStringLiteral("SELECT B.FICHA, B.cod_vuk, B.codre, B.codre AS \"CODRE_REF\",        "
                                        "B.vingrupo, B.vincodigo, B.totor AS \"VALOR\" from RECDIS B WHERE B.CODRE "
                                        "LIKE '97%' "));
        c.setUpdateTableName(QStringLiteral("RECDIS"));
        FieldDef ficha = field(QStringLiteral("FICHA"), FieldKind::Integer, 0, true);
        ficha.flags.inKey = true;
        c.addFieldDef(ficha);
        c.setUpdateMode(ClientDataSet::UpdateMode::WhereKeyOnly);
    } else {
        c.setCommandText(QStringLiteral("select a.* from recorc_deducoes a order by codre"));
        c.setUpdateTableName(QStringLiteral("RECORC_DEDUCOES"));
        // Found by its code and the changed columns as read; the amount, a
        // floating-point column, is never compared.
        c.setUpdateMode(ClientDataSet::UpdateMode::WhereChanged);
    }
    FieldDef codre = field(QStringLiteral("CODRE"), FieldKind::String, 13, true);
    codre.flags.inKey = !group97;
    c.addFieldDef(codre);
    // In group 97 the reference and the amount are other names of columns of
    // RECDIS: carried, never written nor compared.
    c.addFieldDef(field(QStringLiteral("CODRE_REF"), FieldKind::String, 13, true, !group97));
    c.addFieldDef(field(QStringLiteral("VINGRUPO"), FieldKind::String, 3, true));
    c.addFieldDef(field(QStringLiteral("VINCODIGO"), FieldKind::String, 3, true));
    c.addFieldDef(field(QStringLiteral("VALOR"), FieldKind::Float, 0, false, false));
    c.addFieldDef(field(QStringLiteral("COD_VUK"), FieldKind::String, 18, false));
    FieldDef nomre = field(QStringLiteral("NOMRE"), FieldKind::String, 100, false, false);
    nomre.calculated = true;
    c.addFieldDef(nomre);
    c.setOnCalcFields([this](ClientDataSet& ds) {
        ds.fieldByName(QStringLiteral("NOMRE"))
            .setAsString(m_names.value(ds.fieldByName(QStringLiteral("CODRE")).asString()));
    });
}

QString TFrmDeducao::readGroup(fb::Connection& conexao)
{
    fb::FbBackend db(conexao);
    sql::Transaction tr(db);
    auto cursor = db.select(QStringLiteral("SELECT FIRST 1 SUBSTRING(A.CODRE_REF FROM 1 FOR 2) AS REC "
                                           "FROM RECORC_DEDUCOES A ORDER BY A.CODRE"),
                            {});
    const QString group = cursor->next() ? cursor->value(0).toString() : QString();
    cursor.reset();
    tr.commit();
    return group;
}

void TFrmDeducao::formShow()
{
    const bool ok = guarded([this] {
        m_grupo = readGroup(list().connection());
        if (m_grupo != QLatin1String("95") && m_grupo != QLatin1String("97"))
            return;
        // The names of the revenues, read once for the lookup column.
        m_names.clear();
        {
            fb::FbBackend db(list().connection());
            sql::Transaction tr(db);
            auto cursor = db.select(QStringLiteral("SELECT CODRE,NOMRE FROM RECTAB"), {});
            while (cursor->next())
                m_names.insert(cursor->value(0).toString(), cursor->value(1).toString());
            cursor.reset();
            tr.commit();
        }
        const bool group97 = m_grupo == QLatin1String("97");
        m_label->setText(group97 ? QStringLiteral("Configurando Receitas 97xx")
                                 : QStringLiteral("Configurando Receitas 95xx"));
        configureList(group97);
        list().reload();
        grid().model().refresh();
    });
    if (ok && m_grupo != QLatin1String("95") && m_grupo != QLatin1String("97")) {
        DialogService::instance().showMessage(QStringLiteral("Receitas de Dedução não configurada no Orçamento."));
        done(QDialog::Rejected);
    }
}

ConfirmMessages TFrmDeducao::confirmMessages() const
{
    ConfirmMessages m;
    m.errorText = QStringLiteral("Erro ao efetuar a Alteração!");
    m.errorCaption = QStringLiteral("Erro");
    m.errorIcon = DialogIcon::Error;
    m.successText = QStringLiteral("Alteração efetuada com sucesso!");
    m.successCaption = QStringLiteral("OK");
    m.successIcon = DialogIcon::Information;
    return m;
}

void TFrmDeducao::setBrowseState()
{
    ButtonDrivenRegister::setBrowseState();
    btnPesquisar()->setEnabled(false);
}

void TFrmDeducao::setEditState()
{
    ButtonDrivenRegister::setEditState();
    btnPesquisar()->setEnabled(true);
}

void TFrmDeducao::pesquisarClick()
{
    if (!btnPesquisar()->isEnabled())
        return;
    guarded([this] {
        runLookup<TFrmPesVUK>(
            this, [](TFrmPesVUK& l) { l.filterByPrefix(QStringLiteral("9")); },
            [this](TFrmPesVUK& l) { putChosenCode(QStringLiteral("COD_VUK"), l.chosenCode()); });
    });
}

} // namespace qolt::registers
