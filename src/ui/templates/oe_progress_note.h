#pragma once

// The hand-built progress note: one three-line note per entry of its map, each with a delete
// button, then the template library and "Add new", inside the hand-built template frame. Without
// the note path setting it shows an error text and never saves.

#include <vector>

#include <QWidget>

#include "core/base/json.h"
#include "core/store/app_enums.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppIconButton;
class AppOutlinedButton;
class OeTemplate;
class OeTextInput;
class ProgressNoteState;
class RenderTemplateLibrary;

class OeProgressNote : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;

    struct Args {
        Json initialValues = Json::object();
        DialogType dialogType = DialogType::create;
    };

    explicit OeProgressNote(Args args, QWidget* parent = nullptr);
    ~OeProgressNote() override;

    ProgressNoteState& state() const { return *state_; }
    // None without the note path setting.
    OeTemplate* frame() const { return frame_; }
    QLabel* errorText() const { return error_; }
    const std::vector<OeTextInput*>& lines() const { return lines_; }
    const std::vector<AppIconButton*>& deleteButtons() const { return deletes_; }
    RenderTemplateLibrary* library() const { return library_; }
    AppOutlinedButton* addNewButton() const { return addNew_; }

private:
    void build();
    void render();
    // The template context's last saved map of the note when no initial values came. A map taken
    // (or come as the initial values) is the frame's last saved state.
    void takeSavedResults();

    Args args_;
    ProgressNoteState* state_;
    OeTemplate* frame_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* linesBox_ = nullptr;
    QVBoxLayout* linesColumn_ = nullptr;
    std::vector<QWidget*> rows_;
    std::vector<OeTextInput*> lines_;
    std::vector<AppIconButton*> deletes_;
    RenderTemplateLibrary* library_ = nullptr;
    AppOutlinedButton* addNew_ = nullptr;
};

} // namespace his
