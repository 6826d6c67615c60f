#include "registers/MappingRegister.h"

#include "registers/CourtCodeList.h"
#include "registers/RegisterServices.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qolt::registers {

MappingRegister::MappingRegister(QWidget* owner, const QString& objectName, const QString& title) : FormDialog(owner)
{
    setObjectName(objectName);
    setWindowTitle(title);
    m_body = new QVBoxLayout(this);
}

void MappingRegister::addCloseButton(const QString& caption, const QString& objectName)
{
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_close = new QPushButton(caption, this);
    m_close->setObjectName(objectName);
    m_close->setAutoDefault(false);
    bottom->addWidget(m_close);
    m_body->addLayout(bottom);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void MappingRegister::runPageMapping(MappingPage& page, const AutoMappingSpec& spec)
{
    guarded([&] { runAutoMapping(page.list(), page.autoButton(), spec); });
    page.refresh();
}

void MappingRegister::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formShow();
}

void MappingRegister::done(int result)
{
    for (MappingPage* p : std::as_const(m_saveOnClose))
        guarded([p] { p->saveOnClose(); });
    QDialog::done(result);
}

QString referenceText(const QString& header, const QList<CourtCode>& codes)
{
    QStringList lines{header};
    for (const CourtCode& c : codes)
        lines << c.codigo + QStringLiteral("   ") + c.descricao;
    return lines.join(QLatin1Char('\n'));
}

QList<CourtCode> readCourtCodeList(const QString& fileName)
{
    ClientDataSet list;
    try {
        loadCourtCodeList(list, RegisterServices::current().tablesFolderOrEmpty(), fileName);
        return courtCodesOf(list);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace qolt::registers
