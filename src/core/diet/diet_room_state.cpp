/*
 * Each setter here stores its value and then emits changed(), from which a view redraws. A count
 * search runs as a coroutine: it takes a ticket, awaits the call that fits its Kind, and touches
 * the rows only if the ticket still holds. The calculator works in two steps that share bmr_:
 * calculateBMR() must have produced a rate before calculateTEE() gives anything, and
 * clearResults() puts both back to the start. The restriction form only holds values by meal
 * index.
 */
#include "core/diet/diet_room_state.h"

#include <utility>

#include <QDebug>

#include "core/base/list_response.h"
#include "core/diet/diet_repo.h"
#include "core/diet/energy.h"
#include "core/net/guarded_reply.h"
#include "core/store/translator.h"

namespace his {

namespace diet_room_detail {

using CountsReply = ResponseHelper<ListResponse<DietMealsTableModel>>;

// The body is taken by value so that it lives in the coroutine's own frame while the call, which
// gets it by reference, is awaited.
QCoro::Task<CountsReply> countsOf(DietRoomCountsState::Kind kind, Json body) {
    if (kind == DietRoomCountsState::Kind::category)
        co_return co_await guardedReply(DietRepoImpl::searchNutritionPlanCategory(body));
    co_return co_await guardedReply(DietRepoImpl::searchNutritionPlanCategoryWard(body));
}

void logEmpty(const char* what) { qDebug().noquote() << what; }

} // namespace diet_room_detail

// ---- Count boxes

DietRoomCountsState::DietRoomCountsState(Kind kind, QObject* parent) : QObject(parent), kind_(kind) {}

Json DietRoomCountsState::countBody(const std::string& date) {
    Json body = Json::object();
    body["date"] = date;
    return body;
}

// The ticket is taken before the wait and tested right after it, ahead of any member access, so an
// overtaken reply leaves without a signal. date_ changes at once, while the rows still show the
// earlier day. A failed or empty reply keeps the rows but still emits changed().
QCoro::Task<void> DietRoomCountsState::getNutritionCategory(std::string date) {
    const LoadSlot::Ticket ticket = load_.begin();
    date_ = date;
    const diet_room_detail::CountsReply reply = co_await diet_room_detail::countsOf(kind_, countBody(date));
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result && !reply.result->data.empty()) rows_ = reply.result->data;
    emit changed();
}

// ---- Energy calculator

EquationState::EquationState(QObject* parent) : QObject(parent) {}

std::vector<DropdownItem> EquationState::genderOptions() {
    return {DropdownItem(translate("Male"), QStringLiteral("1")), DropdownItem(translate("Female"), QStringLiteral("2")),
            DropdownItem(translate("Other"), QStringLiteral("3"))};
}

std::vector<DropdownItem> EquationState::statusOptions() {
    return {DropdownItem(translate("Outpatient"), QStringLiteral("1")),
            DropdownItem(translate("Inpatient"), QStringLiteral("2"))};
}

// The value is the position counted from 1, not the factor: "1.5" stands at i = 3 and gets "4",
// and "2.0" gets "6".
std::vector<DropdownItem> EquationState::stressOptions() {
    std::vector<DropdownItem> items;
    const char* labels[] = {"1.2", "1.3", "1.4", "1.5", "1.8", "2.0"};
    for (int i = 0; i < 6; ++i) items.emplace_back(QString::fromLatin1(labels[i]), QString::number(i + 1));
    return items;
}

// An unset status equals neither code, so it ends at the last return.
const char* EquationState::explanationKey() const {
    if (status_ == QStringLiteral("1")) return "Physical_activity_details";
    if (status_ == QStringLiteral("2")) return "Cofficent_details";
    return "Please_choose_status_first";
}

// A bmr_ of 0 is the mark for "no BMR yet" that calculateTEE() tests, so it has to be reset
// together with the texts.
void EquationState::clearResults() {
    bmr_ = 0;
    bmrText_.clear();
    teeText_.clear();
    bmrNote_.reset();
}

// Setting the same text again returns early, which keeps the results and the error when a field
// merely repeats its content.
void EquationState::setText(Measure m, const QString& text) {
    if (measures_[index(m)] == text) return;
    measures_[index(m)] = text;
    errors_[index(m)].reset();
    clearResults();
    emit changed();
}

