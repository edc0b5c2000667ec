#pragma once

// The laboratory's simple catalogue pages (types, tubes, units, samples, makers, analysers): one
// description per catalogue and one page state for all of them. The page keeps the popup texts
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

// What a popup's "Continue" hands on: the field texts as typed and the picked maker id.
struct LabCatalogueInput {
    std::vector<QString> values;
    QString makerId;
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
};

// One text field of the add and change popups (translation keys).
struct LabCatalogueField {
    std::string addLabel;
    std::string changeLabel;
};

struct LabCatalogue {
    std::string title;     // translation key
    std::string tableKey;  // stored settings under "TABLE-" + key
    bool sortByChanged = false;  // most recently changed first from the start
    std::vector<LabCatalogueField> fields;
    bool withMaker = false;  // the popups carry the maker search field
    std::string added, changed, deleted;  // success messages
    bool emptiesReasonOnDelete = false;
    bool changeShowsServerMessage = false;  // a refused change shows the server's message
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

class LabCataloguePage : public QObject {
    Q_OBJECT
public:
    explicit LabCataloguePage(LabCatalogue catalogue, QObject* parent = nullptr);

    const LabCatalogue& catalogue() const { return catalogue_; }
    const std::shared_ptr<BaseFilter>& filter() const { return filter_; }
    int reloadCounter() const { return reloadCounter_; }

    // The popup texts; each setter keeps what the field shows.
    const std::vector<QString>& addValues() const { return addValues_; }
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

    // Opening the popups: the change popup starts from the row's values and maker, the delete
    // popup with an empty reason. False when the row has no id (nothing opens).
    bool openChange(const LabCatalogueRow& row);
    bool openDelete(const std::string& id);

    // "Continue" of each popup: sends what the popup holds and runs the after-reply step.
    QCoro::Task<void> confirmAdd();
    QCoro::Task<void> confirmChange();
    QCoro::Task<void> confirmDelete();

signals:
    // The counter rose: the grid is built anew.
    void reloadRequested();

private:
    enum class Step { add, change, remove };
    QCoro::Task<void> finish(Step step, LabCatalogueOutcome outcome);
    QString successKey(Step step) const;

    LabCatalogue catalogue_;
    std::shared_ptr<BaseFilter> filter_;
    int reloadCounter_ = 0;
    std::vector<QString> addValues_, changeValues_;
    QString reason_;
    QString addMakerText_, addMakerId_, changeMakerText_, changeMakerId_;
    LabCatalogueRow changing_;
    std::string deleting_;
};

} // namespace his
