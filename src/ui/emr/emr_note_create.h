#pragma once

// The note editor of the order table's note section: a three-line field, "Clear" and "Save",
// which sends the text as the visit's notes.

#include <functional>
#include <string>

#include <QCoroTask>
#include <QWidget>

#include "core/net/load_slot.h"

namespace his {

class AppFormField;
class AppOutlinedButton;
class AppSolidButton;
class FormScope;

class EmrNoteCreate : public QWidget {
    Q_OBJECT
public:
    EmrNoteCreate(std::string visitId, std::function<void()> onCreated, QWidget* parent = nullptr);

    AppFormField* field() const { return field_; }
    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* saveButton() const { return save_; }
    bool isSaving() const { return saving_; }
    // An empty text is refused under the field; a refused save keeps the text and shows the
    // server's message; a saved one empties the field and runs onCreated.
    QCoro::Task<void> saveNote();

private:
    std::string visitId_;
    std::function<void()> onCreated_;
    FormScope* form_;
    AppFormField* field_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    AppSolidButton* save_ = nullptr;
    bool saving_ = false;
    LoadSlot slot_{this};
};

} // namespace his
