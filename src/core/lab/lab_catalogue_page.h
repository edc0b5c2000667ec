#pragma once

// The laboratory's catalogue pages (types, tubes, units, samples, makers, analysers, bacteria
// classes, bacteria, antibiotics): one description per catalogue and one page state for all of them. The page keeps the popup texts
// between popups, one filter for its whole life (the grid records its page, terms and sort in it,
// so a rebuilt grid asks the same page again) and a reload counter that keys the grid; every
// answer raises it. A reply that comes after the page has gone changes nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/app/table/table_meta.h"
#include "core/base/value_label_items.h"

namespace his {

struct DeleteBody;

// What a popup's "Continue" hands on: the field texts as typed, the picked maker id and the
// picked bacteria class id (empty when none).
struct LabCatalogueInput {
    std::vector<QString> values;
    QString makerId;
    QString classId;
};

// The answer of one add, change or delete: its success flag and the server's message.
struct LabCatalogueOutcome {
    bool success = false;
    QString message;
};

// What a row's edit button opens the change popup with.
struct LabCatalogueRow {
    std::string id;
    std::vector<QString> values;  // in the order of the catalogue's fields
    QString makerId;
    QString makerName;
    QString classId;
};

// One text field of the add and change popups (translation keys).
struct LabCatalogueField {
    std::string addLabel;
    std::string changeLabel;
    bool wholeNumber = false;  // the text must read as a whole decimal number
};

// The bacteria classes the popups offer (label the name, value the id); none when the lookup failed.
using LabClassLookup = std::function<QCoro::Task<std::optional<std::vector<DropdownItem>>>(BaseFilter filter)>;

struct LabCatalogue {
    std::string title;     // translation key
    std::string tableKey;  // stored settings under "TABLE-" + key
    bool sortByChanged = false;  // most recently changed first from the start
    std::vector<LabCatalogueField> fields;
    bool withMaker = false;  // the popups carry the maker search field
    std::string added, changed, deleted;  // success messages
    bool emptiesReasonOnDelete = false;
    bool changeShowsServerMessage = false;  // a refused change shows the server's message
    bool emptyNumberIsZero = false;  // an add reads an empty whole-number field as 0 (else refuses it)
    bool sharedForm = false;  // add and change share their texts; a successful change empties them too
    bool keepsReason = false;  // the delete popup opens with the reason left from before
    bool busyHidesGrid = false;  // the loader stands in for the grid while the lookup or a request runs
    LabClassLookup classes;  // the popups carry the bacteria class dropdown
    bool classFirst = false;  // the class dropdown comes before the fields (else after them)
    int fieldsPerRow = 1;
    int labelGap = 8;  // between a field's label and its box
    bool changeHintsRow = true;  // the change popup's hints are the row's values (else the labels)
    TableColumns columns;  // before the edit and delete columns
    TablePageSource fetch;
    std::function<std::optional<LabCatalogueRow>(const TableRow& row)> readRow;
    std::function<QCoro::Task<LabCatalogueOutcome>(LabCatalogueInput input)> add;
    std::function<QCoro::Task<LabCatalogueOutcome>(std::string id, LabCatalogueInput input)> change;
    std::function<QCoro::Task<LabCatalogueOutcome>(std::string id, QString reason)> remove;
};

LabCatalogue labTypeCatalogue();
LabCatalogue labTubeCatalogue();
LabCatalogue labUnitCatalogue();
LabCatalogue labSampleCatalogue();
LabCatalogue labMakerCatalogue();
LabCatalogue labEquipmentCatalogue();
LabCatalogue labAntibioticCatalogue();
LabCatalogue labBacteriaClassCatalogue();
LabCatalogue labBacteriaCatalogue();

class LabCataloguePage : public QObject {
    Q_OBJECT
public:
    explicit LabCataloguePage(LabCatalogue catalogue, QObject* parent = nullptr);

    const LabCatalogue& catalogue() const { return catalogue_; }
    const std::shared_ptr<BaseFilter>& filter() const { return filter_; }
    int reloadCounter() const { return reloadCounter_; }
    // Set while the class lookup or a request runs on a catalogue whose loader hides the grid.
    bool loading() const { return loading_; }

    // The popup texts; each setter keeps what the field shows.
    // With a shared form, add and change read and write the same texts.
    const std::vector<QString>& addValues() const { return catalogue_.sharedForm ? changeValues_ : addValues_; }
    const std::vector<QString>& changeValues() const { return changeValues_; }
    const QString& reason() const { return reason_; }
    void setAddValue(std::size_t index, const QString& text);
    void setChangeValue(std::size_t index, const QString& text);
    void setReason(const QString& text) { reason_ = text; }
    // The maker fields of the add (true) and the change popup: the shown text and the pick.
    const QString& makerText(bool add) const { return add ? addMakerText_ : changeMakerText_; }
    const QString& makerId(bool add) const { return add ? addMakerId_ : changeMakerId_; }
    void setMakerText(bool add, const QString& text);
    void pickMaker(bool add, const AutocompleteItem& item);

    // The class list of the lookup and the class of the open popup (empty: none).
    const std::vector<DropdownItem>& classItems() const { return classItems_; }
    const QString& chosenClass() const { return chosenClass_; }
    void chooseClass(const QString& id) { chosenClass_ = id; }
    // Loads the class list once, with the filter as it is now; "Failed" when it cannot.
    QCoro::Task<void> loadClasses();

    // Opening the popups: the add popup starts with no class, the change popup starts from the row's values and maker, the delete
    // popup with an empty reason. False when the row has no id (nothing opens).
    void openAdd();
    bool openChange(const LabCatalogueRow& row);
    bool openDelete(const std::string& id);

    // The whole-number field whose text the add (true) or change popup refuses, or none.
    std::optional<std::size_t> refusedField(bool add) const;

    // "Continue" of each popup: sends what the popup holds and runs the after-reply step. A
    // refused field sends nothing.
    QCoro::Task<void> confirmAdd();
    QCoro::Task<void> confirmChange();
    QCoro::Task<void> confirmDelete();

signals:
    // The counter rose: the grid is built anew.
    void reloadRequested();
    // The loader started or, after the lookup, stopped.
    void loadingChanged();

private:
    enum class Step { add, change, remove };
    QCoro::Task<void> finish(Step step, LabCatalogueOutcome outcome);
    QString successKey(Step step) const;
    std::optional<LabCatalogueInput> resolve(bool add, std::optional<std::size_t>* refused) const;
    void startBusy();

    LabCatalogue catalogue_;
    std::shared_ptr<BaseFilter> filter_;
    int reloadCounter_ = 0;
    std::vector<QString> addValues_, changeValues_;
    QString reason_;
    QString addMakerText_, addMakerId_, changeMakerText_, changeMakerId_;
    LabCatalogueRow changing_;
    std::string deleting_;
    bool loading_ = false;
    std::vector<DropdownItem> classItems_;
    QString chosenClass_;
};

} // namespace his
