#pragma once

// The finished physiotherapy patients ("/physio-therapy-finished-patient-list"): the finished
// episodes of the screen's own patient-list state in a read-only grid with the patient list's
// columns. Nothing fills that list yet, so the grid shows its empty state; a double click opens
// the patient details.

#include <memory>

#include "core/day_service/physio_therapy_list_providers.h"
#include "ui/day_service/day_service_screen.h"

namespace his {

class PhysioTherapyFinishedPatientScreen : public DayServiceRowsScreen {
    Q_OBJECT
public:
    static constexpr const char* kDetailsPath = "/physio-therapy-patient-details";
    static constexpr int kRowsPerPage = 10;
    static constexpr int kHeightMargin = 150;

    explicit PhysioTherapyFinishedPatientScreen(QWidget* parent = nullptr);

    PhysioTherapyAppointmentListProvider& provider() { return *provider_; }

private:
    PhysioTherapyFinishedPatientScreen(QWidget* parent, std::shared_ptr<PhysioTherapyAppointmentListProvider> provider);
    static std::shared_ptr<AppTableMeta> tableMeta(std::weak_ptr<PhysioTherapyAppointmentListProvider> provider);

    std::shared_ptr<PhysioTherapyAppointmentListProvider> provider_;
};

} // namespace his
