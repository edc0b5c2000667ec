#pragma once

// The state behind one archetype form: it sorts or fetches the archetype, loads the result saved
// for the visit (or the one handed in), keeps the entered values, the repeat counts, the chosen
// files and drawings, decides which elements are shown, lays the elements out as a grid and
// saves the values as one archetype result.

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/net/request_helper.h"
#include "core/store/app_enums.h"
#include "core/templates/archetype_records.h"
#include "core/templates/template_bodies.h"

namespace his {

// What the archetype form state needs of its form.
class ArchTypeFormView {
public:
    virtual ~ArchTypeFormView() = default;
    // Validates every field; the messages of those that failed.
    virtual QStringList validateFields() = 0;
    // Puts every field back to empty.
    virtual void resetFields() = 0;
    // Closes the dialog the form stands in with the result true.
    virtual void closeSaved() = 0;
    virtual bool isStillShown() const = 0;
    // The drawing written as a PNG file only the user may read; its path, empty when nothing
    // was written.
    virtual QString writeDrawing(const QByteArray& picture) = 0;
    virtual void removeDrawing(const QString& path) = 0;
};

// What the form hands its state when it is made.
struct ArchTypeFormSetup {
    std::optional<ArchType> archType;
    // Else the id of `archType`.
    std::string archetypeId;
    DialogType dialogType = DialogType::create;
    bool isDialog = false;
    std::function<void()> onSaved;
    std::string patientId;
    std::optional<std::string> visitId;
    std::optional<std::string> serviceId;
    // The kind of care of the visit ("OUTPATIENT", "IPD", ...): narrows the DRG searches.
    std::string encounterType;
    // After every stored value, with the form's own map (shared, not a copy).
    std::function<void(const std::shared_ptr<Json>& values)> onChanged;
    bool showButtons = true;
    // Shown instead of searching for the saved result.
    std::optional<ArcheTypeResult> initialResult;
};

// One cell of a grid row: an element, or an empty cell. `span` is the columns the element
// covers in the grid, widened over hidden neighbours; it is drawn by its own `columnSpan`.
struct ArchTypeGridCell {
    const ArchTypeElement* element = nullptr;
    int column = 0;
    int span = 1;
};
using ArchTypeGridRows = std::vector<std::vector<ArchTypeGridCell>>;

// The width of one grid column, handed down to the element views.
struct ArchTypeElementInheritWidget {
    double columnWidth = std::nan("");

    static bool changesDependants(const ArchTypeElementInheritWidget& before, const ArchTypeElementInheritWidget& after) {
        return std::isnan(after.columnWidth) || before.columnWidth != after.columnWidth;
    }
};

// The configured ids of the two archetypes that hand-built templates show.
bool isStaticArchTypeId(const std::string& archetypeId);

class ArchTypeProvider : public QObject {
    Q_OBJECT
public:
    // Starts at once: sorts or fetches the archetype and loads the result.
    ArchTypeProvider(ArchTypeFormView& view, ArchTypeFormSetup setup, QObject* parent = nullptr);
    ~ArchTypeProvider() override;

    const ArchTypeFormSetup& setup() const { return setup_; }
    const std::string& archetypeId() const { return archetypeId_; }
    const std::optional<ArchType>& archType() const { return archType_; }
    const ArchTypeElements& sortedElements() const { return sortedElements_; }
    const Json& values() const { return *values_; }
    // The value map itself, as the owner's change callback gets it.
    const std::shared_ptr<Json>& sharedValues() const { return values_; }
    bool isLoading() const { return isLoading_; }
    // Raised when the values are replaced from outside the fields.
    int formVersion() const { return formVersion_; }
    bool isVisible(const std::string& code) const;
    int repeatCount(const std::string& code) const;
    const std::set<std::string>& painterKeys() const { return painterKeys_; }
    const std::map<std::string, std::vector<PickedFile>>& files() const { return files_; }
    const std::map<std::string, QByteArray>& drawings() const { return drawings_; }
    bool isStaticTemplate() const { return isStaticArchTypeId(archetypeId_); }
    QString label() const;

    // Loads a result's maps into the values: a key met again becomes a list.
    void loadResult(const ArcheTypeResult& result);

    // The grid of one level, elements taken in the given order: rows of cells in column order,
    // covered columns left out. Enters the defaults of absent or null values, the first repeat
    // counts and the signature keys; does not notify.
    ArchTypeGridRows getGroupedData(const ArchTypeElements& elements);
    // Stores the value of repeat `index` (a repeatable element holds a list, padded with nulls up
    // to `index`), notifies when asked, re-runs the show-if rules and reports the map.
    void onSimpleValueChanged(const ArchTypeElement& element, Json value, int index = 0, bool notify = false);
    // A chosen option code as {terminology, code, value}; none clears the repeat.
    void onCodedTextChange(const ArchTypeElement& element, const std::optional<std::string>& code, int index = 0);
    // The chosen option codes of a multiple choice, as a list of {terminology, code, value} under
    // the element's code (none chosen: an empty list). Notifies only when a visibility changed.
    void onChangedChoices(const ArchTypeElement& element, const std::vector<std::string>& codes);
    // Of a list, sets the item at `index` to null; any other entry is removed. Notifies.
    void removeValue(const ArchTypeElement& element, int index = 0);
    // The value of the element's code; of a list, the item at `index` (null past its end).
    Json getValue(const ArchTypeElement& element, int index = 0) const;
    void onAddElement(const std::string& code);
    // One repeat fewer; of a list, the item at `index` goes and the later ones move up.
    void onRemoveElement(const std::string& code, int index);
    void onChangeFiles(const std::string& code, std::vector<PickedFile> files);
    // Does not notify.
    void onChangePainter(const std::string& code, std::optional<QByteArray> bytes);
    // Re-runs the show-if rule of every top-level element against the top-level elements;
    // notifies only when a result changed.
    void visibilityCheckAllItems();
    void hasChangeValues();

    // Validates, uploads the files and drawings (one file's address under its element's code as
    // text, several as a list of addresses), posts the result and reports. Never throws.
    QCoro::Task<void> save();
    void clear();
    // Nothing is printed.
    QCoro::Task<void> printPdf();

signals:
    void changed();

private:
    QCoro::Task<void> start();
    QCoro::Task<void> searchResult(LoadSlot::Ticket ticket);
    QCoro::Task<void> fetchArchType(LoadSlot::Ticket ticket);
    QCoro::Task<bool> uploadFiles(LoadSlot::Ticket ticket);
    void dropDrawings();
    void sortElements();

    ArchTypeFormView& view_;
    ArchTypeFormSetup setup_;
    std::string archetypeId_;
    std::optional<ArchType> archType_;
    ArchTypeElements sortedElements_;
    std::map<std::string, bool> visibility_;
    std::map<std::string, int> repeatCounts_;
    std::set<std::string> painterKeys_;
    int formVersion_ = 0;
    std::shared_ptr<Json> values_ = std::make_shared<Json>(Json::object());
    bool isLoading_ = true;
    bool saving_ = false;
    std::map<std::string, std::vector<PickedFile>> files_;
    std::map<std::string, QByteArray> drawings_;
    std::vector<QString> drawn_;
    LoadSlot startSlot_{this};
    LoadSlot saveSlot_{this};
};

// One result body per archetype: the values as one-entry maps {code: {dateCreated, value}}.
CreateBodyArchTypeResult archTypeResultBody(const std::string& archetypeId, const Json& values,
                                            const std::string& patientId, const std::optional<std::string>& visitId,
                                            const std::optional<std::string>& serviceId);

} // namespace his
