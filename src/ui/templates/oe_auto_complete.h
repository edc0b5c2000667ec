#pragma once

// The search field of the hand-built templates: an async autocomplete that starts with the
// given text and hands the chosen suggestion's value (or "" once the field is emptied) on.

#include <functional>

#include "ui/common/app_autocomplete.h"

namespace his {

class OeAutoComplete : public AppAutoCompleteAsync {
    Q_OBJECT
public:
    struct Args {
        QString initialText;
        QString hintText;
        AutocompleteSearch search;
        std::function<QWidget*(const QString& value, const QString& typed)> itemBuilder;
        bool enabled = true;
        std::function<void(const QString& value)> onChanged;
    };

    explicit OeAutoComplete(Args args, FormScope* form = nullptr, QWidget* parent = nullptr);
};

} // namespace his
