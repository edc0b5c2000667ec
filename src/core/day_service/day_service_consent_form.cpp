/*
 * Maps a consent-form template to its JSON fields and keeps an array of such templates in the
 * preferences. Reads and writes both start at storedArray, which parses the stored text anew, so
 * no array is held between calls. append, replace and remove all go through edit, which tells them
 * apart by which of its arguments is set. An element is found again by position and stored JSON
 * together.
 */
#include "core/day_service/day_service_consent_form.h"

#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/schema.h"
#include "core/store/shared_pref.h"

namespace his {

void DayServiceConsentFormModel::describe(Schema<DayServiceConsentFormModel>& s) {
    using M = DayServiceConsentFormModel;
    s.field("templateName", &M::templateName);
    s.field("type", &M::type);
    s.field("risks", &M::risks);
    s.field("recommendations", &M::recommendations);
    s.field("additionalWorks", &M::additionalWorks);
    s.field("otherTreatments", &M::otherTreatments);
    s.field("possibleComplications", &M::possibleComplications);
    s.field("anesthesia", &M::anesthesia);
    s.field("doctor", &M::doctor);
}
HIS_RECORD_DEFAULTS(DayServiceConsentFormModel)

std::optional<Json> DayServiceConsentTemplateStore::storedArray() const {
    const auto text = pref_.getString(pref::kDayServiceConsentFormTemplate);
    // Nothing stored yet counts as an empty list, so a first append can go through; only text that
    // is present but no array is unreadable.
    if (!text) return Json::array();
    Json value = parseJsonOrDiscarded(*text);
    if (value.is_array()) return value;
    // Comparing first spares a write on each further read of the same text. A different unreadable
    // text replaces the earlier backup.
    if (pref_.getString(kDayServiceConsentFormTemplateBackup) != text)
        pref_.set(kDayServiceConsentFormTemplateBackup, *text);
    return std::nullopt;
}

ConsentTemplateReading DayServiceConsentTemplateStore::read() const {
    ConsentTemplateReading reading;
    const auto array = storedArray();
    if (!array) {
        diag::print("Consent-form templates unreadable; the stored text is kept under the backup key");
        reading.unreadable = true;
        return reading;
    }
    for (std::size_t i = 0; i < array->size(); ++i) {
        const Json& element = (*array)[i];
        try {
            // Thrown into the catch below, so that an element of the wrong kind is logged and
            // counted like a record that fails to read.
            if (!element.is_object()) throw RecordReadError("DayServiceConsentFormModel", "", "object", element.type_name());
            // i is the place in the stored array, not in templates: if element 0 is skipped, the
            // first template read has position 1, the number edit needs.
            reading.templates.push_back({DayServiceConsentFormModel::fromJson(element), i, element});
        } catch (const std::exception& e) {
            diag::print("Consent-form template " + std::to_string(i) + " left out: " + e.what());
            ++reading.skipped;
        }
    }
    return reading;
}

// With both arguments it replaces, with was alone it removes, with templ alone it appends. A
// refused or stale edit returns before the array is written back.
DayServiceConsentTemplateStore::Write DayServiceConsentTemplateStore::edit(
    const StoredConsentTemplate* was, const std::optional<DayServiceConsentFormModel>& templ) {
    auto array = storedArray();
    if (!array) return Write::refused;
    if (was) {
        // The range test comes first because the array may have become shorter. If the template at
        // 2 was read and element 0 has been removed since, position 2 holds the next element or
        // none; unless that element is equal, the outcome is stale and nothing is overwritten.
        if (was->position >= array->size() || (*array)[was->position] != was->stored) return Write::stale;
        if (templ) (*array)[was->position] = templ->toJson();
        else array->erase(array->begin() + std::ptrdiff_t(was->position));
    } else if (templ) {
        array->push_back(templ->toJson());
    }
    return pref_.setDayServiceConsentFormTemplate(*array) ? Write::written : Write::failed;
}

DayServiceConsentTemplateStore::Write DayServiceConsentTemplateStore::append(const DayServiceConsentFormModel& templ) {
    return edit(nullptr, templ);
}

DayServiceConsentTemplateStore::Write DayServiceConsentTemplateStore::replace(const StoredConsentTemplate& was,
                                                                              const DayServiceConsentFormModel& templ) {
    return edit(&was, templ);
}

DayServiceConsentTemplateStore::Write DayServiceConsentTemplateStore::remove(const StoredConsentTemplate& was) {
    return edit(&was, std::nullopt);
}

const char* DayServiceConsentTemplateStore::messageOf(Write outcome) {
    switch (outcome) {
    case Write::written: return "";
    case Write::failed: return "Consent_templates_not_saved";
    case Write::refused: return "Consent_templates_unreadable";
    case Write::stale: return "Consent_template_changed";
    }
    return "";
}

} // namespace his
