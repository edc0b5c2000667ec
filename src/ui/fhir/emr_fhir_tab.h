#pragma once

// The FHIR tab of a clinical record: the list column (chosen hospital, choice buttons, date
// window, progress, groups), a drag handle that resizes it, and the detail pane of the selected
// group or record.

#include <chrono>
#include <optional>
#include <string>

#include <QWidget>

#include "core/fhir/emr_fhir_tab_provider.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace his {

class AppDatePicker;
class AppOutlinedButton;
class FhirPollStopped;
class PaneDragHandle;

// The chosen hospital and its FHIR link, for the views inside the tab.
struct FhirTabContext {
    std::optional<FhirHospital> hospital;
    std::string fhirLink;

    // The link differs or the hospital is another one.
    static bool changesDependants(const FhirTabContext& before, const FhirTabContext& after) {
        return before.fhirLink != after.fhirLink || before.hospital.has_value() != after.hospital.has_value() ||
               (before.hospital && before.hospital->id != after.hospital->id);
    }
};

class EmrFhirTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNotFoundSize = 200;

    // From the record explorer: neither argument; from the batch list: the patient's id in the
    // record store and the hospital the records came from.
    explicit EmrFhirTab(std::optional<std::string> patientId = std::nullopt,
                        std::optional<FhirHospital> hospital = std::nullopt, QWidget* parent = nullptr,
                        std::chrono::milliseconds pollInterval = EmrFhirTabProvider::kPollInterval);
    ~EmrFhirTab() override;

    EmrFhirTabProvider& holder() { return holder_; }
    QWidget* listColumn() const { return list_; }
    PaneDragHandle* dragHandle() const { return handle_; }
    QStackedWidget* detail() const { return detail_; }

protected:
    // The batch-job poll rests while the tab is hidden.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildList();
    void render();
    void renderGroups();
    void renderDetail();
    // The open record above the tab, taken once it is found.
    void attachRecord();

    EmrFhirTabProvider holder_;
    QWidget* list_ = nullptr;
    PaneDragHandle* handle_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    QLabel* chosen_ = nullptr;
    AppOutlinedButton* chooseHospital_ = nullptr;
    AppOutlinedButton* chooseBatch_ = nullptr;
    AppDatePicker* start_ = nullptr;
    AppDatePicker* end_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* batchBusy_ = nullptr;
    QHBoxLayout* statusRow_ = nullptr;
    FhirPollStopped* pollStopped_ = nullptr;
    QWidget* appointment_ = nullptr;
    QWidget* groups_ = nullptr;
    QVBoxLayout* groupLines_ = nullptr;
    QWidget* cards_ = nullptr;
    QWidget* table_ = nullptr;
    std::string shownDetail_;
    std::string shownAppointment_;
};

} // namespace his
