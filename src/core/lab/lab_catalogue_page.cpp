#include "core/lab/lab_catalogue_page.h"

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_records.h"
#include "core/lab/lab_repo.h"

namespace his {

namespace lab_catalogue_detail {

template <class T> QCoro::Task<LabCatalogueOutcome> outcomeOf(QCoro::Task<ResponseHelper<T>> task) {
    const ResponseHelper<T> reply = co_await std::move(task);
    LabCatalogueOutcome out;
    out.success = reply.isSuccess;
    out.message = QString::fromStdString(reply.message.value_or(""));
    co_return out;
}

} // namespace lab_catalogue_detail

namespace {
namespace HIS_LOCAL {

std::string text(const std::vector<QString>& values, std::size_t index) {
    return index < values.size() ? values[index].toStdString() : std::string();
}
QString shown(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

CreateBodyLabTube tubeBody(const LabCatalogueInput& in) {
    CreateBodyLabTube body;
    body.name = text(in.values, 0);
    return body;
}
CreateBodyLabType typeBody(const LabCatalogueInput& in) {
    CreateBodyLabType body;
    body.nameMn = text(in.values, 0);
    body.nameEn = text(in.values, 1);
    return body;
}
CreateBodyLabEquipment equipmentBody(const LabCatalogueInput& in) {
    CreateBodyLabEquipment body;
    body.name = text(in.values, 0);
    body.makerId = in.makerId.toStdString();
    return body;
}

template <class R> NumberedColumn idColumn(const char* label) { return {1, recordColumn<R>("id", label, &R::id)}; }
template <class R> NumberedColumn createdColumn() {
    return {2, recordColumn<R>("dateCreated", "Date_created", &R::dateCreated, EnumTableColumnType::datetime)};
}
template <class R> NumberedColumn changedColumn() {
    return {4, recordColumn<R>("dateChanged", "Date_changed", &R::dateChanged, EnumTableColumnType::datetime)};
}
template <class R> NumberedColumn nameColumn(const char* label) { return {5, recordColumn<R>("name", label, &R::name)}; }

TableColumns twoNameColumns() {
    using T = LabTestType;
    return {idColumn<T>("Order_number"), {5, recordColumn<T>("nameMn", "Mongolian_name", &T::nameMn)},
            {7, recordColumn<T>("nameEn", "English_name", &T::nameEn)}, createdColumn<T>(), changedColumn<T>()};
}

// The one-name row readers and the two-name one.
template <class R> std::function<std::optional<LabCatalogueRow>(const TableRow&)> nameRow() {
    return [](const TableRow& row) -> std::optional<LabCatalogueRow> {
        const R* r = row.as<R>();
        if (!r) return std::nullopt;
        return LabCatalogueRow{r->id.value_or(""), {shown(r->name)}, {}, {}};
    };
}
std::optional<LabCatalogueRow> typeRow(const TableRow& row) {
    const LabTestType* r = row.as<LabTestType>();
    if (!r) return std::nullopt;
    return LabCatalogueRow{r->id.value_or(""), {shown(r->nameMn), shown(r->nameEn)}, {}, {}};
}
std::optional<LabCatalogueRow> equipmentRow(const TableRow& row) {
    const LabTestEquipment* r = row.as<LabTestEquipment>();
    if (!r) return std::nullopt;
    return LabCatalogueRow{r->id.value_or(""), {shown(r->name)}, shown(r->makerId),
                           shown(nested(r->make, &Tube::name))};
}

// The four calls of a catalogue over its repository endpoints and body maker.
template <class Search, class Add, class Change, class Delete, class Body>
void wire(LabCatalogue& c, const Search& search, const Add& add, const Change& change, const Delete& del,
          Body (*body)(const LabCatalogueInput&)) {
    c.fetch = pageSource([&search](BaseFilter f) { return search(f); });
    c.add = [&add, body](LabCatalogueInput in) { return lab_catalogue_detail::outcomeOf(add(body(in))); };
    c.change = [&change, body](std::string id, LabCatalogueInput in) {
        return lab_catalogue_detail::outcomeOf(change(std::move(id), body(in)));
    };
    c.remove = [&del](std::string id, QString reason) {
        return lab_catalogue_detail::outcomeOf(del(std::move(id), DeleteBody(reason.toStdString())));
    };
}

} // namespace HIS_LOCAL
} // namespace

// The success keys are written out so the translation scan sees them.
LabCatalogue labTypeCatalogue() {
    LabCatalogue c;
    c.title = "Type_settings";
    c.tableKey = "lab_type_table";
    c.sortByChanged = true;
    c.fields = {{"Mongolian_name", "Mongolian_name"}, {"English_name", "English_name"}};
    c.added = "Successfully_added_type";
    c.changed = "Successfully_changed_type";
    c.deleted = "Successfully_deleted_type";
    c.columns = HIS_LOCAL::twoNameColumns();
    c.readRow = HIS_LOCAL::typeRow;
    HIS_LOCAL::wire(c, LabRepoImpl::searchLabTestType, LabRepoImpl::addLabTestType, LabRepoImpl::changeLabTestType,
                    LabRepoImpl::deleteLabTestType, &HIS_LOCAL::typeBody);
    return c;
}

LabCatalogue labSampleCatalogue() {
    LabCatalogue c;
    c.title = "Sample_settings";
    c.tableKey = "lab_sample_table";
    c.fields = {{"Mongolian_name", "Mongolian_name"}, {"English_name", "English_name"}};
    c.added = "Successfully_added_sample";
    c.changed = "Successfully_changed_sample";
    c.deleted = "Successfully_deleted_sample";
    c.columns = HIS_LOCAL::twoNameColumns();
    c.readRow = HIS_LOCAL::typeRow;
    HIS_LOCAL::wire(c, LabRepoImpl::searchLabTestSample, LabRepoImpl::addLabTestSample,
                    LabRepoImpl::changeLabTestSample, LabRepoImpl::deleteLabTestSample, &HIS_LOCAL::typeBody);
    return c;
}

LabCatalogue labTubeCatalogue() {
    using T = LabTestTube;
    LabCatalogue c;
    c.title = "Tube_settings";
    c.tableKey = "lab_tube_table";
    c.fields = {{"Tube", "Name"}};
    c.added = "Successfully_added_tube";
    c.changed = "Successfully_changed_tube";
    c.deleted = "Successfully_deleted_tube";
    c.columns = {HIS_LOCAL::idColumn<T>("Id"), HIS_LOCAL::nameColumn<T>("Name"), HIS_LOCAL::createdColumn<T>(),
                 HIS_LOCAL::changedColumn<T>()};
    c.readRow = HIS_LOCAL::nameRow<T>();
    HIS_LOCAL::wire(c, LabRepoImpl::searchLabTestTube, LabRepoImpl::addLabTestTube, LabRepoImpl::changeLabTestTube,
                    LabRepoImpl::deleteLabTestTube, &HIS_LOCAL::tubeBody);
    return c;
}

LabCatalogue labUnitCatalogue() {
    using T = LabTestTube;
    LabCatalogue c;
    c.title = "Unit_settings";
    c.tableKey = "lab_unit_table";
    c.sortByChanged = true;
    c.fields = {{"Lab_unit", "Lab_unit"}};
    c.added = "Successfully_added_unit";
    c.changed = "Successfully_changed_unit";
    c.deleted = "Successfully_deleted_unit";
    c.columns = {HIS_LOCAL::idColumn<T>("Id"), HIS_LOCAL::createdColumn<T>(), HIS_LOCAL::changedColumn<T>(),
                 HIS_LOCAL::nameColumn<T>("Lab_unit")};
    c.readRow = HIS_LOCAL::nameRow<T>();
    HIS_LOCAL::wire(c, LabRepoImpl::searchLabTestUnit, LabRepoImpl::addLabTestUnit, LabRepoImpl::changeLabTestUnit,
                    LabRepoImpl::deleteLabTestUnit, &HIS_LOCAL::tubeBody);
    return c;
}

LabCatalogue labMakerCatalogue() {
    using T = LabTestMaker;
    LabCatalogue c;
    c.title = "Maker_settings";
    c.tableKey = "lab_maker_table";
    c.fields = {{"Name", "Maker"}};
    c.added = "Successfully_added_maker";
    c.changed = "Successfully_changed_maker";
    c.deleted = "Successfully_deleted_maker";
    c.emptiesReasonOnDelete = true;
    c.columns = {HIS_LOCAL::idColumn<T>("Id"), HIS_LOCAL::createdColumn<T>(), HIS_LOCAL::changedColumn<T>(),
                 HIS_LOCAL::nameColumn<T>("Maker_name")};
    c.readRow = HIS_LOCAL::nameRow<T>();
    HIS_LOCAL::wire(c, LabRepoImpl::searchLabTestMaker, LabRepoImpl::addLabTestMaker, LabRepoImpl::changeLabTestMaker,
                    LabRepoImpl::deleteLabTestMaker, &HIS_LOCAL::tubeBody);
    return c;
}

LabCatalogue labEquipmentCatalogue() {
    using T = LabTestEquipment;
    LabCatalogue c;
    c.title = "Equipment_settings";
    c.tableKey = "lab_equipment_table";
    c.sortByChanged = true;
    c.fields = {{"Equipment_name", "Name"}};
    c.withMaker = true;
    c.added = "Successfully_added_equipment";
    c.changed = "Successfully_changed_equipment";
    c.deleted = "Successfully_deleted_equipment";
    c.changeShowsServerMessage = true;
    c.columns = {HIS_LOCAL::idColumn<T>("Id"), HIS_LOCAL::nameColumn<T>("Equipment_name"),
                 {6, recordColumn<T>("make/name", "Maker_name", [](const T& t) { return nested(t.make, &Tube::name); })},
                 HIS_LOCAL::createdColumn<T>(), HIS_LOCAL::changedColumn<T>()};
    c.readRow = HIS_LOCAL::equipmentRow;
    HIS_LOCAL::wire(c, LabRepoImpl::searchLabTestEquipment, LabRepoImpl::addLabTestEquipment,
                    LabRepoImpl::changeLabTestEquipment, LabRepoImpl::deleteLabTestEquipment,
                    &HIS_LOCAL::equipmentBody);
    return c;
}

LabCataloguePage::LabCataloguePage(LabCatalogue catalogue, QObject* parent)
    : QObject(parent), catalogue_(std::move(catalogue)), filter_(std::make_shared<BaseFilter>()) {
    filter_->setRange(100, 0);
    if (catalogue_.sortByChanged) filter_->setSort(false, "dateChanged");
    addValues_.resize(catalogue_.fields.size());
    changeValues_.resize(catalogue_.fields.size());
}

void LabCataloguePage::setAddValue(std::size_t index, const QString& text) {
    if (index < addValues_.size()) addValues_[index] = text;
}

void LabCataloguePage::setChangeValue(std::size_t index, const QString& text) {
    if (index < changeValues_.size()) changeValues_[index] = text;
}

void LabCataloguePage::setMakerText(bool add, const QString& text) { (add ? addMakerText_ : changeMakerText_) = text; }

void LabCataloguePage::pickMaker(bool add, const AutocompleteItem& item) {
    (add ? addMakerText_ : changeMakerText_) = item.label;
    (add ? addMakerId_ : changeMakerId_) = item.value;
}

bool LabCataloguePage::openChange(const LabCatalogueRow& row) {
    if (row.id.empty()) return false;
    changing_ = row;
    changing_.values.resize(catalogue_.fields.size());
    changeValues_ = changing_.values;
    changeMakerText_ = row.makerName;
    changeMakerId_ = row.makerId;
    return true;
}

bool LabCataloguePage::openDelete(const std::string& id) {
    if (id.empty()) return false;
    deleting_ = id;
    reason_.clear();
    return true;
}

QCoro::Task<void> LabCataloguePage::confirmAdd() {
    LabCatalogueInput input{addValues_, addMakerId_};
    QPointer<LabCataloguePage> self(this);
    const LabCatalogueOutcome outcome = co_await catalogue_.add(std::move(input));
    if (!self) co_return;
    co_await finish(Step::add, outcome);
}

QCoro::Task<void> LabCataloguePage::confirmChange() {
    LabCatalogueInput input{changeValues_, changeMakerId_};
    // An emptied field keeps the row's current value.
    for (std::size_t i = 0; i < input.values.size(); ++i)
        if (input.values[i].isEmpty() && i < changing_.values.size()) input.values[i] = changing_.values[i];
    const std::string id = changing_.id;
    QPointer<LabCataloguePage> self(this);
    const LabCatalogueOutcome outcome = co_await catalogue_.change(id, std::move(input));
    if (!self) co_return;
    co_await finish(Step::change, outcome);
}

QCoro::Task<void> LabCataloguePage::confirmDelete() {
    const std::string id = deleting_;
    const QString reason = reason_;
    QPointer<LabCataloguePage> self(this);
    const LabCatalogueOutcome outcome = co_await catalogue_.remove(id, reason);
    if (!self) co_return;
    co_await finish(Step::remove, outcome);
}

QString LabCataloguePage::successKey(Step step) const {
    switch (step) {
    case Step::add: return QString::fromStdString(catalogue_.added);
    case Step::change: return QString::fromStdString(catalogue_.changed);
    case Step::remove: break;
    }
    return QString::fromStdString(catalogue_.deleted);
}

QCoro::Task<void> LabCataloguePage::finish(Step step, LabCatalogueOutcome outcome) {
    QString message = QStringLiteral("Failed");
    if (outcome.success) {
        message = successKey(step);
        if (step == Step::add) std::fill(addValues_.begin(), addValues_.end(), QString());
        if (step == Step::remove && catalogue_.emptiesReasonOnDelete) reason_.clear();
    } else if (step == Step::change && catalogue_.changeShowsServerMessage && !outcome.message.isEmpty()) {
        message = outcome.message;
    }
    ++reloadCounter_;
    emit reloadRequested();
    if (outcome.success)
        co_await Ports::popup().success(message);
    else
        co_await Ports::popup().error(message);
}

} // namespace his

#include "moc_lab_catalogue_page.cpp"
