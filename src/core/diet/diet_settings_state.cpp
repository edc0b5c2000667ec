/*
 * Three table states share one base that holds the view, the filter and the delete. Opening a
 * change copies the grid's row into changing_ and fills the texts from it; the body methods then
 * turn texts, and for a change the row's values, into what is sent. Each request coroutine builds
 * its body first, awaits the reply, checks through a QPointer that the state still exists, and
 * hands over to finish(). The row has to be set by onChange() or onDelete() before the matching
 * request, which otherwise sends nothing.
 */
#include "core/diet/diet_settings_state.h"

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/json_text.h"
#include "core/base/string_extensions.h"
#include "core/diet/diet_repo.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/store/status_tables.h"

namespace his {

namespace {
namespace HIS_LOCAL {

std::string plain(const QString& text) { return text.toStdString(); }
// An absent value is shown as an empty text.
QString shown(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }
// The field's text, or the row's value when the text is empty.
std::string orRow(const QString& text, const std::optional<std::string>& row) {
    // Only a text of length zero falls back to the row; a row without a value then gives an empty
    // string.
    return text.isEmpty() ? row.value_or("") : text.toStdString();
}

const char* const kRequired = "Required";
const char* const kDecimal = "Enter_a_decimal_number";

} // namespace HIS_LOCAL
} // namespace

DietSettingsProvider::DietSettingsProvider(QObject* parent) : QObject(parent) { onInit(); }

// The list is emptied first so that a repeated call doesn't add the tabs a second time.
void DietSettingsProvider::onInit() {
    tabs_.clear();
    for (const auto& [key, label] : dietSettingsPages().rows()) tabs_.append(label);
}

DietCatalogueState::DietCatalogueState(bool newestFirst, QObject* parent)
    : QObject(parent), filter_(std::make_shared<BaseFilter>()) {
    filter_->setRange(100, 0);
    // Food items and feeding types ask for this order; for food categories no sort is set here.
    if (newestFirst) filter_->setSort(false, "dateChanged");
}

// The id is stored before the pop-up opens, so the view can already read deletingId() while
// opening it. The result tells whether the row had an id, not whether a view was there to open
// anything.
bool DietCatalogueState::onDelete(const std::string& id) {
    if (id.empty()) return false;
    deleting_ = id;
    if (view_) view_->openDeletePopup();
    return true;
}

QString DietCatalogueState::failureText(const ResponseMeta& reply) {
    return bodyMessageOr(reply, QStringLiteral("Failed"));
}

// The form is emptied before the grid restarts and changed() goes out, so listeners read the final
// state. The pop-up comes last because it is awaited: the table may be gone when it closes, so
// nothing of this object may be used after it. The message is held by value for the same wait.
QCoro::Task<void> DietCatalogueState::finish(bool success, QString message, bool clearOnSuccess) {
    if (success && clearOnSuccess) clearForm();
    if (view_) view_->restartTable();
    emit changed();
    if (success)
        co_await Ports::popup().success(message);
    else
        co_await Ports::popup().error(message);
}

// Serves all three tables, with the repository call passed in. The id is copied because onDelete()
// may pick another row while the reply is awaited, and the body is a local since the call takes it
// by reference.
template <class Call> QCoro::Task<void> DietCatalogueState::sendDelete(const Call& call, const char* successKey) {
    const std::string id = deleting_;
    if (id.empty()) co_return;
    const DeleteBody body(reason_.toStdString());
    QPointer<DietCatalogueState> self(this);
    const ResponseHelper<NoResult> reply = co_await guardedReply(call(id, body));
    // The QPointer turns null when the QObject is destroyed, so this test must come before any use
    // of a member.
    if (!self) co_return;
    const bool ok = reply.isSuccess;
    const QString message = ok ? QString::fromLatin1(successKey) : failureText(reply);
    // A delete leaves the form alone, so texts typed for an add survive it.
    co_await finish(ok, message, false);
}

// Food items.

DietFoodTableState::DietFoodTableState(QObject* parent) : DietCatalogueState(true, parent) {}

// A position outside 0 to 5 is ignored. No signal is emitted, so a caller that needs a redraw has
// to see to it.
void DietFoodTableState::setText(int field, const QString& text) {
    if (field >= 0 && field < kFields) form_[static_cast<std::size_t>(field)] = text;
}

void DietFoodTableState::onAdd() {
    if (view_) view_->openAddPopup();
}

bool DietFoodTableState::onChange(const FoodItem& row) {
    if (!row.id || row.id->empty()) return false;
    // The whole row is copied, since its id and its values are needed later, when the request is
    // built.
    changing_ = row;
    form_[name] = HIS_LOCAL::shown(row.name);
    form_[category] = HIS_LOCAL::shown(row.category);
    // The order must match the Field values from calories to fats: i = 2 reads the carbs and
    // writes form_[4].
    const std::optional<double>* nutrients[] = {&row.calories, &row.protein, &row.carbs, &row.fats};
    for (int i = 0; i < 4; ++i)
        form_[static_cast<std::size_t>(calories + i)] = QString::fromStdString(decimalText(nutrients[i]->value_or(0.0)));
    if (view_) view_->openChangePopup();
    return true;
}

// Errors come out in field order, the name first and then the nutrients. The category is not
// checked, and the name only for an add.
std::vector<DietFieldError> DietFoodTableState::check(bool add) const {
    std::vector<DietFieldError> errors;
    if (add && form_[name].trimmed().isEmpty()) errors.push_back({name, QString::fromLatin1(HIS_LOCAL::kRequired)});
    for (int i = calories; i <= fats; ++i) {
        const QString& text = form_[static_cast<std::size_t>(i)];
        if (!add && text.isEmpty()) continue;  // the row's value
        if (!StringExtensions::toDecimal(HIS_LOCAL::plain(text)))
            errors.push_back({i, QString::fromLatin1(HIS_LOCAL::kDecimal)});
    }
    return errors;
}

std::vector<DietFieldError> DietFoodTableState::checkAdd() const { return check(true); }
std::vector<DietFieldError> DietFoodTableState::checkChange() const { return check(false); }

// Runs the check itself, so no body can be made from refused texts whatever the caller did before.
// The fallback of 0.0 after toDecimal() is therefore not reached.
std::optional<CreateBodyDietFood> DietFoodTableState::body(bool add) const {
    if (!check(add).empty()) return std::nullopt;
    // Same order as the Field values from calories on, as the index i serves both the texts and
    // the row.
    const std::optional<double>* rowValues[] = {&changing_.calories, &changing_.protein, &changing_.carbs,
                                                &changing_.fats};
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QString& text = form_[static_cast<std::size_t>(calories + i)];
        // For a change with the calories emptied and a row holding 250, 250 is sent; if the row
        // has none, 0.0 is. A typed "0" is a text like any other and is sent as 0.
        values[i] = !add && text.isEmpty() ? rowValues[i]->value_or(0.0)
                                           : StringExtensions::toDecimal(HIS_LOCAL::plain(text)).value_or(0.0);
    }
    std::string foodName = add ? HIS_LOCAL::plain(form_[name]) : HIS_LOCAL::orRow(form_[name], changing_.name);
    std::string foodCategory =
        add ? HIS_LOCAL::plain(form_[category]) : HIS_LOCAL::orRow(form_[category], changing_.category);
    return CreateBodyDietFood(std::move(foodName), std::move(foodCategory), values[0], values[1], values[2], values[3]);
}

