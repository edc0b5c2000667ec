#pragma once

// A filled clinical template: its name as a title, then its elements with the values entered,
// drawn by the template print renderer. One A4 page, or a flow of chosen forms.

#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>

#include "core/base/json.h"
#include "ui/common/print/print_service.h"

namespace his::print {

// Draws a template's children with their inputs (element id → input description) and values
// (element path → value): a centred column with one block per child.
using TemplatePrintRenderer =
    std::function<El(const Json& children, const Json& inputs, const Json& values, const TextStyle& font)>;

// The installed renderer: the clinical templates' printed walk once their screens are registered;
// before that the children print nothing.
TemplatePrintRenderer templatePrintRenderer();
// An empty function removes the installed one.
void installTemplatePrintRenderer(TemplatePrintRenderer renderer);

struct FormPrint {
    TextStyle fontRegular;
    TextStyle fontBold;
    Json templateRoot = Json::object();  // "name" and "childs"
    Json values = Json::object();
    Json inputs = Json::object();

    El build() const;
};

inline constexpr int kChosenFormsPageLimit = 20;

// One page; what does not fit on it is cut off. No template: no document.
PdfOutcome filledFormPdf(const std::optional<FormPrint>& form);
// Each form after a 20 pt gap, one after another in one flow of at most twenty pages.
PdfOutcome chosenFormsPdf(const std::vector<FormPrint>& forms);

// No template: nothing is printed and nothing said.
QCoro::Task<PrintAttempt> printFilledForm(std::optional<FormPrint> form);
QCoro::Task<PrintAttempt> printChosenForms(std::vector<FormPrint> forms);

} // namespace his::print
