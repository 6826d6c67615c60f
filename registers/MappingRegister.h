#pragma once
// What the always-editable registers (revenues, expenditure, sources of funds)
// share: their pages of code lists, one close button at the bottom, the load
// of the list shown first when the form is shown, the pages saved on closing
// where the register does so, and the run of a page's automatic mapping.
#include "platform/forms/QuietTeardown.h"
#include "registers/CodeMapping.h"
#include "registers/MappingPage.h"

class QPushButton;
class QVBoxLayout;

namespace qolt::registers {

class MappingRegister : public FormDialog {
    Q_OBJECT
public:
    MappingRegister(QWidget* owner, const QString& objectName, const QString& title);

    QPushButton* closeButton() const { return m_close; }
    // Loads what the form shows first.
    virtual void formShow() = 0;

protected:
    QVBoxLayout* body() const { return m_body; }
    // The close button at the bottom (closes with Cancel, as Escape does).
    void addCloseButton(const QString& caption, const QString& objectName);
    // Pages whose pending rows are saved when the form closes, in this order.
    void saveOnClose(QList<MappingPage*> pages) { m_saveOnClose = std::move(pages); }
    // The mapping button of `page`: the run, then the grid shows the list again.
    void runPageMapping(MappingPage& page, const AutoMappingSpec& spec);

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QVBoxLayout* m_body;
    QPushButton* m_close = nullptr;
    QList<MappingPage*> m_saveOnClose;
};

// The lines of a reference memo: the header, then one code and its
// description per line.
QString referenceText(const QString& header, const QList<CourtCode>& codes);
// The court code list `fileName` of the court tables folder; empty when it
// cannot be loaded (the mapping that needs it reports that).
QList<CourtCode> readCourtCodeList(const QString& fileName);

} // namespace qolt::registers
