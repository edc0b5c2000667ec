/*
 * Edits a service package in a modal dialog, with a name field and a service picker. Both report
 * their edits to PractitionerPackageState, which also decides whether the package can be saved and
 * carries out the save. Its changed signal runs render(), which shows or hides the save button. A
 * successful save closes the dialog with true; a failed one shows the message and leaves the
 * dialog open.
 */
#include "ui/reception/practitioner_package_dialog.h"

#include <QPointer>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner.h"
#include "core/directory/practitioner_repo.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/reception/service_card/select_service_card.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The id of the session's practitioner.
std::optional<std::string> loggedPractitionerId() {
    // Handed to the state as a function, so the lookup happens when the state calls it. Nullopt
    // when there are no providers or nobody is logged in.
    AppProviders* providers = AppProviders::current();
    if (!providers) return std::nullopt;
    const auto& practitioner = providers->app().loggedPractitioner();
    if (!practitioner) return std::nullopt;
    return practitioner->id;
}

} // namespace HIS_LOCAL
} // namespace

PractitionerPackageServiceDialog::PractitionerPackageServiceDialog(QWidget* parent, DialogType type,
                                                                   std::optional<PractitionerPackageService> package)
    : DivavEduvAlertDialog(parent, translate("Service_Package")),
      state_(type, std::move(package), &HIS_LOCAL::loggedPractitionerId, PractitionerRepoImpl::instance()) {
    setObjectName(QStringLiteral("practitionerPackageDialog"));
    setBodyWidthFactor(0.9);
    // Given the state's name before the connection below is made, so filling in an existing
    // package's name is not reported back as an edit.
    name_ = new TextController(state_.name(), this);
    connect(name_, &TextController::changed, &state_, &PractitionerPackageState::setName);
    AppFormField::Options o;
    o.label = translate("Name");
    o.hintText = translate("Name");
    o.controller = name_;
    o.required = true;
    o.labelGap = 8;
    nameField_ = new AppFormField(std::move(o));
    nameField_->setObjectName(QStringLiteral("packageName"));
    addChild(nameField_);
    bodyLayout()->addSpacing(theme::current().space.sm);
    // The picker: laboratory and radiology only, no patient needed and no save of its own.
    SelectServiceCardSettings picker;
    picker.packageMode = true;
    picker.services = state_.services();
    // The picker passes its whole list, not a difference, and the state receives it as such.
    picker.onChanged = [this](const std::vector<LcAddedService>& services) { state_.setServices(services); };
    // The picker asks for a patient through these two callbacks; a package belongs to none, so
    // they answer with an empty id and no patient.
    picker.getPatientId = [] { return std::string(); };
    picker.getPatient = [] { return std::optional<Patient>(); };
    cart_ = new SelectServiceCard(std::move(picker), body());
    addChild(cart_);

    // Leaves without a value, unlike a successful save, which passes true.
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("packageCancel"));
    save_ = new AppSolidButton(translate("Save"), [this] { return save(); });
    save_->setObjectName(QStringLiteral("packageSave"));
    setActions({cancel, save_});
    // Connected once save_ exists, since render() uses it. The direct call that follows sets the
    // button for the starting state, before any edit has been made.
    connect(&state_, &PractitionerPackageState::changed, this, &PractitionerPackageServiceDialog::render);
    render();
}

// The button is hidden, not greyed out, while the state says that the package cannot be saved.
void PractitionerPackageServiceDialog::render() { save_->setVisible(state_.canSave()); }

// The dialog can be closed or destroyed while the save is under way, so nothing of it is touched
// after the wait until both have been checked.
QCoro::Task<void> PractitionerPackageServiceDialog::save() {
    QPointer<PractitionerPackageServiceDialog> self(this);
    const auto reply = co_await state_.save();
    // The pointer check covers a destroyed dialog, the visibility check one that was closed but
    // still exists. In both cases the reply is dropped without a message, even if the save
    // succeeded.
    if (!self || !isVisible()) co_return;
    if (reply.isSuccess) {
        Notifier::success(translate("Successfully"));
        leave(QVariant(true));
        co_return;
    }
    (void)Ports::popup().error(replyMessageOr(reply, QStringLiteral("Error")));
}

// The package is moved through to the dialog's state; pass nullopt when there is none to start
// from.
QCoro::Task<std::optional<bool>> showPractitionerPackage(QWidget* parent, DialogType type,
                                                         std::optional<PractitionerPackageService> package) {
    return showModalBool(new PractitionerPackageServiceDialog(parent, type, std::move(package)));
}

} // namespace his

#include "moc_practitioner_package_dialog.cpp"
