#pragma once

// The record's templates column: the hospital's mandatory archetype templates, sorted by name,
// with the visit's saved results filed under the template that holds their archetype; and the
// openEHR templates filled in a visit with their elements and inputs.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "core/base/json.h"
#include "core/base/workstation_keys.h"
#include "core/emr/emr_type.h"
#include "core/net/load_slot.h"
#include "core/templates/template_records.h"

namespace his {

class RecordExplorerProvider;

// Whether the workstation setting is stored as exactly true; false without preferences.
bool templateSettingIsTrue(const workstation::FlagSetting& setting);

class EmrArchTypeTemplatesState : public QObject {
    Q_OBJECT
public:
    // archetype id -> its result
    using Results = std::map<std::string, Json>;

    EmrArchTypeTemplatesState(EMRType type, std::optional<std::string> visitId, QObject* parent = nullptr);

    EMRType type() const { return type_; }
    const std::optional<std::string>& visitId() const { return visitId_; }
    bool isLoading() const { return isLoading_; }
    bool showAsDialog() const { return showAsDialog_; }
    bool autoSave() const { return autoSave_; }
    const std::vector<ArchTypeTemplate>& templates() const { return templates_; }
    // In the order the templates were recorded; a template without an id under "".
    const std::vector<std::pair<std::string, std::vector<std::string>>>& archetypeIdsByTemplate() const {
        return archetypeIds_;
    }
    const std::map<std::string, Results>& resultsByTemplate() const { return results_; }
    // At least one result saved for the visit under the template.
    bool isFilled(const std::string& templateId) const;

    // Reads the two settings and the mandatory templates, then starts the result load without
    // waiting for it. Never throws.
    QCoro::Task<void> start();
    // Reads the visit's results of every template's archetypes; nothing without a visit id.
    // Each result is filed under the first template holding its archetype, replacing an earlier
    // one of the same pair; others stay. Never throws.
    QCoro::Task<void> getResult();

    // "" for a template without an id.
    static std::string idOf(const ArchTypeTemplate& record);
    // The archetype ids of a template's archetypes, in order ("" for one without an id).
    static std::vector<std::string> archetypeIdsOf(const ArchTypeTemplate& record);

signals:
    void changed();

private:
    EMRType type_;
    std::optional<std::string> visitId_;
    bool isLoading_ = true;
    bool showAsDialog_ = false;
    bool autoSave_ = false;
    std::vector<ArchTypeTemplate> templates_;
    std::vector<std::pair<std::string, std::vector<std::string>>> archetypeIds_;
    std::map<std::string, Results> results_;
    LoadSlot templateSlot_{this};
    LoadSlot resultSlot_{this};
};

// One template filled in the visit.
struct FilledTemplateItem {
    std::string childId;  // the template id
    std::string name;     // "" when it has none
};

class EmrTemplatesState : public QObject {
    Q_OBJECT
public:
    // `explorer`: the record explorer's holder above the view, when there is one; it gains the
    // inputs with the application state.
    EmrTemplatesState(std::string visitId, QPointer<RecordExplorerProvider> explorer, QObject* parent = nullptr);

    const std::string& visitId() const { return visitId_; }
    bool isLoading() const { return isLoading_; }
    bool autoSave() const { return autoSave_; }
    const std::vector<FilledTemplateItem>& items() const { return items_; }
    const std::vector<std::string>& templateIds() const { return templateIds_; }
    // inputs by abbreviation; elements by template id. Nothing until read.
    const std::optional<Json>& inputs() const { return inputs_; }
    const std::optional<Json>& elements() const { return elements_; }

    // Reads the filled templates, then their elements and inputs. Never throws.
    QCoro::Task<void> start();

signals:
    void changed();
    // The filled templates were read: their views can be made.
    void itemsRead();

private:
    QCoro::Task<void> loadElementsAndInputs(LoadSlot::Ticket ticket);

    std::string visitId_;
    QPointer<RecordExplorerProvider> explorer_;
    bool isLoading_ = false;
    bool autoSave_ = false;
    std::vector<FilledTemplateItem> items_;
    std::vector<std::string> templateIds_;
    std::optional<Json> inputs_;
    std::optional<Json> elements_;
    LoadSlot slot_{this};
};

} // namespace his