std::optional<CreateBodyDietFood> DietFoodTableState::addBody() const { return body(true); }
std::optional<CreateBodyDietFood> DietFoodTableState::changeBody() const { return body(false); }

void DietFoodTableState::clearForm() {
    for (QString& text : form_) text.clear();
}

// The body is kept in a local for the length of the wait, because the call takes it by reference.
// After a failure the typed texts stay, so the user can try again.
QCoro::Task<void> DietFoodTableState::addDietFood() {
    const std::optional<CreateBodyDietFood> sent = addBody();
    if (!sent) co_return;
    QPointer<DietFoodTableState> self(this);
    const ResponseHelper<FoodItem> reply = co_await guardedReply(DietRepoImpl::addDietFood(*sent));
    if (!self) co_return;
    const bool ok = reply.isSuccess;
    const QString message = ok ? QStringLiteral("Successfully_added_food") : failureText(reply);
    co_await finish(ok, message, true);
}

QCoro::Task<void> DietFoodTableState::changeDietFood() {
    // The id and the body are both taken before the wait, so they belong to the same row even if
    // onChange() loads another one meanwhile. Before the first onChange() the id is empty and
    // nothing is sent.
    const std::string id = changing_.id.value_or("");
    const std::optional<CreateBodyDietFood> sent = changeBody();
    if (id.empty() || !sent) co_return;
    QPointer<DietFoodTableState> self(this);
    const ResponseHelper<FoodItem> reply = co_await guardedReply(DietRepoImpl::changeDietFood(id, *sent));
    if (!self) co_return;
    const bool ok = reply.isSuccess;
    const QString message = ok ? QStringLiteral("Successfully_changed_food") : failureText(reply);
    co_await finish(ok, message, true);
}