void EquationState::setGender(const std::optional<QString>& value) {
    gender_ = value;
    clearResults();
    emit changed();
}

void EquationState::setStress(const std::optional<QString>& value) {
    stress_ = value;
    clearResults();
    emit changed();
}

// The status only selects the explanation and enters no formula, so the results stay.
void EquationState::setStatus(const std::optional<QString>& value) {
    status_ = value;
    emit changed();
}

void EquationState::toggleDetails() {
    showDetails_ = !showDetails_;
    emit changed();
}

// The values come out in the order of Measure: weight, height, age. One unreadable text voids all
// three.
std::optional<std::array<std::int64_t, 3>> EquationState::measurements() const {
    std::array<std::int64_t, 3> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::optional<std::int64_t> value = energy::readWhole(measures_[i].toStdString());
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    return values;
}

void EquationState::calculateBMR() {
    const bool anyEmpty = measures_[0].isEmpty() || measures_[1].isEmpty() || measures_[2].isEmpty();
    if (anyEmpty) {
        const char* lines[] = {"weight empty", "height empty", "age empty"};
        // The lines follow the order of Measure, so i = 1 logs "height empty" and marks the
        // height. Every empty field is marked in one pass.
        for (std::size_t i = 0; i < measures_.size(); ++i) {
            if (!measures_[i].isEmpty()) continue;
            diet_room_detail::logEmpty(lines[i]);
            errors_[i] = translate("Empty");
        }
        emit changed();
        return;
    }
    // Without a gender nothing is calculated, and neither a note nor a signal tells of it.
    if (!gender_) return;
    const std::optional<std::array<std::int64_t, 3>> values = measurements();
    if (!values) return;  // too long to read: the results stay
    const std::optional<double> rate = energy::bmr(gender_->toStdString(), (*values)[0], (*values)[1], (*values)[2]);
    if (!rate) {
        // "Other" has no formula: no BMR to build a TEE on.
        clearResults();
        bmrNote_ = translate("No_formula_for_this_gender");
        emit changed();
        return;
    }
    bmr_ = *rate;
    bmrText_ = QString::fromStdString(energy::oneDecimal(bmr_));
    bmrNote_.reset();
    emit changed();
}

void EquationState::calculateTEE() {
    for (const QString& text : measures_)
        if (text.isEmpty()) return;
    // A TEE needs an earlier calculateBMR() with the present inputs, because any edit of them has
    // set bmr_ back to 0.
    if (!gender_ || bmr_ == 0) return;
    if (!measurements()) return;
    // The factor is applied to bmr_ itself and not to the rounded bmrText_, so only the final
    // figure is rounded. An unchosen stress goes in as an empty code.
    teeText_ = QString::fromStdString(energy::oneDecimal(energy::tee(stress_.value_or(QString()).toStdString(), bmr_)));
    emit changed();
}

// ---- Restriction period

const std::array<const char*, RestrictionState::kMeals>& RestrictionState::mealKeys() {
    // The position in this list is the meal index of the setters and getters: 0 is "Morning", 6 is
    // "Evening_snack".
    static const std::array<const char*, kMeals> keys{"Morning",       "Lunch",           "Dinner",       "Snack",
                                                      "Morning_snack", "Afternoon_snack", "Evening_snack"};
    return keys;
}

RestrictionState::RestrictionState(QObject* parent) : QObject(parent) {}

// Passing no time clears the entry. at() throws std::out_of_range for an index of kMeals (7) or
// more, before changed() is emitted.
void RestrictionState::setStart(std::size_t meal, std::optional<DateTime> time) {
    start_.at(meal) = std::move(time);
    emit changed();
}

void RestrictionState::setEnd(std::size_t meal, std::optional<DateTime> time) {
    end_.at(meal) = std::move(time);
    emit changed();
}

void RestrictionState::setOff(std::size_t meal, bool off) {
    off_.at(meal) = off;
    emit changed();
}

void RestrictionState::setProhibit(bool prohibit) {
    prohibit_ = prohibit;
    emit changed();
}

} // namespace his

#include "moc_diet_room_state.cpp"
