#pragma once

#include "core/base/json.h"
#include "ui/emr/template_form_view.h"

namespace his {

class DialogRegistry;
class ScreenRegistry;

// The template forms: the form dialog under the names its openers use, the embedded form
// of the multi-template dialog and the templates column, the archetype and archetype template
// forms, and the review-of-systems sheet.
void registerTemplateScreens(ScreenRegistry& screens);
void registerTemplateFormDialogs(DialogRegistry& dialogs);
// The embedded form for a template record ({"id", "name", ...}).
TemplateFormView* makeEmbeddedTemplateForm(const TemplateFormArgs& args, QWidget* parent);
// The embedded archetype template form of the templates column.
TemplateFormView* makeEmbeddedArchTypeTemplateForm(const ArchTypeTemplateFormArgs& args, QWidget* parent);

} // namespace his
