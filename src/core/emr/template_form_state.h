#pragma once

// The state behind one filled openEHR template form: it loads the template's header, element
// tree and input descriptions and the visit's saved fill, sets the default values, keeps the
// value map while the user types, decides which nodes are shown, keeps the repeat counts,
// uploads attachments and drawings, saves the map as a composition, names a server error by the
// node it concerns, prints the fill and takes a fill from the template library.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "core/net/request_helper.h"
#include "core/templates/template_records.h"

namespace his {

class DelayTimer;

// What the template form state needs of its form.
class FormTemplateDialogView {
public:
    virtual ~FormTemplateDialogView() = default;
    // Validates the fields one by one, each failing field showing its message; the messages of
    // the fields that failed.
    virtual QStringList validateFields() = 0;
    // Closes the dialog the form stands in with the result true.
    virtual void closeSaved() = 0;
    // The form is still on screen.
    virtual bool isStillShown() const = 0;
    // The drawing written as a PNG file only the user may read, removed at the latest when the
    // form closes; the file's path, empty when nothing was written.
    virtual QString writeDrawing(const QByteArray& picture) = 0;
    // A written drawing is no longer needed.
    virtual void removeDrawing(const QString& path) = 0;
    // Prints the filled template on one A4 page: the tree ("name" and "childs"), the input
    // descriptions by abbreviation and the values.
    virtual QCoro::Task<void> printFilledTemplate(Json tree, Json inputs, Json values) = 0;
};

// The documents of a search-index core (the core's name, the typed text), as the value-set
// sources of the autocomplete fields give them: label the shown text, value the document's JSON.
using ValueSetSearch = std::function<QCoro::Task<std::vector<AutocompleteItem>>(std::string core, QString text)>;

// Entries by text in the order they were first added; a later add of a held key changes nothing.
template <class T> class FirstSeen {
public:
    bool add(const std::string& key, T value) {
        if (at_.contains(key)) return false;
        at_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
        return true;
    }
    const T* find(const std::string& key) const {
        const auto it = at_.find(key);
        return it == at_.end() ? nullptr : &entries_[it->second].second;
    }
    const KeyedList<T>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

private:
    KeyedList<T> entries_;
    std::unordered_map<std::string, std::size_t> at_;
};

// What the form hands its state when it is made.
struct FormTemplateSetup {
    std::string templateId;
    // A successful save closes the dialog with the result true.
    bool isDialog = false;
    // After a successful save, with the stored map.
    std::function<void(const Json& values)> onSaved;
    std::string patientId;
    // The visit the composition belongs to; without one no saved fill is read.
    std::optional<std::string> visitId;
    // After value changes, with the whole map.
    std::function<void(const Json& values)> onValuesChanged;
    // When the saved fill has been loaded into a known tree.
    std::function<void(const LcOpenErhFullTemplate& filled)> onResultLoaded;
    // A fill handed in by the opener; a non-empty one is shown instead of the saved fill.
    std::optional<Json> initialValues;
    std::optional<TemplateElement> templateElement;
    std::optional<Template> templateRecord;
    // When the tree has been walked, with the first node of each abbreviation.
    std::function<void(const KeyedList<TemplateNode>& nodeByAbv)> onTemplateLoaded;
    std::optional<KeyedList<TemplateInput>> inputs;
    // Reads a coded node's outside value set for its default.
    ValueSetSearch searchValueSet;
};

class FormTemplateDialogProvider : public QObject {
    Q_OBJECT
public:
    // The vital-signs template, whose BMI class follows its weight and height.
    static constexpr const char* kVitalSignsTemplateId = "01JV4F3G97VT5MJQC8MNQDWFQ4";
    static constexpr std::chrono::milliseconds kBmiNotifyDelay{1000};

    // Starts loading at once: the header (when none is given), the tree and inputs (when no tree
    // is given and the template is not hand-built) and the visit's saved fill.
    FormTemplateDialogProvider(FormTemplateDialogView& view, FormTemplateSetup setup, QObject* parent = nullptr);
    ~FormTemplateDialogProvider() override;

    const std::string& templateId() const { return setup_.templateId; }
    bool isDialog() const { return setup_.isDialog; }
    const std::string& patientId() const { return setup_.patientId; }
    const std::optional<std::string>& visitId() const { return setup_.visitId; }
    // The progress note and the diagnosis: filled by hand-built forms with keys without the
    // leading "/"; no tree is fetched and no key changed on load.
    bool isStaticTemplate() const;

    // Node id -> shown; a node without an entry is shown.
    const std::map<std::string, bool>& visibility() const { return visibility_; }
    bool isVisible(const std::string& id) const;
    const FirstSeen<std::string>& pathById() const { return pathById_; }
    const FirstSeen<TemplateNode>& nodeById() const { return nodeById_; }
    const FirstSeen<TemplateNode>& nodeByAbv() const { return nodeByAbv_; }
    // Raised to have the form build every field afresh.
    int refreshKey() const { return refreshKey_; }
    const Json& values() const { return values_; }
    TemplateElement* templateElement() { return templateElement_ ? &*templateElement_ : nullptr; }
    const TemplateElement* templateElement() const { return templateElement_ ? &*templateElement_ : nullptr; }
    const KeyedList<TemplateInput>& inputs() const { return inputs_; }
    // The input description of an abbreviation; null without one.
    const TemplateInput* inputOf(const std::string& abv) const;
    // The saved fill is being read or a save runs.
    bool isLoading() const { return isLoading_; }
    // The tree and inputs are being fetched.
    bool isTemplateLoading() const { return isTemplateLoading_; }
    const std::map<std::string, std::vector<PickedFile>>& files() const { return files_; }
    const std::map<std::string, QByteArray>& painters() const { return painters_; }
    const std::optional<Template>& templateRecord() const { return templateRecord_; }
    bool autoSave() const { return autoSave_; }