QCoro::Task<void> DietFoodTableState::deleteFood() {
    return sendDelete(DietRepoImpl::deleteDietFood, "Successfully_deleted_food");
}

// Food categories.

DietFoodCategoryTableState::DietFoodCategoryTableState(QObject* parent) : DietCatalogueState(false, parent) {}

// These codes are also written out in onChange() and categoryType(); a new type has to be added in
// all three places.
std::vector<DropdownItem> DietFoodCategoryTableState::typeOptions() {
    return {DropdownItem(QStringLiteral("PATIENT"), QStringLiteral("1")),
            DropdownItem(QStringLiteral("EMPLOYEE"), QStringLiteral("2"))};
}

// Unlike setName(), this emits changed(), so the view can show the new choice.
void DietFoodCategoryTableState::chooseType(std::optional<QString> value) {
    type_ = std::move(value);
    emit changed();
}

void DietFoodCategoryTableState::onAdd() {
    name_.clear();
    type_.reset();
    if (view_) view_->openAddPopup();
}

bool DietFoodCategoryTableState::onChange(const FoodCategory& row) {
    if (!row.id || row.id->empty()) return false;
    changing_ = row;
    name_ = HIS_LOCAL::shown(row.name);
    // Reset first, or a row with a type outside the two known ones would show the choice left from
    // the previous row.
    type_.reset();
    if (row.type == "PATIENT") type_ = QStringLiteral("1");
    if (row.type == "EMPLOYEE") type_ = QStringLiteral("2");
    if (view_) view_->openChangePopup();
    return true;
}

// Only the name is required; an add without a type passes. The error carries position 1, as type
// comes first in this table's Field.
std::vector<DietFieldError> DietFoodCategoryTableState::checkAdd() const {
    if (name_.trimmed().isEmpty()) return {{name, QString::fromLatin1(HIS_LOCAL::kRequired)}};
    return {};
}

namespace {
namespace HIS_LOCAL {
// Turns the drop-down's code back into the word used in the records: "2" gives "EMPLOYEE". No
// choice, or an unknown code, gives no type.
std::optional<std::string> categoryType(const std::optional<QString>& chosen) {
    if (chosen == QStringLiteral("1")) return std::string("PATIENT");
    if (chosen == QStringLiteral("2")) return std::string("EMPLOYEE");
    return std::nullopt;
}
} // namespace HIS_LOCAL
} // namespace

std::optional<CreateBodyDietFoodType> DietFoodCategoryTableState::addBody() const {
    if (!checkAdd().empty()) return std::nullopt;
    CreateBodyDietFoodType body;
    body.name = name_.toStdString();
    body.type = HIS_LOCAL::categoryType(type_);
    return body;
}

// A row whose type is neither "PATIENT" nor "EMPLOYEE" opens with no choice, and its own type is
// sent back unchanged unless the user picks one.
CreateBodyDietFoodType DietFoodCategoryTableState::changeBody() const {
    CreateBodyDietFoodType body;
    body.name = HIS_LOCAL::orRow(name_, changing_.name);
    body.type = HIS_LOCAL::categoryType(type_);
    if (!body.type) body.type = changing_.type;
    return body;
}

void DietFoodCategoryTableState::clearForm() {
    name_.clear();
    type_.reset();
}

QCoro::Task<void> DietFoodCategoryTableState::addDietFoodtype() {
    const std::optional<CreateBodyDietFoodType> sent = addBody();
    if (!sent) co_return;
    QPointer<DietFoodCategoryTableState> self(this);
    const ResponseHelper<FoodCategory> reply = co_await guardedReply(DietRepoImpl::addDietFoodType(*sent));
    if (!self) co_return;
    const bool ok = reply.isSuccess;
    const QString message = ok ? QStringLiteral("Successfully_added_food_type") : failureText(reply);
    co_await finish(ok, message, true);
}

