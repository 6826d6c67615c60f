/*
 * Sends each showing of a TForm that the program itself causes to the installed PageViewSink, or
 * to a file-local sink that drops it when none was installed or nullptr was set. The reported name
 * is the meta-object's class name without its namespace, and forms on the exclusion list are
 * skipped.
 */
#include "platform/forms/BaseForm.h"

#include <QShowEvent>

namespace qolt {

namespace {

class NullPageViewSink : public PageViewSink {
public:
    void pageView(const QString&) override {}
};

NullPageViewSink g_nullSink;
PageViewSink* g_sink = nullptr;

} // namespace

PageViewSink& PageViewSink::instance()
{
    return g_sink ? *g_sink : g_nullSink;
}

void PageViewSink::setInstance(PageViewSink* sink)
{
    g_sink = sink;
}

TForm::TForm(QWidget* parent, Qt::WindowFlags flags)
    : FormDialog(parent, flags)
{
}

QString TForm::formClassName() const
{
    const QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype sep = name.lastIndexOf(QLatin1String("::"));
    // For "qolt::TFrmGeraXML" the last "::" is at 4, so mid(6) gives "TFrmGeraXML"; a name without
    // "::" is returned whole.
    return sep < 0 ? name : name.mid(sep + 2);
}

const QStringList& TForm::pageViewExclusions()
{
    // The wait window is never a page.
    static const QStringList list{QStringLiteral("TfrmAguardeVista")};
    return list;
}

void TForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // a window restored by the window system is not a new view
    const QString name = formClassName();
    if (!pageViewExclusions().contains(name))
        PageViewSink::instance().pageView(name);
}

} // namespace qolt
