#pragma once

// A day-service consent-form template and the workstation's store of them: one JSON array of
// templates under pref::kDayServiceConsentFormTemplate, in the order they were added.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/record.h"
#include "core/directory/practitioner.h"

namespace his {

class SharedPref;

struct DayServiceConsentFormModel : BaseBody {
    HIS_RECORD_ROOT(DayServiceConsentFormModel)
    std::optional<std::string> templateName;
    std::optional<std::string> type;  // "work" or "treatment"
    std::optional<std::vector<std::string>> risks;
    std::optional<std::vector<std::string>> recommendations;
    std::optional<std::vector<std::string>> additionalWorks;
    std::optional<std::vector<std::string>> otherTreatments;
    std::optional<std::vector<std::string>> possibleComplications;
    std::optional<std::string> anesthesia;  // "general", "spinal", "sectional" or "relax"
    std::optional<Practitioner> doctor;
};

// Where the stored text is copied when it cannot be read as a list of templates.
inline constexpr std::string_view kDayServiceConsentFormTemplateBackup = "DAY_SERVICE_CONSENT_FORM_TEMPLATE_BACKUP";

// One template as read, with its place in the stored array.
struct StoredConsentTemplate {
    DayServiceConsentFormModel model;
    std::size_t position = 0;
    Json stored;  // the element as it was stored
};

struct ConsentTemplateReading {
    std::vector<StoredConsentTemplate> templates;
    // The stored text is no JSON array: it was copied under the backup key and nothing may be
    // written over it.
    bool unreadable = false;
    // Elements of the array that do not read as a template; they stay stored as they are.
    int skipped = 0;
};

// The typed store over the preferences. Every write starts from what is stored now and keeps
// the elements it cannot read in their places.
class DayServiceConsentTemplateStore {
public:
    // refused: the stored text is unreadable; stale: the edited template is no longer stored there.
    enum class Write { written, failed, refused, stale };

    explicit DayServiceConsentTemplateStore(SharedPref& pref) : pref_(pref) {}

    ConsentTemplateReading read() const;
    Write append(const DayServiceConsentFormModel& templ);
    // Replaces the element read as `was`; stale when that element is no longer stored there.
    Write replace(const StoredConsentTemplate& was, const DayServiceConsentFormModel& templ);
    Write remove(const StoredConsentTemplate& was);

    // The translation key that tells a write's outcome; empty for written.
    static const char* messageOf(Write outcome);

private:
    // The stored array; none (after keeping the backup) when it does not read as one.
    std::optional<Json> storedArray() const;
    Write edit(const StoredConsentTemplate* was, const std::optional<DayServiceConsentFormModel>& templ);

    SharedPref& pref_;
};

} // namespace his
