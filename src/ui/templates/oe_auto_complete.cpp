/*
 * Adapts the general async autocomplete to one onChanged callback, where a choice sends the item's
 * value and clearing sends "".
 */
#include "ui/templates/oe_auto_complete.h"

#include "ui/common/text_controller.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Only search and itemBuilder are moved out of args, so the constructor can still read initialText
// after the base class is built.
AppAutoCompleteAsync::Options optionsOf(OeAutoComplete::Args& args, TextController* controller) {
    AppAutoCompleteAsync::Options options;
    options.hintText = args.hintText;
    options.controller = controller;
    options.search = std::move(args.search);
    options.itemBuilder = std::move(args.itemBuilder);
    options.enabled = args.enabled;
    options.maxHeight = OeAutoComplete::kListHeight;
    options.onSelected = [onChanged = args.onChanged](const AutocompleteItem& item) {
        // An item with an empty value is not passed on, because "" means the field was cleared.
        if (onChanged && !item.value.isEmpty()) onChanged(item.value);
    };
    options.onClear = [onChanged = args.onChanged] {
        if (onChanged) onChanged(QString());
    };
    return options;
}

} // namespace HIS_LOCAL
} // namespace

OeAutoComplete::OeAutoComplete(Args args, FormScope* form, QWidget* parent)
    : AppAutoCompleteAsync(HIS_LOCAL::optionsOf(args, new TextController(args.initialText)), form, parent),
      initialText_(args.initialText) {
    setObjectName(QStringLiteral("oeAutoComplete"));
    // The controller had to exist before the base class was built, so it gets its parent only
    // here.
    controller()->setParent(this);
}

void OeAutoComplete::setInitialText(const QString& text) {
    if (text == initialText_) return;
    initialText_ = text;
    controller()->setText(text);
}

} // namespace his

#include "moc_oe_auto_complete.cpp"
