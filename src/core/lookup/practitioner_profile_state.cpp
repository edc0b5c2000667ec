/*
 * Drives a practitioner's profile: the person's record, their service packages and the
 * prescription packages. start reads the stored id and launches the loads side by side, each with
 * its own LoadSlot so that one may fail or be repeated without disturbing another. Deletions ask
 * for confirmation and remove the row locally after the server agrees. Picture changes go into
 * practitioner_ first and are sent by update, whose reply replaces the record.
 */
#include "core/lookup/practitioner_profile_state.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>

#include "core/app/profile_menu_provider.h"
#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner_bodies.h"
#include "core/directory/practitioner_repo.h"
#include "core/net/reply_message.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

BaseFilter firstHundred() {
    BaseFilter filter;
    filter.setRange(100, 0);
    return filter;
}

// Records without an id never match and stay in the list.
template <class R> void eraseId(std::vector<R>& list, const std::string& id) {
    list.erase(std::remove_if(list.begin(), list.end(), [&id](const R& r) { return r.id && *r.id == id; }), list.end());
}

} // namespace HIS_LOCAL
} // namespace

PractitionerProfileState::PractitionerProfileState(PractitionerProfileView* view, QObject* parent)
    : QObject(parent), view_(view) {}

// The id must be stored before the loads start, because getLoggedUser returns at once while it is
// empty. Without a stored id only the noLoggedUser_ flag is raised and nothing is asked.
void PractitionerProfileState::start() {
    const auto id = storedPractitionerId();
    if (!id) {
        noLoggedUser_ = true;
        emit changed();
        return;
    }
    practitionerId_ = *id;
    (void)getLoggedUser();
    (void)getPrescriptionPackages();
}

// The empty check keeps a package with an empty practitioner id from matching when no user is
// known.
bool PractitionerProfileState::canDelete(const PrescriptionPackage& package) const {
    return !practitionerId_.empty() && package.practitionerId && *package.practitionerId == practitionerId_;
}

QCoro::Task<void> PractitionerProfileState::getLoggedUser() {
    if (practitionerId_.empty()) co_return;
    const LoadSlot::Ticket ticket = practitionerSlot_.begin();
    // The id is copied for use across the waits. The service packages are started from here too,
    // so each reload of the practitioner refreshes them, and they arrive even if the
    // practitioner's own request fails.
    const std::string id = practitionerId_;
    (void)searchServicePackages(id);
    ResponseHelper<Practitioner> reply;
    try {
        reply = co_await PractitionerRepoImpl::getPractitioner(id);
    } catch (const std::exception& e) {
        diag::print(std::string("practitioner profile: ") + e.what());
        co_return;
    }
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    practitioner_ = std::move(reply.result);
    emit changed();
}

QCoro::Task<void> PractitionerProfileState::searchServicePackages(std::string practitionerId) {
    const LoadSlot::Ticket ticket = packagesSlot_.begin();
    BaseFilter filter = HIS_LOCAL::firstHundred();
    filter.setFilterAnd("practitionerId", "EQ", practitionerId);
    std::vector<PractitionerPackageService> found;
    try {
        found = co_await PractitionerRepoImpl::instance().searchPractitionerPackageService(filter);
    } catch (const std::exception&) {
        // A failed search is made to look like an empty answer, so both end at the check below.
        found.clear();
    }
    // An empty answer keeps the packages shown.
    if (!ticket || found.empty()) co_return;
    servicePackages_ = std::move(found);
    emit changed();
}

QCoro::Task<void> PractitionerProfileState::getPrescriptionPackages() {
    const LoadSlot::Ticket ticket = prescriptionsSlot_.begin();
    ResponseHelper<ListResponse<PrescriptionPackage>> reply;
    // The filter has no practitioner term, so the list may include packages of other
    // practitioners; canDelete tells which ones belong to this user.
    const BaseFilter filter = HIS_LOCAL::firstHundred();
    try {
        reply = co_await PharmacyRepoImpl::instance().searchPrescriptionPackage(filter);
    } catch (const std::exception&) {
        co_return;
    }
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    prescriptionPackages_ = std::move(reply.result->data);
    emit changed();
}

QCoro::Task<void> PractitionerProfileState::showServicePackageDialog(std::optional<PractitionerPackageService> package) {
    if (!view_) co_return;
    const QPointer<PractitionerProfileState> self(this);
    const std::optional<bool> saved = co_await view_->openPackageDialog(std::move(package));
    // Closing the dialog without an answer gives nullopt, which differs from true just as false
    // does, so neither reloads. self is tested first because the profile may have been destroyed
    // while the dialog was open.
    if (!self || saved != true || practitionerId_.empty()) co_return;
    co_await searchServicePackages(practitionerId_);
}

