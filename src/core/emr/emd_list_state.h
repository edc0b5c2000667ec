#pragma once

// The sick-leave certificate of a visit: the status of the record's certificate button and the
// state of the certificate dialog (kind, cause, period, employer), with its create and update
// requests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/orders/emd_records.h"
#include "core/patient/patient.h"
#include "core/store/color_tables.h"

namespace his {

struct CreateBodyEmdList;
struct Practitioner;
class EmdRepo;

// Unknown without a certificate, else Draft, Confirmed (a confirming doctor is set) or Sent (the
// sent flag; wins over Confirmed).
EmdListStatus emdListStatus(const std::optional<EmdList>& list);
// The translation key of the button's caption for a status text ("" without a certificate; the
// Mongolian words are the keys); a text other than "", "DRAFT", "CONFIRMED" and "SENT" has none.
QString emdListStatusLabel(const std::string& status);
// The button's colour: green for "CONFIRMED", blue for "SENT"; none (the brand colour) for any
// other text.
std::optional<Argb> emdListStatusColor(const std::string& status);

// The days of a period, both ends counted: the local calendar days from start to end plus one,
// whatever their times of day. Nothing unless both are set.
std::optional<std::int64_t> inclusiveDayCount(const std::optional<DateTime>& start, const std::optional<DateTime>& end);

// The certificate kinds and the causes of each kind, in display order.
const std::vector<DropdownItem>& emdListKinds();
const std::vector<DropdownItem>& disabilityTypes();
const std::vector<DropdownItem>& pregnancyTypes();

// The state of the certificate button of a visit (or of an admission's visit).
class EmdListButtonState : public QObject {
    Q_OBJECT
public:
    EmdListButtonState(std::string visitId, std::optional<Admission> admission = {}, QObject* parent = nullptr);

    const std::string& visitId() const { return visitId_; }
    const std::optional<Admission>& admission() const { return admission_; }
    const std::optional<EmdList>& emdList() const { return emdList_; }
    // "" until a certificate is found, then "DRAFT", "CONFIRMED" or "SENT".
    const std::string& status() const { return status_; }

    // Looks for the visit's certificate; the first found is taken. A failure changes nothing.
    QCoro::Task<void> getEmdList();
    void setList(EmdList list);

signals:
    void changed();

private:
    std::string visitId_;
    std::optional<Admission> admission_;
    std::optional<EmdList> emdList_;
    std::string status_;
    LoadSlot search_{this};
};

struct EmdListDialogInputs {
    Patient patient;
    std::string icdCode;  // the visit's primary diagnosis code
    std::optional<Admission> admission;
    std::string visitId;
    std::optional<EmdList> emdList;  // the certificate to complete; none for a new one
};

// What the dialog's fields hold.
struct EmdListDialogValues {
    std::optional<std::string> listType;  // "DISABILITY", "PREGNANT"
    std::optional<std::string> disabilityType, pregnancyType, reasonId, icdCode;
    std::optional<std::string> generalDoctorId, generalDoctorName, confirmDoctorId, confirmDoctorName;
    std::optional<DateTime> startDate, endDate;  // whole days: local midnight
};

struct EmdListDialogOptions {
    EmdRepo* repo = nullptr;  // none: the application's
    // None: the application state's.
    std::function<std::shared_ptr<const Practitioner>()> loggedPractitioner;
};

// The certificate dialog's state. Toasts go through Notifier, popups through Ports::popup().
class EmdListDialogState : public QObject {
    Q_OBJECT
public:
    using Options = EmdListDialogOptions;

    // Fills the values (init) and asks for the employers at once.
    explicit EmdListDialogState(EmdListDialogInputs inputs, EmdListDialogOptions options = {}, QObject* parent = nullptr);

    const EmdListDialogInputs& inputs() const { return inputs_; }
    bool isNew() const { return !inputs_.emdList.has_value(); }
    bool loading() const { return loading_; }
    const EmdListDialogValues& values() const { return values_; }
    const std::vector<EmdOrgItem>& organizations() const { return organizations_; }
    const std::optional<EmdOrgItem>& selectedOrganization() const { return selectedOrganization_; }
    // Its place in `organizations`.
    const std::optional<std::size_t>& selectedIndex() const { return selectedIndex_; }
    // The causes of pregnancy leave and of incapacity as the dropdowns offer them: the labels
    // translated, the values the codes the certificate carries.
    std::vector<DropdownItem> maternityTypes() const;
    std::vector<DropdownItem> causeTypes() const;
    // The translated title.
    QString title() const;
    // "Create" for a new certificate; "Update" for one that lacks either doctor.
    bool canCreate() const { return isNew(); }
    bool canUpdate() const;
    // The "Day" field's text: the inclusive day count, "" unless both dates are set.
    QString dayCountText() const;

    void init();
    QCoro::Task<void> getOrgList();

    void setListType(const std::optional<QString>& value);
    void setDisabilityType(const std::optional<QString>& value);
    void setPregnancyType(const std::optional<QString>& value);
    // The date's day is taken (its time of day dropped). False when refused (a day after the end
    // date's; an error toast tells it).
    bool setStartDate(const std::optional<DateTime>& date);
    // The day, as above. False when refused (a day before the start date's); the start day
    // itself is a valid end.
    bool setEndDate(const std::optional<DateTime>& date);
    // The employer at that place; nothing leaves none selected.
    void selectOrganization(std::optional<std::size_t> index);

    // Create and update; the dialog closes through `finished` with the certificate the server
    // gave back.
    QCoro::Task<void> save();
    QCoro::Task<void> update();

signals:
    void changed();
    void finished(const EmdList& list);

private:
    EmdRepo& repo() const;
    std::shared_ptr<const Practitioner> practitioner() const;
    struct Cause {
        std::optional<std::string> id, name;
        bool complete = true;
    };
    Cause cause() const;
    CreateBodyEmdList createBody(const Practitioner& doctor) const;
    CreateBodyEmdList updateBody() const;
    QCoro::Task<void> closeWith(ResponseHelper<EmdList> reply);
    void notify() { emit changed(); }

    EmdListDialogInputs inputs_;
    EmdListDialogOptions options_;
    bool loading_ = true;
    EmdListDialogValues values_;
    std::vector<EmdOrgItem> organizations_;
    std::optional<EmdOrgItem> selectedOrganization_;
    std::optional<std::size_t> selectedIndex_;
    LoadSlot orgSlot_{this};
    LoadSlot sendSlot_{this};
};

} // namespace his
