/*
 * Settles a transfer request in one of two ways: by choosing a doctor, or by choosing a room and a
 * speciality. The doctor dialog serves two purposes through a kind, which its two small subclasses
 * fix. Each dialog owns a state_ object that receives the request, takes the choices made and does
 * the saving. Save waits for state_ and closes the dialog with true only on success, so after a
 * failure it stays open with its entries.
 */
#include "ui/inpatient/resolve_request_dialogs.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include "core/base/notifier.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/form_scope.h"
#include "ui/common/practitioner_profile_card.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Leaves without an answer, unlike a successful save, which leaves with true. The button keeps a
// plain pointer to the dialog, so it must belong to that same dialog and not outlive it.
AppOutlinedButton* cancelButton(ModalSurface* dialog, const char* objectName) {
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [dialog] { dialog->leave(); });
    cancel->setObjectName(QString::fromLatin1(objectName));
    return cancel;
}

} // namespace HIS_LOCAL
} // namespace

// The doctor.

ResolvePractitionerDialog::ResolvePractitionerDialog(QWidget* parent, TransferRequest request,
                                                     ResolvePractitionerState::Kind kind)
    : DivavEduvAlertDialog(parent, translate(kind == ResolvePractitionerState::Kind::wardApproval
                                                 ? "Approve_request"
                                                 : "Transfer_practitioner")),
      state_(std::move(request), kind) {
    // The subclasses replace this name, as their constructor bodies run after this one.
    setObjectName(QStringLiteral("resolvePractitionerDialog"));
    setBarrierDismissible(true);
    const auto& t = theme::current();
    // An empty holder that keeps the place above "To" for the current doctor's card, which render
    // can add only once that doctor is known.
    auto* cards = new QWidget(body());
    cardSlot_ = new QVBoxLayout(cards);
    cardSlot_->setContentsMargins(0, 0, 0, 0);
    addChild(cards);

    auto* to = new QLabel(translate("To"), body());
    to->setObjectName(QStringLiteral("resolvePractitionerTo"));
    addChild(to);
    bodyLayout()->addSpacing(t.space.s);

    AppAutoCompleteAsync::Options doctor;
    doctor.label = translate("Doctor");
    doctor.hintText = doctor.label;
    doctor.search = [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
    doctor.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncPractitionerListTile(value, typed);
    };
    doctor.onSelected = [this](const AutocompleteItem& item) { state_.choose(item); };
    // Clearing the field passes no doctor at all, and with none chosen render hides Save.
    doctor.onClear = [this] { state_.choose(std::nullopt); };
    doctor_ = new AppAutoCompleteAsync(std::move(doctor), nullptr, body());
    doctor_->setObjectName(QStringLiteral("resolvePractitionerDoctor"));
    addChild(doctor_);

    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> { return save(); });
    save_->setObjectName(QStringLiteral("resolvePractitionerSave"));
    setActions({HIS_LOCAL::cancelButton(this, "resolvePractitionerCancel"), save_});

    // Connected before the doctor is requested below, so the answer cannot be missed. The direct
    // call then sets the starting state, with Save hidden as long as nobody is chosen.
    connect(&state_, &ResolvePractitionerState::changed, this, &ResolvePractitionerDialog::render);
    render();
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
    // Only a change of doctor loads the current one; a ward approval does not start this load. The
    // task is not awaited, and its result shows through render.
    if (kind == ResolvePractitionerState::Kind::practitionerChange) (void)state_.getPractitioner();
}

// May run often, but card_ lets the card be built only once; a later change does not rebuild it.
void ResolvePractitionerDialog::render() {
    save_->setVisible(state_.chosen().has_value());
    if (!card_ && state_.currentPractitioner()) {
        card_ = new PractitionerProfileCard(*state_.currentPractitioner(), cardSlot_->parentWidget());
        card_->setObjectName(QStringLiteral("resolvePractitionerCard"));
        cardSlot_->addWidget(card_);
        // The card can arrive after the first fit, so the height is worked out again.
        fitBodyToContent();
    }
}

