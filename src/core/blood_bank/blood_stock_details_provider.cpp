/*
 * Turns a stock unit into the text values of two forms and the edited values back into a unit. The
 * constructor fills both form states, the two change handlers overwrite single fields, validate
 * looks for the first problem and build assembles the result. build does not validate, so validate
 * has to come first. Dropdown positions can be turned into codes only once getEnums has filled the
 * code lists. Whether a unit is new is decided throughout by unit_ being empty, not by the mode.
 */
#include "core/blood_bank/blood_stock_details_provider.h"

#include <utility>

#include "core/base/clock.h"
#include "core/blood_bank/blood_bank_bodies.h"

namespace his {
namespace blood_stock_details_detail {

using P = BloodStockDetailsProvider;

// A stored date as the form holds it: the engine's full text, so that an untouched date goes back
// to the millisecond.
QString dateValue(const std::optional<DateTime>& at) {
    // A UTC time is moved to local time first, a local one is taken as it is, and an absent date
    // gives empty text.
    return at ? QString::fromStdString((at->isUtc() ? at->toLocal() : *at).toPlainString()) : QString();
}

// Pairs a field id with the text key that validate reports when the field cannot be read; the date
// fields use it too.
struct NumberField {
    int id;
    const char* key;
};
// Only fields of the stock form belong here. The shipping form numbers its fields on its own, so
// its temperature, id 1, would be taken for componentType; validate checks it separately.
constexpr NumberField kNumberFields[] = {{P::serialNo, "Serial_no"},
                                         {P::volume, "Volume"},
                                         {P::hoodCode, "Hood_code"},
                                         {P::storageTemperature, "Storage_temperature"}};
constexpr NumberField kDateFields[] = {{P::manufactured, "Manufactured_date"}, {P::expiry, "Expiry_date"}};


} // namespace blood_stock_details_detail
using namespace blood_stock_details_detail;

// A unit passed along with the create mode is dropped, and a later setType does not change unit_.
// The listed ids are the stock fields that must be filled; the shipping form requires none.
BloodStockDetailsProvider::BloodStockDetailsProvider(DialogType mode, std::optional<BloodStock> unit, QObject* parent)
    : QObject(parent), mode_(mode), unit_(mode == DialogType::create ? std::nullopt : std::move(unit)),
      stock_({barcode, takeBloodCode, serialNo, volume, hoodCode, expiry}), shipping_({}) {
    initValues();
}

void BloodStockDetailsProvider::initValues() {
    // Null for a new unit, for which both lambdas below give empty text.
    const BloodStock* u = unit_ ? &*unit_ : nullptr;
    const auto text = [u](std::optional<std::string> BloodStock::*member) {
        return u ? BloodBankFormState::textOf(u->*member) : QString();
    };
    const auto number = [u](std::optional<std::int64_t> BloodStock::*member) {
        return u ? BloodBankFormState::numberText(u->*member) : QString();
    };
    // Read once, so that both default dates come from the same moment: a dialog opened at 14:20
    // gets 14:20 as the production time and 00:00 of the same day as the shipment date.
    const DateTime now = Clock::now();
    FormFieldValues v;
    v[barcode] = text(&BloodStock::barCode);
    v[componentType] = text(&BloodStock::componentType);
    v[bloodGroup] = text(&BloodStock::bloodGroup);
    v[kellGroup] = text(&BloodStock::kellGroup);
    v[takeBloodCode] = text(&BloodStock::takeBloodCode);
    v[serialNo] = number(&BloodStock::sequence);
    v[volume] = number(&BloodStock::volume);
    v[hoodCode] = number(&BloodStock::hoodCode);
    v[producedBy] = text(&BloodStock::manufacturedPersonName);
    v[productionFacility] = text(&BloodStock::productionFacility);
    v[manufactured] = u ? dateValue(u->manufacturedDate) : formDateTimeText(now);
    v[expiry] = u ? dateValue(u->expiryDate) : QString();
    v[storageTemperature] = number(&BloodStock::storageTemperature);
    stock_.reset(std::move(v));
    FormFieldValues s;
    s[shippingTemperature] = number(&BloodStock::shipmentTemperature);
    // The shipment field shows a day: a new unit ships at the start of today, as shown.
    s[shipmentDate] = u ? dateValue(u->shipmentDate) : formDateTimeText(now.startOfDay());
    shipping_.reset(std::move(s));
}

// Null means that the id is not a dropdown, which is how onChangeForm tells positions from typed
// text.
const std::vector<std::string>* BloodStockDetailsProvider::codesOf(int id) const {
    switch (id) {
    case componentType: return &componentTypes_;
    case bloodGroup: return &bloodGroups_;
    case kellGroup: return &kellGroups_;
    default: return nullptr;
    }
}

const std::vector<std::string>& BloodStockDetailsProvider::codes(Field dropdown) const {
    // A static list, because the method returns a reference that must outlive the call.
    static const std::vector<std::string> none;
    const std::vector<std::string>* list = codesOf(dropdown);
    return list ? *list : none;
}

QString BloodStockDetailsProvider::selected(Field dropdown) const {
    return BloodBankFormState::selectedFor(codes(dropdown), stock_.textOrNone(dropdown));
}

QCoro::Task<void> BloodStockDetailsProvider::getEnums() {
    const LoadSlot::Ticket ticket = enums_.begin();
    const std::optional<Enums> enums = co_await loadBloodBankEnums();
    // When the ticket no longer holds or the load failed, the lists and the form stay as they were
    // and no signal is sent.
    if (!ticket || !enums) co_return;
    componentTypes_ = BloodBankFormState::codes(*enums, &Enums::bloodComponentType);
    bloodGroups_ = BloodBankFormState::codes(*enums, &Enums::bloodGroup);
    kellGroups_ = BloodBankFormState::codes(*enums, &Enums::bloodStockKellGroup);
    // A field without a code takes its list's first, as the dropdown then shows it.
    for (const int id : {int(componentType), int(bloodGroup), int(kellGroup)}) {
        // codesOf knows all three ids of this loop, so the pointer is not null; the lists must be
        // filled before this point.
        const std::vector<std::string>& list = *codesOf(id);
        // The code is stored in the form, not merely shown, because build reads the form values. A
        // code already held stays, even if the new list lacks it.
        if (stock_.value(id).isEmpty() && !list.empty()) stock_.set(id, QString::fromStdString(list.front()));
    }
    emit changed();
}

void BloodStockDetailsProvider::onChangeForm(const FormFieldValues& values) {
    for (const auto& [id, text] : values) {
        if (const std::vector<std::string>* list = codesOf(id)) {
            // A position that yields no code leaves the field's previous code in place.
            if (const auto code = BloodBankFormState::codeAt(*list, text)) stock_.set(id, QString::fromStdString(*code));
            // Skips the plain store below, which would put the position itself where a code
            // belongs.
            continue;
        }
        stock_.set(id, text);
    }
}

void BloodStockDetailsProvider::onChangeShippingForm(const FormFieldValues& values) {
    // This form has no dropdowns, so each value is stored as reported.
    for (const auto& [id, text] : values) shipping_.set(id, text);
}

BloodStockDetailsProvider::Problem BloodStockDetailsProvider::validate() const {
    // Completeness comes first: expiry is a required field, and the check at the end relies on it
    // being filled.
    if (!stock_.isComplete()) return {Problem::incomplete};
    for (const NumberField& f : kNumberFields)
        if (stock_.holdsUnreadableNumber(f.id)) return {Problem::unreadable, f.key};
    if (shipping_.holdsUnreadableNumber(shippingTemperature)) return {Problem::unreadable, "Shipping_temperature"};
    for (const NumberField& f : kDateFields)
        if (stock_.holdsUnreadableDate(f.id)) return {Problem::unreadable, f.key};
    if (shipping_.holdsUnreadableDate(shipmentDate)) return {Problem::unreadable, "Shipment_date"};
    // A new expiry must lie ahead; an edit that keeps the stored one may keep a past one.
    const std::optional<DateTime> expires = stock_.dateTime(expiry);
    // An edited unit that had no expiry date does not count as keeping one, so its new date must
    // pass the check below.
    const bool keptExpiry = unit_ && unit_->expiryDate && expires && *expires == *unit_->expiryDate;
    // expires holds a value here, since the field is filled and has passed the date check. A unit
    // that expired yesterday can still have its volume corrected, but moving its expiry to another
    // past time, or to this very moment, is refused.
    if (!keptExpiry && *expires <= Clock::now()) return {Problem::expiryNotAfterNow, "Expiry_date"};
    return {};
}

BloodStock BloodStockDetailsProvider::build() const {
    BloodStock s;
    if (unit_) {
        // Starting from the loaded unit also carries over members that have no field here, such as
        // barCodeType and unit.
        s = *unit_;
    } else {
        // An empty text rather than no value, which would be written as null.
        s.id = std::string();
        s.status = toWire(BloodStockStatus::InStock);
    }
    // From here each field is copied back unconditionally, so a cleared field replaces the loaded
    // value instead of leaving it in place.
    s.barCode = stock_.textOrNone(barcode);
    s.componentType = stock_.textOrNone(componentType);
    s.bloodGroup = stock_.textOrNone(bloodGroup);
    s.kellGroup = stock_.textOrNone(kellGroup);
    s.takeBloodCode = stock_.textOrNone(takeBloodCode);
    s.sequence = stock_.wholeNumber(serialNo);
    s.volume = stock_.wholeNumber(volume);
    s.hoodCode = stock_.wholeNumber(hoodCode);
    s.manufacturedPersonName = stock_.textOrNone(producedBy);
    s.productionFacility = stock_.textOrNone(productionFacility);
    s.manufacturedDate = stock_.dateTime(manufactured);
    s.expiryDate = stock_.dateTime(expiry);
    s.storageTemperature = stock_.wholeNumber(storageTemperature);
    // These two ids belong to the shipping form and must be read from shipping_; in stock_ the
    // same numbers are componentType and bloodGroup.
    s.shipmentTemperature = shipping_.wholeNumber(shippingTemperature);
    s.shipmentDate = shipping_.dateTime(shipmentDate);
    return s;
}

} // namespace his

#include "moc_blood_stock_details_provider.cpp"
