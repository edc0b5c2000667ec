#pragma once

// The frame the hand-built templates share (OeTemplate): the template's own content, then, unless
// in view mode, Clear and Save; it saves the template's map for the visit and, with the auto-save
// setting on, saves on its own when it leaves the screen. OeTextInput is the three-line labelled
// text field the progress note uses.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QWidget>

#include "core/base/json.h"
#include "core/emr/oe_template_state.h"
#include "core/store/app_enums.h"

namespace his {

class AppFormField;
class AppOutlinedButton;
class AppSolidButton;
class FormScope;
class TextController;
class VisibilityWatch;

class OeTemplate : public QWidget, private OeTemplateView {
    Q_OBJECT
public:
    struct Args {
        std::string templateId;
        DialogType dialogType = DialogType::create;
        std::function<Json()> getValues;
        std::function<void()> onSaved;
        std::function<void()> onClear;
    };

    explicit OeTemplate(Args args, QWidget* parent = nullptr);
    ~OeTemplate() override;

    // The template's content goes here (a column).
    QWidget* body() const { return body_; }
    // The field group the content's inputs join.
    FormScope* formScope() const { return form_; }
    OeTemplateState& state() const { return *state_; }
    VisibilityWatch* visibility() const { return visibility_; }
    // None in view mode.
    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* saveButton() const { return save_; }

    QCoro::Task<void> save();
    // The fields back to their first values, then the template's own clear.
    void clear();
    QCoro::Task<void> autoSaveTemplate();

private:
    // OeTemplateView
    QStringList validateFields() override;
    bool isStillShown() const override;
    OeTemplateSurroundings surroundings() const override;

    Args args_;
    FormScope* form_;
    OeTemplateState* state_;
    QWidget* body_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    AppSolidButton* save_ = nullptr;
    VisibilityWatch* visibility_ = nullptr;
    bool going_ = false;
};

class OeTextInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLines = 3;

    struct Options {
        QString label;  // shown as given
        std::function<void(const QString&)> onChanged;
        bool enabled = true;
        std::optional<QString> initialText;
    };

    OeTextInput(Options options, FormScope* form, QWidget* parent = nullptr);

    // A rebuild: another initial text replaces the text (empty for none); the same one keeps
    // what was typed.
    void setInitialText(std::optional<QString> initialText);
    QString text() const;
    AppFormField* field() const { return field_; }

private:
    std::optional<QString> initialText_;
    TextController* controller_;
    AppFormField* field_;
};

} // namespace his
