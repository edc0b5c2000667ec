/*
 * Keeps one installed maker for each of the two template forms and calls it on request, so openers
 * need not know the form classes. Installing again replaces the earlier maker.
 */
#include "ui/emr/template_form_view.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A function-local static is built on first use, so an install that runs during static
// initialisation still finds a live object.
TemplateFormMaker& installedMaker() {
    static TemplateFormMaker maker;
    return maker;
}

ArchTypeTemplateFormMaker& installedArchTypeMaker() {
    static ArchTypeTemplateFormMaker maker;
    return maker;
}

} // namespace HIS_LOCAL
} // namespace

void installTemplateFormMaker(TemplateFormMaker maker) { HIS_LOCAL::installedMaker() = std::move(maker); }

TemplateFormView* makeTemplateForm(const TemplateFormArgs& args, QWidget* parent) {
    const auto& maker = HIS_LOCAL::installedMaker();
    return maker ? maker(args, parent) : nullptr;
}

void installArchTypeTemplateFormMaker(ArchTypeTemplateFormMaker maker) {
    HIS_LOCAL::installedArchTypeMaker() = std::move(maker);
}

TemplateFormView* makeArchTypeTemplateForm(const ArchTypeTemplateFormArgs& args, QWidget* parent) {
    const auto& maker = HIS_LOCAL::installedArchTypeMaker();
    return maker ? maker(args, parent) : nullptr;
}

} // namespace his

#include "moc_template_form_view.cpp"
