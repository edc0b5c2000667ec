#pragma once

// The state behind one archetype template form: the template, the visit's saved result of each
// of its archetypes (a later one replacing an earlier one), the values each embedded archetype
// form reports, the save of one result per filled archetype and the rendered print.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/store/app_enums.h"
#include "core/templates/archetype_records.h"

namespace his {

// What the archetype template form state needs of its form.
class ArchTypeTemplateFormView {
public:
    virtual ~ArchTypeTemplateFormView() = default;
    virtual void closeSaved() = 0;
    virtual bool isStillShown() const = 0;
    // Shows a downloaded PDF document.
    virtual void showDocument(QByteArray pdf) = 0;
};

struct ArchTypeTemplateFormSetup {
    std::string templateId;
    std::optional<ArchTypeTemplate> templateRecord;
    std::string patientId;
    std::string visitId;
    bool isDialog = false;
    DialogType dialogType = DialogType::create;
    std::function<void()> onSaved;
    // After every reported change, with archetype id -> (code -> value).
    std::function<void(const Json& valuesByArchetype)> onChanged;
};

class ArchTypeTemplateProvider : public QObject {
    Q_OBJECT
public:
    // Starts at once: the template (when not given) and the visit's results.
    ArchTypeTemplateProvider(ArchTypeTemplateFormView& view, ArchTypeTemplateFormSetup setup, QObject* parent = nullptr);

    const ArchTypeTemplateFormSetup& setup() const { return setup_; }
    const std::optional<ArchTypeTemplate>& templateRecord() const { return template_; }
    // Archetype id -> (code -> value), in the order first reported; a copy.
    Json valuesByArchetype() const;
    // The map held for the archetype id: the first one its form reported; null when none.
    std::shared_ptr<Json> valuesOf(const std::string& archetypeId) const;
    const std::map<std::string, ArcheTypeResult>& resultsByArchetype() const { return resultsByArchetype_; }
    bool hasDocuments() const;
    // Raised when the template or the results arrive.
    int contentVersion() const { return contentVersion_; }

    // The first map reported for an id is kept itself; later ones are copied into it key by key.
    void onChangedValues(const std::string& archetypeId, const std::shared_ptr<Json>& values);
    // One body per archetype with values, posted even when there is none. Never throws.
    QCoro::Task<void> save();
    // The render id, nothing when the render failed or its reply holds none.
    QCoro::Task<std::optional<std::string>> render();
    // Renders, downloads and shows the document; a download that is not a PDF shows the error
    // popup. Never throws.
    QCoro::Task<void> print();
    void clear();

signals:
    void changed();

private:
    QCoro::Task<void> start();

    ArchTypeTemplateFormView& view_;
    ArchTypeTemplateFormSetup setup_;
    std::optional<ArchTypeTemplate> template_;
    std::vector<std::pair<std::string, std::shared_ptr<Json>>> valuesByArchetype_;
    std::map<std::string, ArcheTypeResult> resultsByArchetype_;
    int contentVersion_ = 0;
    bool renderAnswered_ = false;
    LoadSlot startSlot_{this};
    LoadSlot saveSlot_{this};
    LoadSlot printSlot_{this};
};

} // namespace his
