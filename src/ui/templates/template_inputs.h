#pragma once

// The data-value inputs of a rendered template: each reads its node, path and label from the
// input tile's context, shows the stored value and writes through the template form state.

#include <optional>

#include <QWidget>

#include "core/emr/template_form_contexts.h"
#include "ui/theme/theme.h"

namespace his {

class FormScope;
class FormTemplateDialogProvider;

// The input of the leaf's RM type, registered with `form`; built inside `parent`, whose context
// describes the input; `multiple` when the leaf's parent can repeat. Null for a type without
// one. Every input of the template form is made here.
QWidget* makeDataValueInput(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider,
                            FormScope* form, bool multiple, QWidget* parent);

// The label style of a leaf's input: small body text, bold when the node says so.
theme::TextStyle templateLabelStyle(const FormTemplateInheritedWidget& tile);
// The leaf's description in the interface language; "" without one.
QString templateDescription(const FormTemplateInheritedWidget& tile);
// A help icon with `description` as its tooltip; null for an empty description.
QWidget* templateHelpIcon(const QString& description, QWidget* parent);

// The thin rounded frame of a choice box, filled with the input fill while `enabled`, else with
// the page's read-only ground; for a widget's paintEvent.
void paintInputFrame(QWidget& widget, bool enabled);

// The value under `key` as text (a string as it is, any other value as JSON); "" when absent or
// null. The optional form gives nothing for "".
QString valueTextAt(const Json& values, const std::string& key);
std::optional<QString> optionalValueTextAt(const Json& values, const std::string& key);

} // namespace his