    // --- Loading steps (started by the constructor)

    QCoro::Task<void> getTemplate();
    void getLocalConfig();
    QCoro::Task<void> getGroupedTemplate();
    // Walks the tree: paths, the id and abbreviation maps and the defaults; then the show-if
    // rules, listeners and onTemplateLoaded.
    void onLoadTemplateElement();
    QCoro::Task<void> getResult();
    // A stored map (server, opener or library) in the form's key form, the tree's repeats raised.
    Json updateValuesAndClusterCount(const Json& stored);

    // --- Defaults

    void setInitialValue(const std::string& path, const TemplateNode& node);
    QCoro::Task<void> setInitialValueCodedText(std::string path, TemplateNode node, TemplateInput input);

    // --- Values

    void onSimpleValueChanged(const std::string& path, Json value);
    void onOrdinalValueChanged(const std::string& path, const std::string& code, const TemplateInput& input);
    void updateOrdinalTotal(const std::string& path);
    void hasChangeValues();
    // Runs the show-if rules over the values: after a choice, a tick and every load of a map
    // (the saved fill, a library entry, a clear). Notifies when a node's visibility changed.
    void visibilityCheckAllItems();
    // The map to send.
    Json getValues() const;

    // The handlers the inputs call.
    void onSelectCodedText(const std::string& path, const TemplateInput& input, const std::optional<std::string>& code);
    void onCodedTextChange(const std::string& path, const std::optional<std::string>& code, const TemplateInput& input);
    void onCheckboxChange(const std::string& path, const std::string& text);
    void onChangedMultipleValues(const Json& entries);
    void removeValue(const std::string& path);
    // The keys (before any "|") the single-field handlers above wrote since the last take: a
    // field that wrote an answer already shows it. The multiple-values write is not a field's.
    std::set<std::string> takeInputWrites();
    // A further instance of `child` below `repeatable`: the count rises and the copy with the next
    // index is appended; notifies.
    void addCount(TemplateElementChild& repeatable, const TemplateElementChild& child);
    // Removes the children named `abv` of the instance `index` below `repeatable`, whose path is
    // `repeatablePath`, and every answer of their leaves; notifies.
    void removeCount(TemplateElementChild& repeatable, const std::string& repeatablePath, const std::string& abv,
                     int index);
    void onChangeFiles(const std::string& path, std::vector<PickedFile> picked);
    void onChangePainter(const std::string& path, std::optional<QByteArray> picture);
    std::vector<DropdownItem> getQuantityUnits(const TemplateInput& input) const;

    // --- Actions

    // Validates (failures stop it with a toast titled with the template's name), uploads the
    // attachments and drawings (a failure stops it), posts the composition and reports. Nothing
    // of the reply is shown once the form is gone. Never throws.
    QCoro::Task<void> save();
    // The server's message in the error popup; a missing mandatory element that names a node
    // with an input description becomes that input's label and "Template_must_be_filled".
    QCoro::Task<void> errorHandling(std::string message);
    // Hands the fill to the form's print; nothing without the header and the tree.
    QCoro::Task<void> printPdf();
    // Empties the map and rebuilds the fields; attachments and drawings stay.
    void clear();
    // The map of a library entry's data, or an empty map without an entry; the show-if rules
    // run over it and the fields are built again. An entry whose data is not a JSON map changes
    // nothing.
    void onChangeLibrary(const std::optional<TemplateLibrary>& entry);

signals:
    void changed();

private:
    void setInputs(KeyedList<TemplateInput> inputs);
    void noteInputWrite(const std::string& path);
    void loadInitialValues();
    // `parent` null at the top level, where each node is its own parent.
    void walk(const TemplateNodes& nodes, const std::string& prefix, const TemplateElementChild* parent);
    void resultRead(std::optional<Json> fill);
    void applyBmiRule();
    LcOpenErhFullTemplate filledTemplate() const;
    QString templateName() const;
    bool paintersToFiles();
    QCoro::Task<bool> uploadFiles(LoadSlot::Ticket ticket);
    void dropDrawings();
    void saveEnded();

    FormTemplateDialogView& view_;
    FormTemplateSetup setup_;
    std::map<std::string, bool> visibility_;
    FirstSeen<std::string> pathById_;
    FirstSeen<TemplateNode> nodeById_;
    FirstSeen<TemplateNode> nodeByAbv_;
    int refreshKey_ = 0;
    std::set<std::string> inputWrites_;
    Json values_ = Json::object();
    std::optional<TemplateElement> templateElement_;
    KeyedList<TemplateInput> inputs_;
    std::unordered_map<std::string, std::size_t> inputAt_;
    bool isLoading_ = false;
    bool isTemplateLoading_ = true;
    bool saving_ = false;
    std::map<std::string, std::vector<PickedFile>> files_;
    std::map<std::string, QByteArray> painters_;
    std::vector<std::pair<std::string, QString>> drawn_;  // path, written drawing
    std::optional<Template> templateRecord_;
    bool autoSave_ = false;
    // A saved fill that came before the tree; applied once the tree is known.
    std::optional<Json> pendingFill_;
    DelayTimer* bmiNotify_ = nullptr;
    LoadSlot templateSlot_{this};
    LoadSlot treeSlot_{this};
    LoadSlot resultSlot_{this};
    LoadSlot defaultsSlot_{this};
    LoadSlot saveSlot_{this};
    std::optional<LoadSlot::Ticket> defaults_;  // of the latest walk
};

} // namespace his
