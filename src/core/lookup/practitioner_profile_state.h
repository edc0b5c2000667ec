#pragma once

// The practitioner profile's state: the logged practitioner read in full, his service packages,
// the prescription packages, the deletes after a confirmation, and the photo and signature saved
// with an update that carries only the two file names.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/directory/practitioner.h"
#include "core/directory/service.h"
#include "core/net/load_slot.h"
#include "core/net/request_helper.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

// What the profile's holder asks of its screen.
class PractitionerProfileView {
public:
    virtual ~PractitionerProfileView() = default;
    // The package dialog, to create (no package) or edit; true after a save.
    virtual QCoro::Task<std::optional<bool>> openPackageDialog(std::optional<PractitionerPackageService> package) = 0;
};

class PractitionerProfileState : public QObject {
    Q_OBJECT
public:
    explicit PractitionerProfileState(PractitionerProfileView* view, QObject* parent = nullptr);

    // Reads the stored logged user; with one, loads the practitioner, his packages and the
    // prescription packages. Without one nothing is sent.
    void start();

    bool noLoggedUser() const { return noLoggedUser_; }
    const std::optional<Practitioner>& practitioner() const { return practitioner_; }
    const std::vector<PractitionerPackageService>& servicePackages() const { return servicePackages_; }
    const std::vector<PrescriptionPackage>& prescriptionPackages() const { return prescriptionPackages_; }
    const std::string& practitionerId() const { return practitionerId_; }
    // Only the logged practitioner's own prescription packages are offered for deletion.
    bool canDelete(const PrescriptionPackage& package) const;

    QCoro::Task<void> getLoggedUser();
    QCoro::Task<void> searchServicePackages(std::string practitionerId);
    QCoro::Task<void> getPrescriptionPackages();
    QCoro::Task<void> showServicePackageDialog(std::optional<PractitionerPackageService> package);
    QCoro::Task<void> deleteServicePackage(std::string id);
    QCoro::Task<void> deletePrescriptionPackage(std::string id);
    // Uploads the picked signature file (none: nothing is sent), then saves.
    QCoro::Task<void> uploadSignature(std::optional<PickedFile> file);
    // The photo control's stored file name, then saves.
    QCoro::Task<void> setImagePath(std::string fileName);
    // Saves the photo's and the signature's file names.
    QCoro::Task<void> update();

signals:
    void changed();

private:
    QCoro::Task<bool> confirmDelete();

    PractitionerProfileView* view_;
    bool noLoggedUser_ = false;
    std::string practitionerId_;
    std::optional<Practitioner> practitioner_;
    std::vector<PractitionerPackageService> servicePackages_;
    std::vector<PrescriptionPackage> prescriptionPackages_;
    LoadSlot practitionerSlot_{this};
    LoadSlot packagesSlot_{this};
    LoadSlot prescriptionsSlot_{this};
    LoadSlot uploadSlot_{this};
    LoadSlot updateSlot_{this};
};

} // namespace his