QCoro::Task<bool> PractitionerProfileState::confirmDelete() {
    const QString title = translate("Delete");
    const QString message = translate("Are_you_sure_you_want_to_delete_this_package") + QStringLiteral("?");
    const std::optional<bool> answer = co_await Ports::popup().confirmation(title, message);
    // A dismissed question has no value and counts as a no.
    co_return answer == true;
}

QCoro::Task<void> PractitionerProfileState::deleteServicePackage(std::string id) {
    const QPointer<PractitionerProfileState> self(this);
    const bool yes = co_await confirmDelete();
    if (!self || !yes) co_return;
    const DeleteBody body;
    ResponseHelper<> reply;
    try {
        reply = co_await PractitionerRepoImpl::deletePractitionerPackageService(id, body);
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || !reply.isSuccess) co_return;
    Notifier::success(translate("Successfully"));
    // The row is removed by id from the list as it is now, which a reload may have replaced during
    // the confirmation or the request. No new search is made.
    HIS_LOCAL::eraseId(servicePackages_, id);
    emit changed();
}

QCoro::Task<void> PractitionerProfileState::deletePrescriptionPackage(std::string id) {
    const auto it = std::find_if(prescriptionPackages_.begin(), prescriptionPackages_.end(),
                                 [&id](const PrescriptionPackage& p) { return p.id && *p.id == id; });
    // Ownership is checked before the user is asked, so an unknown id or another practitioner's
    // package ends here silently. The iterator is not used past this point, because the list may
    // be replaced during the waits that follow.
    if (it == prescriptionPackages_.end() || !canDelete(*it)) co_return;
    const QPointer<PractitionerProfileState> self(this);
    const bool yes = co_await confirmDelete();
    if (!self || !yes) co_return;
    const DeleteBody body;
    ResponseHelper<NoResult> reply;
    try {
        reply = co_await PharmacyRepoImpl::deletePrescriptionPackage(id, body);
    } catch (const std::exception&) {
        co_return;
    }
    if (!self) co_return;
    if (!reply.isSuccess) {
        // The server decides who may delete; its refusal is shown.
        if (const auto own = reply.ownMessage()) Notifier::error(QString::fromStdString(*own));
        co_return;
    }
    Notifier::success(translate("Successfully"));
    HIS_LOCAL::eraseId(prescriptionPackages_, id);
    emit changed();
}

QCoro::Task<void> PractitionerProfileState::uploadSignature(std::optional<PickedFile> file) {
    if (!file || !practitioner_) co_return;
    // A second upload started before the first has finished overtakes it, so the signature chosen
    // last is the one that gets stored.
    const LoadSlot::Ticket ticket = uploadSlot_.begin();
    try {
        const ResponseHelper<std::string> uploaded = co_await uploadPicture(std::move(*file));
        if (!ticket) co_return;
        if (!uploaded.isSuccess || !uploaded.result) {
            const QString message = replyMessageOr(uploaded, QStringLiteral("Error"));
            co_await Ports::popup().error(message);
            co_return;
        }
        // Checked again after the wait, since practitioner_ is about to be written through. The
        // new picture is then shown at once, before update has saved it.
        if (!practitioner_) co_return;
        practitioner_->signatureImage = *uploaded.result;
        emit changed();
        co_await update();
    } catch (const std::exception& e) {
        diag::print(std::string("signature upload: ") + e.what());
    }
}

QCoro::Task<void> PractitionerProfileState::setImagePath(std::string fileName) {
    if (!practitioner_) co_return;
    // No changed is emitted here; the view hears of the new picture once update has been accepted.
    practitioner_->imagePath = std::move(fileName);
    co_await update();
}

QCoro::Task<void> PractitionerProfileState::update() {
    if (!practitioner_) co_return;
    // The record's own id is preferred, with the stored login id as the fallback when the record
    // carries none.
    const std::string id = practitioner_->id.value_or(practitionerId_);
    if (id.empty()) co_return;
    const LoadSlot::Ticket ticket = updateSlot_.begin();
    // The body is given both picture fields from the held record, even when only one has changed,
    // so practitioner_ must be updated before this is called.
    UpdateBodyPractitioner body;
    body.imagePath = practitioner_->imagePath;
    body.signatureImage = practitioner_->signatureImage;
    ResponseHelper<Practitioner> reply;
    try {
        reply = co_await PractitionerRepoImpl::updatePractitioner(id, body);
    } catch (const std::exception&) {
        co_return;
    }
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    // The server's record replaces the held one as a whole, including the picture fields set
    // before the request. A failed or overtaken update leaves the local values in place and shows
    // no message.
    practitioner_ = std::move(reply.result);
    Notifier::success(translate("Successfully"));
    emit changed();
}

} // namespace his

#include "moc_practitioner_profile_state.cpp"
