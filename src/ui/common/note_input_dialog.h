#pragma once

// The reason and note dialogs in the standard frame. Both end with Close, Save or the frame's
// close cross; only Save answers (the note dialog with its text).

#include <functional>
#include <optional>

#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppFormField;
class FormScope;

// Asks one text: a reason or a note. With a minimum length a counter follows the typing and Save
// refuses a shorter text ("Please enter a reason"); without one every text is accepted.
class NoteInputDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    NoteInputDialog(QWidget* parent, const QString& titleKey, std::function<void(const QString&)> onSave = {},
                    std::optional<int> minTextLength = std::nullopt,
                    std::optional<QString> initialValue = std::nullopt);

    AppFormField* field() const { return field_; }
    // Closes with the text and then hands it to onSave, when the text passes.
    void save();

    // The answer of a closed note dialog: its text, or nothing.
    static std::optional<QString> textOf(const std::optional<QVariant>& answer);

private:
    std::optional<QString> checkLength(const std::optional<QString>& text) const;
    void renderCounter();

    std::function<void(const QString&)> onSave_;
    std::optional<int> minTextLength_;
    FormScope* form_;
    AppFormField* field_;
    QLabel* counter_ = nullptr;
};

// Asks a title and a description. Save closes without an answer and hands both texts, whatever
// they hold, to onSave.
class TitleDescInputDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    TitleDescInputDialog(QWidget* parent, std::function<void(const QString& title, const QString& description)> onSave,
                         int descriptionLines = 4);

    AppFormField* titleField() const { return title_; }
    AppFormField* descriptionField() const { return description_; }

private:
    AppFormField* title_;
    AppFormField* description_;
};

} // namespace his
