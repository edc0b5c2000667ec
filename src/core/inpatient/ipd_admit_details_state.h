#pragma once

// The state of the admit-to-bed dialog: the admission request (given, or picked by its patient),
// the values of its patient and details sections, the requester read from the stored login, and
// the save that sends the admitting order through the visit-complete endpoint.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/app/form/form_values.h"
#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"
#include "core/inpatient/admit_order_builder.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

// What the state needs of its dialog.
class IPDAdmitDetailsView {
public:
    virtual ~IPDAdmitDetailsView() = default;
    // The sections' own checks of the fields they mark required; the messages of those that fail.
    virtual QStringList validateSections() = 0;
    // Closes the dialog with true after the admission was saved.
    virtual void closeSaved() = 0;
};

// What the dialog is opened with: the request to admit (from a queue), or a fixed bed with its
// room and ward (from the bed board); the base type "IPD" or "ICU".
struct IPDAdmitDetailsInputs {
    std::optional<AdmissionQueue> ipdQueue;
    std::string baseType = "IPD";
    // The fixed bed's map (the board gives only its "id" and "code") and its room as a location
    // service's map ("locationId", "serviceId", "specialityId", "location"); null when none.
    Json bed;
    Json locationService;
    std::optional<std::string> queueLocationId;

    // The dialog's arguments by name: {"ipdQueue", "baseType", "bed", "locationService",
    // "queueLocationId"}; a part that does not read is left out, a missing base type is "IPD".
    static IPDAdmitDetailsInputs read(const Json& arguments);
    Json write() const;
};

class IPDAdmitDetailsState : public QObject {
    Q_OBJECT
public:
    static constexpr int kSearchCount = 100;

    // The details start at `shownAt` (the moment the dialog opens).
    IPDAdmitDetailsState(IPDAdmitDetailsInputs inputs, DateTime shownAt, IPDAdmitDetailsView* view,
                         QObject* parent = nullptr);

    const IPDAdmitDetailsInputs& inputs() const { return inputs_; }
    // An intensive-care admission asks no length of stay.
    bool asksLos() const { return inputs_.baseType != "ICU"; }
    // Given at opening: the Name field cannot change it.
    bool requestGiven() const { return inputs_.ipdQueue.has_value(); }
    const std::optional<AdmissionQueue>& admissionQueue() const { return admissionQueue_; }
    const std::optional<std::string>& requestedBy() const { return requestedBy_; }
    const FormValues& patientValues() const { return patientValues_; }
    const FormValues& detailsValues() const { return detailsValues_; }
    bool isSaving() const { return isSaving_; }

    // The chosen room's "locationId" and "specialityId" ("" without a room), and the id of the
    // request's ward (none without a request): what the Bed, Doctor and Room searches are bound to.
    std::string roomLocationId() const;
    std::string roomSpecialityId() const;
    std::optional<std::string> requestLocationId() const;

    // A change of the patient section; a request picked under "ipdQueue" becomes the one admitted
    // (requestChanged, then changed).
    void setPatientValues(FormValues values);
    void setDetailsValues(FormValues values);

    // The Name field's patients: full name, code or register number like the lower-cased text,
    // each among the active patients; 100 at most.
    static BaseFilter patientSearch(const QString& text);
    // The open requests of those patients in the ward (every ward when none is given).
    static BaseFilter requestSearch(const std::vector<std::string>& patientIds,
                                    const std::optional<std::string>& locationId);
    // The Name field's suggestions: the requests of the patients the text finds, labelled with the
    // patient's full name, valued with the request's JSON text; none when either search fails.
    QCoro::Task<std::vector<AutocompleteItem>> searchAdmissionQueue(QString text);

    // The order Save sends, from the values as they are now.
    AdmitOrderBuilder order() const;
    // Refuses without a patient's request ("Please select a patient"), without a room ("Please
    // select a room") or while a section's required field is empty; then sends the order. Success
    // toasts "Successfully" and closes the dialog; a failure shows the server's message and keeps
    // the values. One save at a time. True after a successful save.
    QCoro::Task<bool> save();

signals:
    void changed();
    void requestChanged();

private:
    // The label keys of the details a saved order cannot go without that the values lack.
    std::vector<const char*> missingDetails() const;

    IPDAdmitDetailsInputs inputs_;
    IPDAdmitDetailsView* view_;
    std::optional<AdmissionQueue> admissionQueue_;
    std::optional<std::string> requestedBy_;
    FormValues patientValues_;
    FormValues detailsValues_;
    bool isSaving_ = false;
    LoadSlot saving_{this};
};

} // namespace his
