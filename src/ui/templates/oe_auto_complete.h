#pragma once

// The search field of the hand-built templates: an async autocomplete without a label that
// starts with the given text, searches 400 ms after the last keystroke with a list at most 150
// high, and hands the chosen suggestion's value (the record's JSON text; "" once the field is
// emptied) on. A choice puts the suggestion's label into the field.

#include <functional>

#include "ui/common/app_autocomplete.h"

namespace his {

class OeAutoComplete : public AppAutoCompleteAsync {
    Q_OBJECT
public:
    static constexpr int kListHeight = 150;

    struct Args {
        QString initialText;
        QString hintText;
        AutocompleteSearch search;
        std::function<QWidget*(const QString& value, const QString& typed)> itemBuilder;
        bool enabled = true;
        std::function<void(const QString& value)> onChanged;
    };

    explicit OeAutoComplete(Args args, FormScope* form = nullptr, QWidget* parent = nullptr);

    // The template's redraw with its text: the field takes it only when it differs from the text
    // given before, so a redraw never drops what is being typed.
    void setInitialText(const QString& text);
    const QString& initialText() const { return initialText_; }

private:
    QString initialText_;
};

} // namespace his
