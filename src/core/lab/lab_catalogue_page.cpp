/*
 * Runs the laboratory's settings pages from one class and a set of descriptions. Each catalogue
 * function fills a LabCatalogue with titles, fields, columns, a row reader and the repository
 * calls that wire binds; LabCataloguePage holds the forms and works from that description. Opening
 * a popup stores the row or id, resolve turns the typed texts into an input, a confirm step awaits
 * the call, and finish picks the message, clears forms and asks for a reload. The texts travel by
 * position, so the fields, row reader and body maker of a catalogue must keep one order.
 */
#include "core/lab/lab_catalogue_page.h"

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_records.h"
#include "core/lab/lab_repo.h"
#include "core/net/reply_message.h"

namespace his {

namespace lab_catalogue_detail {

// Reduces a typed reply to a success flag and a message, so the page need not know T. The task is
// taken by value and lives in this coroutine's frame until the reply is there.
template <class T> QCoro::Task<LabCatalogueOutcome> outcomeOf(QCoro::Task<ResponseHelper<T>> task) {
    const ResponseHelper<T> reply = co_await std::move(task);
    LabCatalogueOutcome out;
    out.success = reply.isSuccess;
    out.message = replyMessageOr(reply, QString());
    co_return out;
}

} // namespace lab_catalogue_detail

namespace {
namespace HIS_LOCAL {

// An index past the end gives "", so a body maker can ask for a field the form lacks without
// reading out of bounds.
std::string text(const std::vector<QString>& values, std::size_t index) {
    return index < values.size() ? values[index].toStdString() : std::string();
}
QString shown(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// Serves tubes, units and makers, whose forms have a single name at position 0.
CreateBodyLabTube tubeBody(const LabCatalogueInput& in) {
    CreateBodyLabTube body;
    body.name = text(in.values, 0);
    return body;
}
// Position 0 is the Mongolian name and 1 the English one, as in the fields of the type and sample
// catalogues.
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

// toLongLong gives 0 for text that is no number; resolve has refused such text before a body is
// made.
std::int64_t number(const std::vector<QString>& values, std::size_t index) {
    return index < values.size() ? values[index].toLongLong() : 0;
}
CreateBodyLabAntibiotics antibioticBody(const LabCatalogueInput& in) {
    CreateBodyLabAntibiotics body;
    body.classId = in.classId.toStdString();
    // The positions follow the antibiotic catalogue's fields: code before name, the reverse of the
    // bacteria forms.
    body.code = text(in.values, 0);
    body.name = text(in.values, 1);
    body.seq = number(in.values, 2);
    body.low = text(in.values, 3);
    body.high = text(in.values, 4);
    body.volume = text(in.values, 5);
    body.remarks = text(in.values, 6);
    return body;
}
// A class never carries a type; a bacterium carries its class as the type.
CreateBodyLabBacteriaClass bacteriaClassBody(const LabCatalogueInput& in) {
    CreateBodyLabBacteriaClass body;
    body.name = text(in.values, 0);
    body.code = text(in.values, 1);
    body.seq = number(in.values, 2);
    return body;
}
CreateBodyLabBacteriaClass bacteriumBody(const LabCatalogueInput& in) {
    CreateBodyLabBacteriaClass body = bacteriaClassBody(in);
    body.type = in.classId.toStdString();
    return body;
}
// A row without a number shows "0", which also passes resolve's whole-number check when the change
// popup is confirmed untouched.
QString seqText(const std::optional<std::int64_t>& seq) { return QString::number(seq.value_or(0)); }

// Nothing means the request failed; a success without a result gives an empty list. loadClasses
// shows its error for the first case alone.
QCoro::Task<std::optional<std::vector<DropdownItem>>> bacteriaClasses(BaseFilter filter) {
    const auto reply = co_await LabRepoImpl::getBacteriaList(filter);
    if (!reply.isSuccess) co_return std::nullopt;
    std::vector<DropdownItem> items;
    if (reply.result)
        for (const LabBacteriaList& c : reply.result->data) items.emplace_back(shown(c.name), shown(c.id));
    co_return items;
}

std::optional<LabCatalogueRow> antibioticRow(const TableRow& row) {
    // as gives null when the row does not hold this record, and the reader then answers with
    // nothing instead of a half-filled row.
    const LabAntibiotics* r = row.as<LabAntibiotics>();
    if (!r) return std::nullopt;
    // The values stand in the order of the catalogue's fields, since openChange copies them by
    // position into the form. The two empty braces are the places of the maker's id and name.
    LabCatalogueRow out{r->id.value_or(""),
                        {shown(r->code), shown(r->name), seqText(r->seq), shown(r->low), shown(r->high),
                         shown(r->volume), shown(r->remarks)},
                        {},
                        {},
                        shown(r->classId)};
    return out;
}
// Reads both classes and bacteria; for a bacterium the type is its class's id and goes to the
// class slot, from which openChange sets the chosen class.
std::optional<LabCatalogueRow> bacteriaRow(const TableRow& row) {
    const LabBacteriaList* r = row.as<LabBacteriaList>();
    if (!r) return std::nullopt;
    return LabCatalogueRow{r->id.value_or(""), {shown(r->name), shown(r->code), seqText(r->seq)}, {}, {}, shown(r->type)};
}

// The name, code and seq fields of the class and bacteria popups.
std::vector<LabCatalogueField> bacteriaFields() {
    return {{"Lab_name", "Lab_name"}, {"Code", "Code"}, {"Seq", "Seq", true}};
}
void bacteriaPage(LabCatalogue& c) {
    c.sortByChanged = true;
    c.fields = bacteriaFields();
    c.emptiesReasonOnDelete = true;
    c.sharedForm = true;
    c.keepsReason = true;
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
    // The maker's name comes from the nested record, the id from the row's own field.
    return LabCatalogueRow{r->id.value_or(""), {shown(r->name)}, shown(r->makerId),
                           shown(nested(r->make, &Tube::name))};
}

// The four calls of a catalogue over its repository endpoints and body maker.
template <class Search, class Add, class Change, class Delete, class Body>
void wire(LabCatalogue& c, const Search& search, const Add& add, const Change& change, const Delete& del,
          Body (*body)(const LabCatalogueInput&)) {
    // The repository calls are captured by reference, so they must outlive the catalogue. The
    // static member functions passed here do; a local lambda would leave the stored call dangling.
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
    // Matched by position in typeRow and typeBody; swapping the two here alone would send each
    // name under the other's key.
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

// Works like the type catalogue with its own endpoints and texts; columns, row reader and body
// maker are shared, so a change to them reaches both pages.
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

// Units travel in the tube's shape: the same record, row reader and body maker, with other
// endpoints and texts.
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
    // Makers have their own record but are sent with the tube body, which holds just a name.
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
    // The maker is not one of the fields: its id reaches equipmentBody through the input's
    // makerId.
    c.withMaker = true;
    c.added = "Successfully_added_equipment";
    c.changed = "Successfully_changed_equipment";
    c.deleted = "Successfully_deleted_equipment";
    // A failed change shows the server's own message when there is one, "Failed" otherwise.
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

LabCatalogue labAntibioticCatalogue() {
    using T = LabAntibiotics;
    LabCatalogue c;
    c.title = "Antibiotics";
    c.tableKey = "lab_antibiotics_table";
    c.sortByChanged = true;
    // "Seq", at position 2, is marked as a whole number, so resolve checks it and antibioticBody
    // reads it through number.
    c.fields = {{"Code", "Code"},       {"Lab_name", "Lab_name"}, {"Seq", "Seq", true}, {"Low", "Low"},
                {"High", "High"},       {"Volume", "Volume"},     {"Remarks", "Remarks"}};
    c.added = "Successfully_added_antibiotics";
    c.changed = "Successfully_changed_antibiotics";
    c.deleted = "Successfully_deleted_antibiotics";
    c.emptiesReasonOnDelete = true;
    // An empty number in the add popup becomes "0" instead of blocking the confirm.
    c.emptyNumberIsZero = true;
    // One form serves add and change: setAddValue writes into the change form, and finish empties
    // it after either succeeds.
    c.sharedForm = true;
    c.keepsReason = true;
    // Makes startBusy and loadClasses raise the loading flag while their requests run.
    c.busyHidesGrid = true;
    c.classes = HIS_LOCAL::bacteriaClasses;
    c.fieldsPerRow = 2;
    c.labelGap = 0;
    c.changeHintsRow = false;
    c.columns = {{1, recordColumn<T>("code", "Code", &T::code)},
                 {10, recordColumn<T>("dateCreated", "Date_created", &T::dateCreated, EnumTableColumnType::datetime)},
                 {2, recordColumn<T>("name", "Lab_name", &T::name)},
                 {3, recordColumn<T>("seq", "seq", &T::seq)},
                 {4, recordColumn<T>("classId", "Bacteria_class", &T::classId)},
                 {6, recordColumn<T>("volume", "Volume", &T::volume)},
                 {7, recordColumn<T>("remarks", "Remarks", &T::remarks)}};
    c.readRow = HIS_LOCAL::antibioticRow;
    HIS_LOCAL::wire(c, LabRepoImpl::searchLabAntibiotics, LabRepoImpl::createLabAntibiotics,
                    LabRepoImpl::changeLabAntibiotics, LabRepoImpl::deleteLabAntibiotics, &HIS_LOCAL::antibioticBody);
    return c;
}

LabCatalogue labBacteriaClassCatalogue() {
    using T = LabBacteriaList;
    LabCatalogue c;
    HIS_LOCAL::bacteriaPage(c);
    c.title = "Bacteria_class";
    c.tableKey = "lab_bacteria_class_table";
    c.added = "Successfully_added_bacteria_class";
    c.changed = "Successfully_changed_bacteria_class";
    c.deleted = "Successfully_deleted_bacteria_class";
    c.columns = {HIS_LOCAL::createdColumn<T>(), HIS_LOCAL::changedColumn<T>(), HIS_LOCAL::nameColumn<T>("Lab_name"),
                 {6, recordColumn<T>("code", "Code", &T::code)}, {7, recordColumn<T>("seq", "seq", &T::seq)}};
    c.readRow = HIS_LOCAL::bacteriaRow;
    HIS_LOCAL::wire(c, LabRepoImpl::getBacteriaList, LabRepoImpl::createLabBacteriaClass,
                    LabRepoImpl::changeLabBacteriaClass, LabRepoImpl::deleteLabBacteriaClass,
                    &HIS_LOCAL::bacteriaClassBody);
    return c;
}

LabCatalogue labBacteriaCatalogue() {
    using T = LabBacteriaList;
    LabCatalogue c;
    HIS_LOCAL::bacteriaPage(c);
    c.title = "Bacteria";
    c.tableKey = "lab_bacteria_table";
    c.added = "Successfully_added_bacteria";
    c.changed = "Successfully_changed_bacteria";
    c.deleted = "Successfully_deleted_bacteria";
    // Gives loadClasses something to fetch; the class catalogue sets no such call, so there
    // loadClasses returns at once.
    c.classes = HIS_LOCAL::bacteriaClasses;
    c.classFirst = true;
    c.columns = {HIS_LOCAL::createdColumn<T>(), HIS_LOCAL::changedColumn<T>(),
                 {1, recordColumn<T>("type", "Type", &T::type)}, HIS_LOCAL::nameColumn<T>("Lab_name"),
                 {6, recordColumn<T>("code", "Code", &T::code)}, {7, recordColumn<T>("seq", "seq", &T::seq)}};
    c.readRow = HIS_LOCAL::bacteriaRow;
    HIS_LOCAL::wire(c, LabRepoImpl::searchBacteria, LabRepoImpl::createLabBacteria, LabRepoImpl::changeLabBacteria,
                    LabRepoImpl::deleteLabBacterias, &HIS_LOCAL::bacteriumBody);
    return c;
}

LabCataloguePage::LabCataloguePage(LabCatalogue catalogue, QObject* parent)
    : QObject(parent), catalogue_(std::move(catalogue)), filter_(std::make_shared<BaseFilter>()) {
    filter_->setRange(100, 0);
    if (catalogue_.sortByChanged) filter_->setSort(false, "dateChanged");
    // Both forms get one empty text per field, so the setters' index checks match the catalogue's
    // fields.
    addValues_.resize(catalogue_.fields.size());
    changeValues_.resize(catalogue_.fields.size());
}

void LabCataloguePage::setAddValue(std::size_t index, const QString& text) {
    std::vector<QString>& form = catalogue_.sharedForm ? changeValues_ : addValues_;
    // An index without a field is ignored, so a form does not grow past the catalogue's fields.
    if (index < form.size()) form[index] = text;
}

void LabCataloguePage::setChangeValue(std::size_t index, const QString& text) {
    if (index < changeValues_.size()) changeValues_[index] = text;
}

void LabCataloguePage::setMakerText(bool add, const QString& text) { (add ? addMakerText_ : changeMakerText_) = text; }

// Sets the shown text and the id together; the id is what resolve puts into the input.
void LabCataloguePage::pickMaker(bool add, const AutocompleteItem& item) {
    (add ? addMakerText_ : changeMakerText_) = item.label;
    (add ? addMakerId_ : changeMakerId_) = item.value;
}

QCoro::Task<void> LabCataloguePage::loadClasses() {
    if (!catalogue_.classes) co_return;
    // The request takes the filter as it is now; later moves of the grid do not reach it.
    const BaseFilter now = *filter_;
    if (catalogue_.busyHidesGrid) {
        loading_ = true;
        emit loadingChanged();
    }
    // Watches the page across the wait: if it is deleted meanwhile, the pointer turns null and no
    // member is touched.
    QPointer<LabCataloguePage> self(this);
    std::optional<std::vector<DropdownItem>> items = co_await catalogue_.classes(now);
    if (!self) co_return;
    // A failed request keeps the classes loaded earlier.
    if (items) classItems_ = std::move(*items);
    if (loading_) {
        loading_ = false;
        emit loadingChanged();
    }
    if (!items) co_await Ports::popup().error(QStringLiteral("Failed"));
}

// The class of an earlier popup must not carry over into a new entry; the typed texts stay as they
// are.
void LabCataloguePage::openAdd() { chosenClass_.clear(); }

// Answers false and changes nothing for a row without an id, since the change call needs one.
bool LabCataloguePage::openChange(const LabCatalogueRow& row) {
    if (row.id.empty()) return false;
    changing_ = row;
    // Brings a shorter or longer row to the number of fields, so values and fields can be indexed
    // alike.
    changing_.values.resize(catalogue_.fields.size());
    // Two copies are needed: the form is typed over, while changing_ keeps the row's values as the
    // fallback for emptied fields.
    changeValues_ = changing_.values;
    changeMakerText_ = row.makerName;
    changeMakerId_ = row.makerId;
    chosenClass_ = row.classId;
    return true;
}

bool LabCataloguePage::openDelete(const std::string& id) {
    if (id.empty()) return false;
    deleting_ = id;
    // Without keepsReason each opening starts with an empty reason; with it, the text of a
    // cancelled delete is still there.
    if (!catalogue_.keepsReason) reason_.clear();
    return true;
}

// Works on a copy, so the forms stay as typed. In an add, "" in a number field becomes "0" where
// emptyNumberIsZero is set and is refused otherwise. In a change, "" becomes the row's value, say
// "5", while a typed "1.5" is refused.
std::optional<LabCatalogueInput> LabCataloguePage::resolve(bool add, std::optional<std::size_t>* refused) const {
    LabCatalogueInput input{add ? addValues() : changeValues_, add ? addMakerId_ : changeMakerId_, chosenClass_};
    for (std::size_t i = 0; i < input.values.size(); ++i) {
        QString& value = input.values[i];
        // An emptied field of the change popup keeps the row's current value.
        if (!add && value.isEmpty() && i < changing_.values.size()) value = changing_.values[i];
        if (i >= catalogue_.fields.size() || !catalogue_.fields[i].wholeNumber) continue;
        if (add && value.isEmpty() && catalogue_.emptyNumberIsZero) value = QStringLiteral("0");
        bool whole = false;
        // The flag is what matters here; the input keeps the text, and the body maker converts it
        // again.
        value.toLongLong(&whole, 10);
        if (!whole) {
            // The loop stops at the first bad field, so this is the lowest refused position.
            if (refused) *refused = i;
            return std::nullopt;
        }
    }
    return input;
}

// Runs the same checks as the confirm steps, so a form that passes here passes there too while its
// texts stay the same.
std::optional<std::size_t> LabCataloguePage::refusedField(bool add) const {
    std::optional<std::size_t> refused;
    (void)resolve(add, &refused);
    return refused;
}

void LabCataloguePage::startBusy() {
    if (!catalogue_.busyHidesGrid) return;
    // finish lowers this again after the reply, on success and failure alike.
    loading_ = true;
    emit loadingChanged();
}

QCoro::Task<void> LabCataloguePage::confirmAdd() {
    std::optional<LabCatalogueInput> input = resolve(true, nullptr);
    // A refused input ends here without a message; refusedField tells which field it was.
    if (!input) co_return;
    startBusy();
    QPointer<LabCataloguePage> self(this);
    const LabCatalogueOutcome outcome = co_await catalogue_.add(std::move(*input));
    if (!self) co_return;
    co_await finish(Step::add, outcome);
}

QCoro::Task<void> LabCataloguePage::confirmChange() {
    std::optional<LabCatalogueInput> input = resolve(false, nullptr);
    if (!input) co_return;
    // Copied before the wait, as opening another row would overwrite changing_.
    const std::string id = changing_.id;
    startBusy();
    QPointer<LabCataloguePage> self(this);
    const LabCatalogueOutcome outcome = co_await catalogue_.change(id, std::move(*input));
    if (!self) co_return;
    co_await finish(Step::change, outcome);
}

QCoro::Task<void> LabCataloguePage::confirmDelete() {
    // Local copies, so a new openDelete or another reason typed during the wait does not alter
    // this request.
    const std::string id = deleting_;
    const QString reason = reason_;
    startBusy();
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

// The members are settled and the reload is asked for before the popup is awaited; nothing after
// that wait uses the page, which may be gone by then.
QCoro::Task<void> LabCataloguePage::finish(Step step, LabCatalogueOutcome outcome) {
    QString message = QStringLiteral("Failed");
    if (outcome.success) {
        message = successKey(step);
        // Emptied after a success; after a failure the typed texts stay for another try.
        if (step == Step::add) std::fill(addValues_.begin(), addValues_.end(), QString());
        if (catalogue_.sharedForm && step != Step::remove) {
            std::fill(changeValues_.begin(), changeValues_.end(), QString());
            chosenClass_.clear();
        }
        if (step == Step::remove && catalogue_.emptiesReasonOnDelete) reason_.clear();
    } else if (step == Step::change && catalogue_.changeShowsServerMessage && !outcome.message.isEmpty()) {
        message = outcome.message;
    }
    // The loader ends with the rebuilt grid.
    loading_ = false;
    // Counted on failure too, so a reload is asked for whatever the outcome.
    ++reloadCounter_;
    emit reloadRequested();
    if (outcome.success)
        co_await Ports::popup().success(message);
    else
        co_await Ports::popup().error(message);
}

} // namespace his

#include "moc_lab_catalogue_page.cpp"