// The dialog can be closed during the save, so a guarded pointer is taken before the wait and
// tested before leave is called on it.
QCoro::Task<void> ResolvePractitionerDialog::save() {
    QPointer<ResolvePractitionerDialog> self(this);
    const bool saved = co_await state_.save();
    if (self && saved) leave(QVariant(true));
}

ResolveApproveWardDialog::ResolveApproveWardDialog(QWidget* parent, TransferRequest request)
    : ResolvePractitionerDialog(parent, std::move(request), ResolvePractitionerState::Kind::wardApproval) {
    setObjectName(QStringLiteral("resolveApproveWardDialog"));
}

ResolveChoosePractitionerDialog::ResolveChoosePractitionerDialog(QWidget* parent, TransferRequest request)
    : ResolvePractitionerDialog(parent, std::move(request), ResolvePractitionerState::Kind::practitionerChange) {
    setObjectName(QStringLiteral("resolveChoosePractitionerDialog"));
}

// The room.

ResolveChooseLocationDialog::ResolveChooseLocationDialog(QWidget* parent, TransferRequest request)
    : DivavEduvAlertDialog(parent, translate("Approve")), state_(std::move(request)), form_(new FormScope(this)) {
    setObjectName(QStringLiteral("resolveChooseLocationDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(0.7);
    const auto& t = theme::current();
    // Read back from state_, because the request parameter was moved into it and no longer holds
    // the patient.
    const TransferRequest& shown = state_.request();
    auto* card = new SimpleProfileCard(shown.patient ? std::optional<Patient>(*shown.patient) : std::nullopt, {}, body());
    card->setObjectName(QStringLiteral("resolveChooseLocationPatient"));
    addChild(card);
    bodyLayout()->addSpacing(t.space.m);

    auto* fields = new QWidget(body());
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.lg);
    AppAutoCompleteAsync::Options room;
    room.label = translate("Transfer_room");
    room.hintText = room.label;
    room.required = true;
    // fetchSuggestions answers directly, so the coroutine only wraps its result in the task the
    // picker expects. The captured this lives in the lambda object, not in the coroutine frame,
    // which matters if a wait is ever added before state_ is used.
    room.search = [this](QString text) -> QCoro::Task<std::vector<AutocompleteItem>> {
        co_return state_.fetchSuggestions(text);
    };
    room.onSelected = [this](const AutocompleteItem& item) { state_.onSelectLocation(item); };
    room.onClear = [this] { state_.onSelectLocation(std::nullopt); };
    // Passing form_ to this picker and the next ties their required flags to the check in save.
    room_ = new AppAutoCompleteAsync(std::move(room), form_, fields);
    room_->setObjectName(QStringLiteral("resolveChooseLocationRoom"));
    row->addWidget(room_, 1);
    AppAutoCompleteAsync::Options speciality;
    speciality.label = translate("Speciality");
    speciality.hintText = speciality.label;
    speciality.required = true;
    speciality.search = [](QString text) { return AutoCompleteFunctions::searchSpeciality(std::move(text)); };
    speciality_ = new AppAutoCompleteAsync(std::move(speciality), form_, fields);
    speciality_->setObjectName(QStringLiteral("resolveChooseLocationSpeciality"));
    row->addWidget(speciality_, 1);
    addChild(fields);

    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> { return save(); });
    save_->setObjectName(QStringLiteral("resolveChooseLocationSave"));
    setActions({HIS_LOCAL::cancelButton(this, "resolveChooseLocationCancel"), save_});

    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
    (void)state_.searchLocation();
}

QCoro::Task<void> ResolveChooseLocationDialog::save() {
    // validate returns the problems found, so a list that is not empty stops here, before anything
    // is sent.
    if (!form_->validate().isEmpty()) co_return;
    QPointer<ResolveChooseLocationDialog> self(this);
    const bool saved = co_await state_.save();
    if (!self || !saved) co_return;
    leave(QVariant(true));
    // Comes after leave and uses no member, so it does not depend on the dialog still being there.
    Notifier::success(QStringLiteral("Transfer approved"));
}

} // namespace his

#include "moc_resolve_request_dialogs.cpp"
