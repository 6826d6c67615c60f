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

TEST(BaseForm, EachShowingIsOnePageViewExceptExcludedForms)
{
    RecordingSink sink;
    TFrmExemplo form;
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(sink.views, (QStringList{QStringLiteral("TFrmExemplo"), QStringLiteral("TFrmExemplo")}));

    sink.views.clear();
    TfrmAppException carrier;
    carrier.show();
    carrier.hide();
    EXPECT_TRUE(sink.views.isEmpty());
}

#include "BaseFormTest.moc"
