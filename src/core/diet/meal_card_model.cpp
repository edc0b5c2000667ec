/*
 * Keeps the choices of a meal entry form, sends them as one request per food item, and loads the
 * entries a meal card shows. A card's search goes through a map of searches in flight shared by
 * all cards, so one reply can serve several of them. Saving on a card hands the card's own meal
 * key to its form, which sends the items one after another. Both classes announce new state
 * through changed, and after a wait they check that they still exist before touching their
 * members.
 */
#include "core/diet/meal_card_model.h"

#include <map>
#include <memory>
#include <utility>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/diet/diet_repo.h"
#include "core/diet/meal_key.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"

namespace his {

namespace meal_card_detail {

using EntriesReply = ResponseHelper<ListResponse<FoodCalendarItem>>;

// The cards waiting on one search in flight.
struct SharedSearch {
    std::vector<std::function<void(const EntriesReply&)>> waiters;
};

// Keyed by the text getFoodCalendar builds. An entry lives from the start of a search until its
// reply arrives.
std::map<std::string, std::shared_ptr<SharedSearch>>& inFlight() {
    static std::map<std::string, std::shared_ptr<SharedSearch>> searches;
    return searches;
}

// The arguments are taken by value because the coroutine goes on after searchEntries has returned.
QCoro::Task<void> runSharedSearch(std::string key, BaseFilter filter, std::shared_ptr<SharedSearch> search) {
    const EntriesReply reply = co_await guardedReply(DietRepoImpl::searchFoodCalendar(filter));
    auto& searches = inFlight();
    // The entry goes before the waiters run: a waiter that searches again then starts a new
    // request instead of growing the list being walked. The pointer comparison makes sure only
    // this search's own entry is removed.
    if (auto it = searches.find(key); it != searches.end() && it->second == search) searches.erase(it);
    for (const auto& waiter : search->waiters) waiter(reply);
}

// Asks for the entries of a filter; a search for the same filter already in flight is joined.
void searchEntries(const std::string& key, const BaseFilter& filter, std::function<void(const EntriesReply&)> done) {
    auto& searches = inFlight();
    if (auto it = searches.find(key); it != searches.end()) {
        it->second->waiters.push_back(std::move(done));
        return;
    }
    auto search = std::make_shared<SharedSearch>();
    search->waiters.push_back(std::move(done));
    // Registered before the request starts. A reply that came at once would otherwise find nothing
    // to erase, and the entry added afterwards would collect waiters nobody answers.
    searches.emplace(key, search);
    (void)runSharedSearch(key, filter, search);
}

} // namespace meal_card_detail

MealEntryForm::MealEntryForm(bool withMealType, QObject* parent) : QObject(parent), withMealType_(withMealType) {}

// Each callback holds a guarded pointer rather than the form itself, so a report arriving after
// the form is destroyed does nothing.
MealPlanReports MealEntryForm::reports() {
    const QPointer<MealEntryForm> self(this);
    const auto to = [self](void (MealEntryForm::*set)(const QString&)) {
        return [self, set](const QString& text) {
            if (self) ((*self).*set)(text);
        };
    };
    MealPlanReports r;
    r.category = to(&MealEntryForm::setCategoryId);
    r.startDate = to(&MealEntryForm::setStartDate);
    r.endDate = to(&MealEntryForm::setEndDate);
    // The rows' items are taken whole at saving.
    r.foodItem = [self](const QString& id) {
        // Only the first reported item is taken, and only while the list is empty: "7" followed by
        // "9" leaves just "7" until setItemIds replaces the list.
        if (self && self->itemIds_.empty() && !id.isEmpty()) self->setItemIds({id});
    };
    r.repetition = to(&MealEntryForm::setFrequency);
    if (withMealType_) r.mealType = to(&MealEntryForm::setMealLabel);
    return r;
}

// stored_ names items already saved under the present choices, so any change of category, date,
// frequency or meal makes it void. setItemIds leaves it alone: after a partial failure, items can
// be added or removed without resending the stored ones.
void MealEntryForm::choiceChanged() {
    stored_.clear();
    emit changed();
}

void MealEntryForm::setCategoryId(const QString& id) {
    categoryId_ = id.isEmpty() ? std::nullopt : std::optional(id.toStdString());
    choiceChanged();
}

void MealEntryForm::setStartDate(const QString& date) {
    // Ten characters keep just the day: "2024-05-01T08:30" becomes "2024-05-01", the form that
    // complete() compares as text.
    startDate_ = date.isEmpty() ? std::nullopt : std::optional(date.left(10).toStdString());
    choiceChanged();
}

void MealEntryForm::setEndDate(const QString& date) {
    endDate_ = date.isEmpty() ? std::nullopt : std::optional(date.left(10).toStdString());
    choiceChanged();
}

void MealEntryForm::setFrequency(const QString& value) {
    frequency_ = value.isEmpty() ? std::nullopt : std::optional(value.toStdString());
    choiceChanged();
}

void MealEntryForm::setMealLabel(const QString& label) {
    mealLabel_ = label.isEmpty() ? std::nullopt : std::optional(label);
    choiceChanged();
}

void MealEntryForm::setItemIds(std::vector<QString> ids) {
    itemIds_.clear();
    for (const QString& id : ids)
        if (!id.isEmpty()) itemIds_.push_back(id.toStdString());
    emit changed();
}

void MealEntryForm::clear() {
    categoryId_.reset();
    startDate_.reset();
    endDate_.reset();
    frequency_.reset();
    mealLabel_.reset();
    itemIds_.clear();
    choiceChanged();
}

std::string MealEntryForm::chosenMealKey() const { return mealKeyOfLabel(mealLabel_.value_or(QString())); }

bool MealEntryForm::complete() const {
    if (withMealType_ && !mealLabel_) return false;
    if (!categoryId_ || itemIds_.empty() || !startDate_) return false;
    // "yyyy-MM-dd" texts order as their days.
    return !endDate_ || *endDate_ >= *startDate_;
}

std::vector<CreateFoodBody> MealEntryForm::bodies(const std::string& mealKey) const {
    std::vector<CreateFoodBody> out;
    for (const std::string& item : itemIds_) {
        CreateFoodBody body;
        body.categoryId = categoryId_;
        body.startDate = startDate_;
        body.endDate = endDate_;
        body.itemId = item;
        body.frequency = frequency_;
        body.mealType = mealKey;
        out.push_back(std::move(body));
    }
    return out;
}

// Sends the items strictly in turn, each awaited before the next, so a failure leaves stored_
// holding exactly what got through and a second call resumes from there.
QCoro::Task<bool> MealEntryForm::save(std::string mealKey) {
    // A call during a running save is turned away without a notice.
    if (saving_) co_return false;
    if (!complete()) {
        // Neither notice is awaited: the dialog is free again as soon as the answer is known.
        (void)Ports::popup().warning(QStringLiteral("Please_fill_all_the_required_fields."));
        co_return false;
    }
    const QPointer<MealEntryForm> self(this);
    saving_ = true;
    emit changed();
    // The bodies are built before the first wait, so choices changed meanwhile do not alter this
    // batch.
    const std::vector<CreateFoodBody> entries = bodies(mealKey);
    std::optional<QString> failure;
    std::size_t next = 0;
    while (next < entries.size()) {
        const CreateFoodBody& body = entries[next++];
        // This also drops duplicates: items 4, 4, 9 send 4 and 9 once each.
        if (stored_.count(*body.itemId)) continue;
        const ResponseHelper<FoodCalendarItem> reply = co_await guardedReply(DietRepoImpl::updateFoodItems(body));
        // The form may have been destroyed during the wait; from here only locals could still be
        // used.
        if (!self) co_return false;
        // A reply flagged successful but carrying no result counts as a failure too.
        if (!reply.isSuccess || !reply.result) {
            failure = replyMessageOr(reply, QStringLiteral("Failed"));
            break;
        }
        stored_.insert(*body.itemId);
    }
    saving_ = false;
    emit changed();
    if (failure) {
        (void)Ports::popup().error(*failure);
        co_return false;
    }
    // The batch is finished, so saving the same choices again sends every item anew.
    stored_.clear();
    (void)Ports::popup().success(QStringLiteral("Succeed"));
    co_return true;
}

MealCardModel::MealCardModel(QString title, std::string categoryId, std::string date, std::function<void()> onSaved,
                             QObject* parent)
    : QObject(parent), title_(std::move(title)), categoryId_(std::move(categoryId)), date_(std::move(date)),
      onSaved_(std::move(onSaved)) {
    // This emits changed before anyone can be connected, so an owner has to read loading() once
    // after construction.
    getFoodCalendar();
}

std::string MealCardModel::mealKey() const { return mealKeyOfLabel(title_); }

BaseFilter MealCardModel::searchFilter() const {
    BaseFilter filter;
    if (!categoryId_.empty()) filter.setFilterAnd("categoryId", "EQ", Json(categoryId_));
    filter.setFilterAnd("date", "EQ", Json(date_));
    filter.setFilterAnd("mealType", "EQ", Json(mealKey()));
    filter.setRange(100, 0);
    return filter;
}

void MealCardModel::setDate(std::string date) {
    if (date == date_) return;
    date_ = std::move(date);
    // Emptied here because a failed or empty search keeps the entries, which would leave the old
    // day's meals under the new date.
    entries_.clear();
    getFoodCalendar();
}

void MealCardModel::getFoodCalendar() {
    const LoadSlot::Ticket ticket = search_.begin();
    loading_ = true;
    emit changed();
    const QPointer<MealCardModel> self(this);
    // The key must contain everything that varies in searchFilter, or cards with different filters
    // would share one reply. The line breaks keep neighbouring parts from running together.
    const std::string key = categoryId_ + '\n' + date_ + '\n' + mealKey();
    meal_card_detail::searchEntries(key, searchFilter(), [self, ticket](const meal_card_detail::EntriesReply& reply) {
        // The ticket is tested first, and a reply it no longer covers changes neither the entries
        // nor the loading flag.
        if (!ticket || !self) return;
        if (reply.isSuccess && reply.result && !reply.result->data.empty()) self->entries_ = reply.result->data;
        self->loading_ = false;
        emit self->changed();
    });
}

QCoro::Task<bool> MealCardModel::addFoodCalendar() {
    const QPointer<MealCardModel> self(this);
    // Worked out before save() runs, since save() itself changes saving(). The loading flag is
    // thus touched only by a call that really sends; a refused second call cannot switch it off
    // under the first.
    const bool sending = form_.complete() && !form_.saving();
    if (sending) {
        loading_ = true;
        emit changed();
    }
    const bool saved = co_await form_.save(mealKey());
    // With the card gone the result is still returned, but onSaved_ went with it and is not run.
    if (!self) co_return saved;
    if (sending) {
        loading_ = false;
        emit changed();
    }
    if (saved && onSaved_) onSaved_();
    co_return saved;
}

} // namespace his

#include "moc_meal_card_model.cpp"