// Only a missing id stops a change here, since emptied texts fall back to the row and there is
// nothing to refuse.
QCoro::Task<void> DietFoodCategoryTableState::changeDietFoodType() {
    const std::string id = changing_.id.value_or("");
    if (id.empty()) co_return;
    const CreateBodyDietFoodType sent = changeBody();
    QPointer<DietFoodCategoryTableState> self(this);
    const ResponseHelper<FoodCategory> reply = co_await guardedReply(DietRepoImpl::changeDietFoodType(id, sent));
    if (!self) co_return;
    const bool ok = reply.isSuccess;
    const QString message = ok ? QStringLiteral("Successfully_changed_food_type") : failureText(reply);
    co_await finish(ok, message, true);
}

QCoro::Task<void> DietFoodCategoryTableState::deleteFoodType() {
    return sendDelete(DietRepoImpl::deleteDietFoodType, "Successfully_deleted_food_type");
}

// Feeding types.

DietFeedingTypeTableState::DietFeedingTypeTableState(QObject* parent) : DietCatalogueState(true, parent) {}

void DietFeedingTypeTableState::onAdd() {
    name_.clear();
    if (view_) view_->openAddPopup();
}

// Feeding types travel as AllergyModel records; only the id and the name are used here.
bool DietFeedingTypeTableState::onChange(const AllergyModel& row) {
    if (!row.id || row.id->empty()) return false;
    changing_ = row;
    name_ = HIS_LOCAL::shown(row.name);
    if (view_) view_->openChangePopup();
    return true;
}

// Blanks alone count as empty. The error's position is 0, the only field of this table.
std::vector<DietFieldError> DietFeedingTypeTableState::checkAdd() const {
    if (name_.trimmed().isEmpty()) return {{name, QString::fromLatin1(HIS_LOCAL::kRequired)}};
    return {};
}

std::optional<CreateBodyDietFeedingType> DietFeedingTypeTableState::addBody() const {
    if (!checkAdd().empty()) return std::nullopt;
    CreateBodyDietFeedingType body;
    body.name = name_.toStdString();
    return body;
}

// With the name emptied and a row named "Soft", "Soft" is sent, so a change can't blank out an
// existing name.
CreateBodyDietFeedingType DietFeedingTypeTableState::changeBody() const {
    CreateBodyDietFeedingType body;
    body.name = HIS_LOCAL::orRow(name_, changing_.name);
    return body;
}

void DietFeedingTypeTableState::clearForm() { name_.clear(); }

// Despite its name this adds a feeding type, through addDietFeedingType(); the food categories
// have a method of the same name in their own class.
QCoro::Task<void> DietFeedingTypeTableState::addDietFoodtype() {
    const std::optional<CreateBodyDietFeedingType> sent = addBody();
    if (!sent) co_return;
    QPointer<DietFeedingTypeTableState> self(this);
    const ResponseHelper<AllergyModel> reply = co_await guardedReply(DietRepoImpl::addDietFeedingType(*sent));
    if (!self) co_return;
    const bool ok = reply.isSuccess;
    const QString message = ok ? QStringLiteral("Successfully_added_feeding_type") : failureText(reply);
    co_await finish(ok, message, true);
}

QCoro::Task<void> DietFeedingTypeTableState::changeDietFeedingType() {
    const std::string id = changing_.id.value_or("");
    if (id.empty()) co_return;
    // Built before the wait, from the same changing_ as the id, so that id and name can't come
    // from different rows.
    const CreateBodyDietFeedingType sent = changeBody();
    QPointer<DietFeedingTypeTableState> self(this);
    const ResponseHelper<AllergyModel> reply = co_await guardedReply(DietRepoImpl::changeDietFeedingType(id, sent));
    if (!self) co_return;
    const bool ok = reply.isSuccess;
    const QString message = ok ? QStringLiteral("Successfully_changed_feeding_type") : failureText(reply);
    co_await finish(ok, message, true);
}

// Deletes the feeding type chosen with onDelete(), not a food category; the repository call passed
// on decides which.
QCoro::Task<void> DietFeedingTypeTableState::deleteFoodType() {
    return sendDelete(DietRepoImpl::deleteDietFeedingType, "Successfully_deleted_feeding_type");
}

} // namespace his

#include "moc_diet_settings_state.cpp"
