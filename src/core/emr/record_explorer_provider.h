#pragma once

// The working data of the record explorer: the visit's result summary, the template inputs met
// so far, the filled and saved templates, and the panel's height and fold. Also the explorer's
// tabs and the records the past history is grouped in.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/emr/emr_type.h"
#include "core/net/load_slot.h"

namespace his {

struct ArcheTypeSummary;

// The explorer's tabs, decided once when it starts.
enum class ExplorerTab { emr, pastVisitHistory, files, fhir, medication };

// The tab label's translation key.
const char* explorerTabLabel(ExplorerTab tab);
// Emr, past visits, files and FHIR; medication too for a kind other than outpatient with an
// admission id.
std::vector<ExplorerTab> explorerTabs(EMRType type, const std::optional<std::string>& admissionId);

// "label: value, " for every entry that has a value, in order. Texts as they are, numbers in
// their decimal form, lists joined with ", ", maps by their "value" ("" without one).
std::string summaryText(const std::vector<ArcheTypeSummary>& entries);

// How a history item is drawn.
enum class HistoryItemType { widget, table };
// "HistoryItemType.widget", "HistoryItemType.table".
std::string toString(HistoryItemType type);

// One item of a past visit; `views` make the item's views (`widget` items) under a parent.
template <class T> struct RecordExplorerHistoryItem {
    std::string title;
    std::optional<Json> encounterInfo;
    HistoryItemType type = HistoryItemType::widget;
    std::vector<T> tableRows;
    std::vector<std::function<QObject*(QObject* parent)>> views;
    std::optional<std::string> id;
};

// One group of a history tab, over its kind of item.
template <class Item> struct HistoryGroup {
    std::string title;  // a translation key or a visit's title
    bool isExpanded = false;
    std::vector<Item> items;
    std::vector<HistoryGroup> groups;
    bool showAsTable = false;

    // "OPD" unfolded and "IPD" folded, both empty.
    static std::vector<HistoryGroup> initialGroups() {
        HistoryGroup opd;
        opd.title = "OPD";
        opd.isExpanded = true;
        HistoryGroup ipd;
        ipd.title = "IPD";
        return {opd, ipd};
    }
};

using RecordExplorerHistory = HistoryGroup<RecordExplorerHistoryItem<Json>>;

// The list pane of a history tab: its width and the window of dates it lists.
struct HistoryPane {
    static constexpr double kListWidth = 250;
    static constexpr double kMinListWidth = 100;
    static constexpr double kMaxListWidth = 500;

    double listWidth = kListWidth;
    DateTime startDate;
    DateTime endDate;

    // Adds a drag's movement when the width stays strictly between the limits; false when
    // nothing changed.
    bool dragListWidth(double drag);
    // A date strictly before the end becomes the start; false when the date is absent or refused.
    bool takeStartDate(const std::optional<DateTime>& date);
    // A date strictly after the start becomes the end; false when the date is absent or refused.
    bool takeEndDate(const std::optional<DateTime>& date);
};

struct RecordExplorerArgs {
    std::string patientId;
    std::string visitId;
    std::string parentVisitId;  // the admission's own visit; "" when none
    EMRType emrType = EMRType::outpatient;
    bool emd = false;
    std::function<void(const std::string&)> onSummary;  // the record state's insurance text
};

class RecordExplorerProvider : public QObject {
    Q_OBJECT
public:
    static constexpr double kInitialHeight = 445;
    static constexpr double kTallHeight = 900;
    // A drag is taken only while the height stays above this.
    static constexpr double kMinDragHeight = 300;

    // Starts getSummary at once, without waiting for it.
    explicit RecordExplorerProvider(RecordExplorerArgs args, QObject* parent = nullptr);

    const std::string& patientId() const { return args_.patientId; }
    const std::string& visitId() const { return args_.visitId; }
    EMRType emrType() const { return args_.emrType; }
    bool emd() const { return args_.emd; }
    double explorerHeight() const { return explorerHeight_; }
    bool isExpanded() const { return isExpanded_; }
    const std::vector<Json>& filledTemplates() const { return filledTemplates_; }
    const std::map<std::string, Json>& savedValues() const { return savedValues_; }
    const std::map<std::string, Json>& templateInputs() const { return templateInputs_; }
    const std::string& summary() const { return summary_; }
    // The insurance counter's tooltip: how many of the 300 characters were entered, then the text.
    std::string emdDescriptionForFront() const;

    // Above 445 back to 445, else 900. Notifies.
    void toggleHeight();
    // Adds a drag's vertical movement when the height stays above 300 (never clamped); notifies
    // when the height changed.
    void onUpdateExplorerHeight(double deltaY);
    // Flips the expand-all flag of the template panels. Notifies.
    void toggleExpanded();

    // Reads the visit's result summary; a failed or empty read changes nothing. Never throws.
    QCoro::Task<void> getSummary();
    // Adds the inputs by abbreviation, replacing those already present; does not notify.
    void addTemplateInputs(const std::map<std::string, Json>& inputs);
    // Remembers each template's values under the last "/" segment of their keys, over what was
    // remembered before, and the values whole as the template's last loaded or saved map; does
    // not notify.
    void saveFilledTemplateData(const std::vector<std::pair<std::string, Json>>& valuesByTemplate);
    // Entries saved without their forms (kept from an earlier opening of the record): remembered
    // as saveFilledTemplateData does, then notifies.
    void onEntriesSaved(const std::vector<std::pair<std::string, Json>>& valuesByTemplate);
    bool hasSavedValues(const std::string& templateId) const { return savedValues_.count(templateId) != 0; }
    // The template's last loaded or saved map with its keys whole; null when none was.
    const Json* lastValues(const std::string& templateId) const;
    // A template whose saved fill was loaded ("template", "values", "templateElement", "inputs"): its
    // values are remembered and it joins the filled templates the explorer prints, replacing an
    // earlier one of the same template id. Notifies.
    void onResultLoaded(const Json& filledTemplate);

signals:
    void changed();

private:
    RecordExplorerArgs args_;
    double explorerHeight_ = kInitialHeight;
    bool isExpanded_ = true;
    std::vector<Json> filledTemplates_;
    std::map<std::string, Json> savedValues_;
    std::map<std::string, Json> lastValues_;
    std::map<std::string, Json> templateInputs_;
    std::string summary_;
    LoadSlot summarySlot_{this};
};

struct TemplateFormContext;
// Where the template forms of the explorer's record save, and where their saved and loaded
// values are kept: in the explorer while it lives.
TemplateFormContext recordTemplatesContext(RecordExplorerProvider& explorer);

} // namespace his
