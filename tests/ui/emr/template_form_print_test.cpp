// The template form state's print through a form that hands the fill to the filled-form print:
// one A4 page holding the tree's title and each element's label with its value, drawn by the
// templates' printed walk.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/base/json_parse.h"
#include "core/emr/template_form_state.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "ui/common/print/print_service.h"
#include "ui/emr/form_print.h"
#include "ui/templates/template_print.h"

using namespace his;
using his::test::holds;
using his::test::PdfFile;

namespace {
namespace HIS_LOCAL {

// Prints a small filled template from the form provider down to PDF bytes, then reads those bytes
// back. The fixture installs a print service that writes into a temporary folder and the template
// renderer; the provider hands tree, inputs and values to the view, which passes them to
// printFilledForm and keeps the returned attempt. The test then reads the document from that
// attempt, so the fixture's setup must come before the provider prints.
class PrintingFormView final : public FormTemplateDialogView {
public:
    QStringList validateFields() override { return {}; }
    void closeSaved() override {}
    bool isStillShown() const override { return true; }
    QString writeDrawing(const QByteArray&) override { return {}; }
    void removeDrawing(const QString&) override {}
    QCoro::Task<void> printFilledTemplate(Json tree, Json inputs, Json values) override {
        print::FormPrint form;
        form.templateRoot = std::move(tree);
        form.inputs = std::move(inputs);
        form.values = std::move(values);
        attempts.push_back(co_await print::printFilledForm(std::move(form)));
    }

    std::vector<print::PrintAttempt> attempts;
};

class TemplateFormPrintTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base server fixture comes up first and goes down last, so the print setup lives
        // entirely inside its lifetime.
        ServerFixture::SetUp();
        folder = std::make_shared<print::FolderPrintService>(jobs.path());
        print::installPrintService(folder);
        tmplprint::installTemplatePrint();
    }
    void TearDown() override {
        // Both installs reach beyond this fixture object, so they are undone here; otherwise a
        // later test would still print through this folder and renderer.
        print::installTemplatePrintRenderer({});
        print::installPrintService(nullptr);
        ServerFixture::TearDown();
    }

    QTemporaryDir jobs;
    std::shared_ptr<print::FolderPrintService> folder;
    test::RecordingNotifier toasts;
    PrintingFormView view;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::TemplateFormPrintTest;

TEST_F(TemplateFormPrintTest, ASmallFillPrintsItsLabelsAndValuesOnOneA4Page) {
    FormTemplateSetup s;
    s.templateId = "t1";
    s.templateRecord = Template(std::string("t1"), std::string("Intake"));
    s.templateElement = TemplateElement::fromJson(parseJsonOrThrow(R"({"name":"Үзлэгийн маягт","childs":[
        {"abv":"c","name":"c","localizedName":"Complaint","type":"DV_TEXT"},
        {"abv":"t","name":"t","localizedName":"Temperature","type":"DV_TEXT"}]})"));
    // The keys match the "abv" and "name" of the tree's children, which is how "37.2" ends up
    // beside "Temperature".
    s.initialValues = parseJsonOrThrow(R"({"c":"Толгой өвдөнө","t":"37.2"})");
    FormTemplateDialogProvider form(view, s);
    QCoro::waitFor(form.printPdf());

    // A fatal check, because the lines below index the first attempt.
    ASSERT_EQ(view.attempts.size(), 1u);
    ASSERT_TRUE(view.attempts[0].printed());
    EXPECT_EQ(folder->written().size(), 1u);
    const PdfFile pdf(view.attempts[0].document.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    // A4 is 210 by 297 mm; at 72 points to 25.4 mm that gives 595.28 by 841.89 points. The
    // tolerance of 0.6 leaves room for rounding of the page size.
    EXPECT_NEAR(pdf.pageSize(1).width(), 595.28, 0.6);
    EXPECT_NEAR(pdf.pageSize(1).height(), 841.89, 0.6);
    const QString text = pdf.text(1);
    EXPECT_TRUE(holds(text, "Үзлэгийн маягт")) << text.toStdString();
    EXPECT_TRUE(holds(text, "Complaint : Толгой өвдөнө")) << text.toStdString();
    EXPECT_TRUE(holds(text, "Temperature : 37.2")) << text.toStdString();
    EXPECT_TRUE(toasts.entries.empty());
}

} // namespace
