#pragma once
#include "platform/forms/QuietTeardown.h"

#include <QString>
#include <QStringList>

namespace qolt {

// Receives the page views of the forms (usage analytics). Until a client is
// installed the views go nowhere.
class PageViewSink {
public:
    virtual ~PageViewSink() = default;
    // `formClassName` is the form's class name without namespace ("TFrmGeraXML").
    virtual void pageView(const QString& formClassName) = 0;

    // The installed sink; a sink that drops every view when none was installed.
    static PageViewSink& instance();
    // Installs `sink` (not owned; nullptr restores the null sink).
    static void setInstance(PageViewSink* sink);
};

// The common base form: a plain dialog that reports a page view with its class
// name each time it is shown, unless the class is one of the forms that never
// count as a page (PageViewExclusions). A derived form declares Q_OBJECT so that
// its own class name is the one reported.
class TForm : public FormDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The class name reported for this form (the meta-object's, without namespace).
    QString formClassName() const;
    // Forms whose showing is never reported.
    static const QStringList& pageViewExclusions();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace qolt
