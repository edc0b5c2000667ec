/*
 * Holds the values of the blood bag form of a donation and builds the request body from them. The
 * opening values come from the donation and its nested bag. searchBloodBag keeps the bags it last
 * found, and when onChangeDonationValues reports a chosen id, the matching bag fills in the
 * volume, type and barcode. validate() is a separate check: body() doesn't call it and also turns
 * incomplete values into a request.
 */
#include "core/blood_bank/blood_bag_details_provider.h"

#include <utility>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/blood_bank_repo.h"

namespace his {
namespace blood_bag_details_detail {


} // namespace blood_bag_details_detail
using namespace blood_bag_details_detail;

// The ids given to state_ are the fields that must be filled before validate() goes on to the
// date: bag, segment, arm and expiry.
BloodBagDetailsProvider::BloodBagDetailsProvider(BloodDonorExamination examination, std::optional<BloodDonation> donation,
                                                 DialogType mode, QObject* parent)
    : QObject(parent), examination_(std::move(examination)), donation_(std::move(donation)), mode_(mode),
      state_({bag, segment, arm, expiry}) {
    initValues();
}

// The codes and armLabels() run in parallel, so a change in one needs the same change in the
// other: position 0 is "right" and "Right". The code is what the state holds and body() sends.
const std::vector<std::string>& BloodBagDetailsProvider::armCodes() {
    static const std::vector<std::string> codes{"right", "left"};
    return codes;
}

const std::vector<const char*>& BloodBagDetailsProvider::armLabels() {
    static const std::vector<const char*> labels{"Right", "Left"};
    return labels;
}

void BloodBagDetailsProvider::initValues() {
    const BloodDonation* d = donation_ ? &*donation_ : nullptr;
    const BloodBag* b = d && d->bloodBags ? &*d->bloodBags : nullptr;
    FormFieldValues v;
    v[bagType] = b ? BloodBankFormState::textOf(b->type) : QString();
    v[segment] = d ? BloodBankFormState::numberText(d->segmentNo) : QString();
    // A donation without a recorded arm, or no donation at all, starts with the first code,
    // "right".
    v[arm] = d && d->phlebotomy ? BloodBankFormState::textOf(d->phlebotomy) : QString::fromStdString(armCodes().front());
    v[volume] = b ? BloodBankFormState::textOf(b->volume) : QString();
    v[storage] = d ? BloodBankFormState::textOf(d->storage) : QString();
    v[expiry] = d ? BloodBankFormState::textOf(d->expiryDate) : QString();
    v[details] = d ? BloodBankFormState::textOf(d->details) : QString();
    v[bag] = d ? BloodBankFormState::numberText(d->bagId) : QString();
    // The donation's own bag id and barcode win, and the nested bag only fills the gaps: with no
    // bagId and a nested bag whose id is "12", the field gets "12".
    if (v[bag].isEmpty() && b) v[bag] = BloodBankFormState::textOf(b->id);
    v[barcode] = d ? BloodBankFormState::textOf(d->barCode) : QString();
    if (v[barcode].isEmpty() && b) v[barcode] = BloodBankFormState::textOf(b->code);
    bagCode_ = b ? BloodBankFormState::textOf(b->code) : v[barcode];
    state_.reset(std::move(v));
}

QCoro::Task<std::vector<AutocompleteItem>> BloodBagDetailsProvider::searchBloodBag(QString text) {
    const LoadSlot::Ticket ticket = search_.begin();
    BaseFilter filter;
    filter.setRange(kBagSuggestions, 0);
    filter.setFilterAnd("code", "LI", Json(text.trimmed().toStdString()));
    const auto reply = co_await guardedBloodBankCall(DivavEduvRepoImpl::instance().searchBloodBag(filter));
    // An overtaken or failed search returns an empty list and leaves suggestions_ alone, so the
    // stored bags belong to the last search that was accepted.
    if (!ticket || !reply.isSuccess || !reply.result) co_return {};
    suggestions_ = reply.result->data;
    std::vector<AutocompleteItem> items;
    for (const BloodBag& b : suggestions_) items.push_back({BloodBankFormState::textOf(b.code), BloodBankFormState::textOf(b.id)});
    co_return items;
}

// Overwrites all the fields that follow from the bag. Called with an empty BloodBag, it takes over
// that bag's values, which is how a removed bag is handled.
void BloodBagDetailsProvider::takeBag(const BloodBag& b) {
    state_.set(volume, BloodBankFormState::textOf(b.volume));
    state_.set(bagType, BloodBankFormState::textOf(b.type));
    state_.set(barcode, BloodBankFormState::textOf(b.code));
    bagCode_ = BloodBankFormState::textOf(b.code);
}

void BloodBagDetailsProvider::onChangeDonationValues(const FormFieldValues& values) {
    for (const auto& [id, text] : values) {
        if (id == arm) {
            if (const auto code = BloodBankFormState::codeAt(armCodes(), text)) state_.set(arm, QString::fromStdString(*code));
            continue;
        }
        if (id == bag) {
            // Without this check a repeated report would put the bag's own volume and type back
            // over values edited since.
            if (text == state_.value(bag)) continue;  // the same bag reported again
            state_.set(bag, text);
            if (text.isEmpty()) {
                takeBag(BloodBag{});
                continue;
            }
            // The report carries only the bag's id, so its other details are looked up among the
            // last suggestions.
            for (const BloodBag& b : suggestions_)
                if (b.id && QString::fromStdString(*b.id) == text) takeBag(b);
            continue;
        }
        state_.set(id, text);
    }
    emit changed();
}

// Missing fields are reported before the date is judged, and a date that cannot be parsed counts
// as missing.
BloodBagDetailsProvider::Problem BloodBagDetailsProvider::validate() const {
    if (!state_.isComplete()) return Problem::incomplete;
    const std::optional<DateTime> expires = parseFormDateTime(state_.value(expiry));
    if (!expires) return Problem::incomplete;
    // The expiry must lie strictly later than now: at 10:00, an expiry of 10:00 is refused and
    // 10:01 passes.
    if (*expires <= Clock::now()) return Problem::expiryNotAfterNow;
    return Problem::none;
}

CreateBodyBloodDonation BloodBagDetailsProvider::body() const {
    CreateBodyBloodDonation body;
    const BloodDonation* d = donation_ ? &*donation_ : nullptr;
    if (d) {
        // The donation holds this id as a number and the body as text, hence the conversion.
        if (d->bloodDonorId) body.bloodDonorId = std::to_string(*d->bloodDonorId);
        body.donationStatus = d->donationStatus;
        if (d->bloodExaminationId) body.bloodExaminationId = std::to_string(*d->bloodExaminationId);
    }
    // The donation's ids take priority. The examination fills in what is still missing: first the
    // id of its nested donor, then its plain donor id.
    if (!body.bloodDonorId)
        body.bloodDonorId = examination_.donor && examination_.donor->id ? examination_.donor->id : examination_.bloodDonorId;
    if (!body.bloodExaminationId) body.bloodExaminationId = examination_.id;
    body.bagType = state_.value(bagType).toStdString();
    body.segmentNo = CreateBodyBloodDonation::formNumber(state_.textOrNone(segment));
    body.phlebotomy = state_.value(arm).toStdString();
    body.bagVolume = state_.value(volume).toStdString();
    body.storage = state_.value(storage).toStdString();
    const std::optional<DateTime> expires = parseFormDateTime(state_.value(expiry));
    // A date that parses is written again in the form's standard format; other text goes out as
    // typed.
    body.expiryDate = expires ? formDateTimeText(*expires).toStdString() : state_.value(expiry).toStdString();
    body.details = state_.value(details).toStdString();
    body.barCode = state_.value(barcode).toStdString();
    body.bagId = CreateBodyBloodDonation::formNumber(state_.textOrNone(bag));
    return body;
}

// Goes back to the values the form opened with, which for an existing donation are the stored ones
// and not blanks.
void BloodBagDetailsProvider::clear() {
    ++generation_;
    initValues();
    emit changed();
}

} // namespace his

#include "moc_blood_bag_details_provider.cpp"
