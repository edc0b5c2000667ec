/*
 * Keeps the name and service lines being edited for one package and turns them into a request on
 * save. The constructor fills them from an existing package, the setters replace them and emit
 * changed, and save sends what body builds from them at that moment.
 */
#include "core/reception/practitioner_package_state.h"

#include "core/directory/practitioner_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::vector<LcAddedService> packageServices(const PractitionerPackageService& package) {
    std::vector<LcAddedService> out;
    // Each line gets its own shared copy of the service, independent of the package's list.
    for (const Service& service : package.services) out.emplace_back(std::make_shared<const Service>(service));
    return out;
}

} // namespace HIS_LOCAL
} // namespace

PractitionerPackageState::PractitionerPackageState(DialogType type, std::optional<PractitionerPackageService> package,
                                                   PractitionerId practitionerId, PractitionerRepoImpl& repo, QObject* parent)
    : QObject(parent), type_(type), package_(std::move(package)), practitionerId_(std::move(practitionerId)), repo_(repo) {
    // Create starts blank even if a package is passed. Edit without a package also starts blank,
    // and save then creates one.
    if (type_ == DialogType::edit && package_) {
        name_ = QString::fromStdString(package_->name.value_or(""));
        services_ = HIS_LOCAL::packageServices(*package_);
    }
}

void PractitionerPackageState::setName(const QString& name) {
    // An unchanged name sends no signal, so a field that writes its text back on changed does not
    // loop.
    if (name == name_) return;
    name_ = name;
    emit changed();
}

void PractitionerPackageState::setServices(std::vector<LcAddedService> services) {
    services_ = std::move(services);
    emit changed();
}

CreateBodyPractitionerPackageService PractitionerPackageState::body() const {
    CreateBodyPractitionerPackageService body;
    body.name = name_.toStdString();
    for (const LcAddedService& line : services_)
        body.serviceIds.push_back(line.service->id.value_or(""));
    // The practitioner is asked for when the body is built, not when the dialog opens; without a
    // callback the id stays unset.
    if (practitionerId_) body.practitionerId = practitionerId_();
    return body;
}

QCoro::Task<ResponseHelper<PractitionerPackageService>> PractitionerPackageState::save() {
    // Request, repository and id are taken before the wait and no member is read after it, so
    // later edits do not alter a save under way.
    const CreateBodyPractitionerPackageService request = body();
    PractitionerRepoImpl& repo = repo_;
    ResponseHelper<PractitionerPackageService> reply;
    if (type_ == DialogType::create || !package_) {
        reply = co_await repo.createPractitionerPackageService(request);
    } else {
        const std::string id = package_->id.value_or("");
        reply = co_await repo.updatePractitionerPackageService(id, request);
    }
    co_return reply;
}

} // namespace his

#include "moc_practitioner_package_state.cpp"
