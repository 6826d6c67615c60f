// The common base form reports each showing of a form by its class name.
#include "app/errors/AppException.h"
#include "platform/forms/BaseForm.h"

#include <gtest/gtest.h>

using namespace qolt;

namespace {

class RecordingSink : public PageViewSink {
public:
    RecordingSink() { setInstance(this); }
    ~RecordingSink() override { setInstance(nullptr); }
    void pageView(const QString& name) override { views << name; }
    QStringList views;
};

} // namespace

namespace qolt {
class TFrmExemplo : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
} // namespace qolt

namespace qolt::basetest {
// A form of the wait window's class name, as if the wait window were built on the base form.
class TfrmAguardeVista : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
// The same name in another case is another class.
class TFrmAguardeVista : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
} // namespace qolt::basetest

TEST(BaseForm, EachShowingIsOnePageViewExceptExcludedForms)
{
    RecordingSink sink;
    TFrmExemplo form;
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(sink.views, (QStringList{QStringLiteral("TFrmExemplo"), QStringLiteral("TFrmExemplo")}));

    sink.views.clear();
    basetest::TfrmAguardeVista wait;
    wait.show();
    wait.hide();
    EXPECT_TRUE(sink.views.isEmpty());

    // Only the exact name is excluded; the error handler's carrier, should it
    // ever be shown, is a page like any other form on the base form.
    basetest::TFrmAguardeVista otherCase;
    otherCase.show();
    otherCase.hide();
    TfrmAppException carrier;
    carrier.show();
    carrier.hide();
    EXPECT_EQ(sink.views, (QStringList{QStringLiteral("TFrmAguardeVista"), QStringLiteral("TfrmAppException")}));
}

#include "BaseFormTest.moc"
