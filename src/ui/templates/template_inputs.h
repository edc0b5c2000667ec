#pragma once

// The data-value inputs of a rendered template: each reads its node, path and label from the
// input tile's context, shows the stored value and writes through the template form state.
// Kinds without an input of their own show their stored value read-only.

#include <optional>

#include <QWidget>

#include "core/emr/template_form_contexts.h"

namespace his {

class FormScope;
class FormTemplateDialogProvider;

// The input of the leaf's RM type, registered with `form`; built inside `parent`, whose context
// describes the input; `multiple` when the leaf's parent can repeat. Null for a type without
// one. Every input of the template form is made here.
QWidget* makeDataValueInput(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider,
                            FormScope* form, bool multiple, QWidget* parent);

// The text a node's stored value shows: the text under its path, else under its "|value", else
// its "|magnitude" and "|units"; "" when none.
QString storedValueText(const Json& values, const std::string& path);

// The value under `key` as text (a string as it is, any other value as JSON); "" when absent or
// null. The optional form gives nothing for "".
QString valueTextAt(const Json& values, const std::string& key);
std::optional<QString> optionalValueTextAt(const Json& values, const std::string& key);

} // namespace his
