/*
 * Turns filled templates into PDF documents and hands them to the print service. Each form is
 * copied, given freshly loaded fonts, then built as a title over whatever the installed renderer
 * draws of its children. The renderer sits in one process-wide slot, so installing it changes the
 * output of every later build. A single form becomes a fixed A4 page, while several chosen ones
 * share a flow with a page limit.
 */
#include "ui/emr/form_print.h"

#include "ui/common/print/print_fonts.h"
#include "ui/common/print/print_frame.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

// Function-local static: it is constructed on the first call, so installing works however early it
// happens. It starts empty.
TemplatePrintRenderer& installed() {
    static TemplatePrintRenderer renderer;
    return renderer;
}

// Nothing is drawn of the children until the clinical templates install their walk.
El noRenderer(const Json&, const Json&, const Json&, const TextStyle&) { return column({}); }

// Overwrites whatever fonts the form carried, so callers need not set them before printing.
void rebindFonts(FormPrint& form, const PrintFonts& fonts) {
    form.fontRegular = fonts.regular(10);
    form.fontBold = fonts.bold(10);
}

} // namespace HIS_LOCAL
} // namespace

TemplatePrintRenderer templatePrintRenderer() {
    // Calling an empty std::function throws std::bad_function_call, so an empty slot is replaced
    // by the fallback here and build() can call the result unchecked.
    const TemplatePrintRenderer& renderer = HIS_LOCAL::installed();
    return renderer ? renderer : TemplatePrintRenderer(HIS_LOCAL::noRenderer);
}

void installTemplatePrintRenderer(TemplatePrintRenderer renderer) { HIS_LOCAL::installed() = std::move(renderer); }

El FormPrint::build() const {
    TextStyle title = fontBold;
    title.size = 10;
    TextStyle body = fontRegular;
    body.size = 10;
    // end() stands for both "not an object" and "no such key", so the one comparison below covers
    // the two and gives an empty array.
    const auto childs = templateRoot.is_object() ? templateRoot.find("childs") : templateRoot.end();
    const Json children = childs == templateRoot.end() ? Json::array() : *childs;
    return column({text(printedText(templateRoot, {"name"}), title, Qt::AlignHCenter),
                   templatePrintRenderer()(children, inputs, values, body)});
}

PdfOutcome filledFormPdf(const std::optional<FormPrint>& form) {
    if (!form) return PdfOutcome::failed(QStringLiteral("Print_nothing_to_print"));
    const auto fonts = PrintFonts::load();
    FormPrint page = *form;
    HIS_LOCAL::rebindFonts(page, *fonts);
    PdfDocument document(QStringLiteral("Form"));
    document.addPage(PageFormat::a4(), page.build());
    return document.save();
}

PdfOutcome chosenFormsPdf(const std::vector<FormPrint>& forms) {
    const auto fonts = PrintFonts::load();
    Flow flow;
    flow.maxPages = kChosenFormsPageLimit;
    for (FormPrint form : forms) {
        HIS_LOCAL::rebindFonts(form, *fonts);
        flow.content.push_back(vgap(20));
        flow.content.push_back(form.build());
    }
    PdfDocument document(QStringLiteral("Forms"));
    document.addFlow(std::move(flow));
    return document.save();
}

QCoro::Task<PrintAttempt> printFilledForm(std::optional<FormPrint> form) {
    if (!form) co_return PrintAttempt();
    co_return co_await printDocument(QStringLiteral("form"), filledFormPdf(form));
}

QCoro::Task<PrintAttempt> printChosenForms(std::vector<FormPrint> forms) {
    co_return co_await printDocument(QStringLiteral("forms"), chosenFormsPdf(forms));
}

} // namespace his::print
