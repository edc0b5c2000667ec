#pragma once

// Blood donation camps. The server keeps no camps yet: the list lives in the camps screen's holder
// from its opening to its closing, and the requisition form's holder builds the camp it hands to
// that list.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "core/app/table/table_meta.h"
#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/blood_bank/blood_bank_form_state.h"
#include "core/store/app_enums.h"

namespace his {

struct BloodCamp {
    HIS_RECORD_ROOT(BloodCamp)
    std::optional<std::string> name;
    std::optional<DateTime> campProposedStartDate;
    std::optional<DateTime> campProposedEndDate;
    std::optional<DateTime> campStartDate;
    std::optional<DateTime> campEndDate;
    std::optional<std::string> type;    // the venue type's option key ("Hospital", ...)
    std::optional<std::string> venue;
    std::optional<std::int64_t> expectedDonors;
    std::optional<std::string> status;  // the approval status's option key ("APPROVED", ...)
    std::optional<std::string> remarks;
    std::optional<std::string> note;
    std::optional<std::string> inCharge;
};

// A listed camp with the key the list gave it, so that a row names its own camp.
struct CampRow {
    int key = 0;
    BloodCamp camp;
    Json toJson() const { return camp.toJson(); }
};

class CampsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "blood_camps";

    explicit CampsProvider(QObject* parent = nullptr);

    const std::vector<CampRow>& camps() const { return camps_; }
    // Appends the camp; answers its key.
    int addCamp(BloodCamp camp);
    // The camp under `key` becomes `camp`; false when no camp has that key.
    bool replaceCamp(int key, BloodCamp camp);
    // Removes the camp under `key`; false when no camp has that key.
    bool deleteCamp(int key);

    // The grid over the camps, ten a page; its rows are the list as it stands at each load.
    std::shared_ptr<AppTableMeta> gridMeta();

signals:
    void changed();

private:
    std::vector<CampRow> camps_;
    int nextKey_ = 1;
};

// The requisition form's state: the mode, the camp shown (none for a new one), the time the form
// opened and the values under their field ids. A field never touched keeps what it shows: the
// start fields the opening time, the end fields six hours later, the approval status its first
// option.
class BloodCampDetailsProvider : public QObject {
    Q_OBJECT
public:
    // No field takes id 0 or 3, which the form engine gives meanings of its own.
    enum Field {
        proposedStart = 1,
        start = 2,
        proposedEnd = 4,
        end = 5,
        name = 6,
        venue = 7,
        venueType = 8,
        expectedDonors = 9,
        inCharge = 10,
        approvalStatus = 11,
        remarks = 12,
        note = 13,
    };
    static constexpr std::int64_t kCampLengthSeconds = 6 * 60 * 60;

    // The option keys of the two choice fields, in the order the form offers them.
    static const std::vector<std::string>& venueTypes();
    static const std::vector<std::string>& approvalStatuses();

    using Problem = BloodBankFormProblem;
    // Hands the built camp on (to the screen's list).
    using SaveCamp = std::function<void(BloodCamp camp)>;

    BloodCampDetailsProvider(SaveCamp onSave, DialogType mode, std::optional<BloodCamp> camp = std::nullopt,
                             QObject* parent = nullptr);

    DialogType type() const { return mode_; }
    void setType(DialogType mode) { mode_ = mode; }
    const QString& openingTime() const { return openingTime_; }
    const BloodBankFormState& state() const { return state_; }
    // The position a choice field opens on: the held option's, "-1" when there is none.
    QString selected(Field dropdown) const;

    // The engine's reports: the two choice fields as positions, every other field as typed.
    void onChangeValues(const FormFieldValues& values);
    Problem validate() const;
    // The camp the form describes.
    BloodCamp build() const;
    // Builds the camp and hands it to the save action; false (nothing handed) when the form is
    // not ready.
    bool save();

signals:
    void changed();

private:
    void initValues(const std::optional<BloodCamp>& camp);
    static const std::vector<std::string>* optionsOf(int id);

    SaveCamp onSave_;
    DialogType mode_;
    QString openingTime_;
    BloodBankFormState state_;
};

} // namespace his
