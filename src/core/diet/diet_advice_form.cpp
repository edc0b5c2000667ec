/*
 * Collects the values of a nutrition plan and posts them as one request. The update methods write
 * the fields and emit changed(); createNutritionPlan checks them through complete(), copies them
 * with body() and waits for the reply, with saving_ keeping a second save out in the meantime. A
 * stored plan empties the form through clear(), while a refused one leaves the fields as they are.
 */
#include "core/diet/diet_advice_form.h"


#include "core/app/ui_ports.h"
#include "core/diet/diet_records.h"
#include "core/diet/diet_repo.h"
#include "core/net/guarded_reply.h"

namespace his {

DietAdviceForm::DietAdviceForm(QObject* parent) : QObject(parent) {}

void DietAdviceForm::setText(std::string& field, const QString& value) {
    field = value.toStdString();
    emit changed();
}

void DietAdviceForm::updatePatientData(const QString& patientId) { setText(patientId_, patientId); }
void DietAdviceForm::updateVisitId(const QString& visitId) { setText(visitId_, visitId); }
void DietAdviceForm::updateInstId(const QString& instructions) { setText(instructions_, instructions); }
void DietAdviceForm::updateFeedingType(const QString& feedingType) { setText(feedingType_, feedingType); }
void DietAdviceForm::updateMealCategory(const QString& categoryId) { setText(categoryId_, categoryId); }
void DietAdviceForm::updateMealFrequency(const QString& frequency) { setText(frequency_, frequency); }
void DietAdviceForm::updateRestrictions(const QString& restrictions) { setText(restrictions_, restrictions); }
void DietAdviceForm::updateStartDate(const QString& date) { setText(startDate_, date); }
void DietAdviceForm::updateEndDate(const QString& date) { setText(endDate_, date); }

void DietAdviceForm::updateAssistance(bool needed) {
    assistanceNeed_ = needed;
    emit changed();
}

void DietAdviceForm::updateRoomId(std::optional<Tube> room) {
    room_ = std::move(room);
    emit changed();
}

void DietAdviceForm::updateWardId(std::optional<Tube> ward) {
    ward_ = std::move(ward);
    emit changed();
}

void DietAdviceForm::updateBedId(std::optional<Tube> bed) {
    bed_ = std::move(bed);
    emit changed();
}

CreateBodyNutritionPlan DietAdviceForm::body() const {
    CreateBodyNutritionPlan body;
    body.categoryId = categoryId_;
    body.patientId = patientId_;
    body.visitId = visitId_;
    body.room = room_;
    body.ward = ward_;
    body.bed = bed_;
    body.frequency = frequency_;
    body.startDate = startDate_;
    body.endDate = endDate_;
    body.feedingType = feedingType_;
    body.assistanceNeed = assistanceNeed_;
    body.instructions = instructions_;
    body.restrictions = restrictions_;
    body.status = "OPEN";
    return body;
}

// "2026-03-09" sorts before "2026-03-10" because month and day are zero-padded; an end equal to
// the start passes. The texts themselves are not checked to be dates.
bool DietAdviceForm::complete() const {
    if (patientId_.empty() || visitId_.empty() || categoryId_.empty() || startDate_.empty()) return false;
    // "yyyy-MM-dd" texts order as their days.
    return endDate_.empty() || endDate_ >= startDate_;
}

QCoro::Task<bool> DietAdviceForm::createNutritionPlan() {
    if (saving_) co_return false;
    // Checked before saving_ is set, so this way out has nothing to undo.
    if (!complete()) {
        // Not awaited: the form is free again as soon as the answer is known.
        (void)Ports::popup().warning(QStringLiteral("Please_fill_all_the_required_fields."));
        co_return false;
    }
    const LoadSlot::Ticket ticket = save_.begin();
    saving_ = true;
    emit changed();
    // A copy in the coroutine's frame: it lasts through the wait, and edits made meanwhile do not
    // reach the request.
    const CreateBodyNutritionPlan plan = body();
    const ResponseHelper<NutritionPlan> reply = co_await guardedReply(DietRepoImpl::createNutritionPlan(plan));
    // No member is touched after the wait until the ticket has been tested; one that no longer
    // holds ends the save without a popup or notice.
    if (!ticket) co_return false;
    saving_ = false;
    // A success without a plan in it counts as refused, so the values are kept.
    if (!reply.isSuccess || !reply.result) {
        emit changed();
        // The server's own words; a reply without them shows "Failed".
        const std::string message = reply.bodyMessage().value_or("");
        (void)Ports::popup().error(message.empty() ? QStringLiteral("Failed") : QString::fromStdString(message));
        co_return false;
    }
    // clear() emits changed(), which also announces that saving_ is false again; the refused path
    // has to emit it itself.
    clear();
    (void)Ports::popup().success(QStringLiteral("Nutrition_plan_added"));
    co_return true;
}

// Leaves saving_ alone. Both signals come after the last field is reset, so their listeners read
// an empty form.
void DietAdviceForm::clear() {
    patientId_.clear();
    visitId_.clear();
    instructions_.clear();
    feedingType_.clear();
    categoryId_.clear();
    frequency_.clear();
    restrictions_.clear();
    startDate_.clear();
    endDate_.clear();
    assistanceNeed_ = false;
    room_.reset();
    ward_.reset();
    bed_.reset();
    emit cleared();
    emit changed();
}

} // namespace his

#include "moc_diet_advice_form.cpp"
