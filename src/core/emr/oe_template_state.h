#pragma once

// The state of the frame the hand-built templates share: Clear and Save, validation, saving the
// template's map as a composition of the visit, and saving on its own when the template leaves
// the screen while something changed since the map last loaded or saved.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>

#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/store/app_enums.h"

namespace his {

struct TemplateFormContext;

// Debug lines of the frames ("Visible: ", "No changes to save", "Saved "); off unless enabled.
Q_DECLARE_LOGGING_CATEGORY(handBuiltTemplateLog)

// What the frame finds around it when it saves.
struct OeTemplateSurroundings {
    // The default-templates context: the visit id and its on-saved function; none outside one.
    const TemplateFormContext* defaults = nullptr;
    // The template form's name, the title of the validation toast ("" outside a form).
    QString formName;
    // The map last loaded or saved for the template, with its keys whole; none when none was.
    const Json* lastSaved = nullptr;
};

// What the state needs of its frame.
class OeTemplateView {
public:
    virtual ~OeTemplateView() = default;
    // The messages of the failing fields; empty when all are valid.
    virtual QStringList validateFields() = 0;
    // The frame is alive and not being taken down.
    virtual bool isStillShown() const = 0;
    virtual OeTemplateSurroundings surroundings() const = 0;
};

struct OeTemplateSetup {
    std::string templateId;
    DialogType dialogType = DialogType::create;
    // The template's current map of path to value.
    std::function<Json()> getValues;
    // After a successful save.
    std::function<void()> onSaved;
};

class OeTemplateState : public QObject {
    Q_OBJECT
public:
    // Reads the auto-save setting once.
    OeTemplateState(OeTemplateView& view, OeTemplateSetup setup, QObject* parent = nullptr);

    const std::string& templateId() const { return setup_.templateId; }
    DialogType dialogType() const { return setup_.dialogType; }
    bool isSaving() const { return isSaving_; }
    bool autoSave() const { return autoSave_; }

    // Only a stored true turns auto-save on.
    void getLocalConfig();
    // The visible fraction fell to 0: logs it and, when idle with auto-save on, auto-saves.
    void onLeftView();
    // The template's content took a stored map (the visit's saved fill): the map it holds now
    // is what was last saved.
    void loaded(const Json& values);
    // Saves when the map is not empty and differs from the one last loaded or saved (here, or
    // as the record around it remembers); nothing in view mode or once the frame is going.
    // Never throws.
    QCoro::Task<void> autoSaveTemplate();
    // Validates and posts the map for the visit of the default-templates context; without a
    // visit id nothing is sent and an error toast says so. Never throws.
    QCoro::Task<void> save();

signals:
    void changed();

private:
    OeTemplateView& view_;
    OeTemplateSetup setup_;
    bool isSaving_ = false;
    bool autoSave_ = false;
    std::optional<Json> lastSaved_;  // loaded or saved here
    LoadSlot saveSlot_{this};
};

} // namespace his
