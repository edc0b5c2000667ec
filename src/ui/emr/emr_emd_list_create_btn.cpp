/*
 * Keeps a button in step with the state of a visit's certificate. The constructor starts the
 * lookup, and each change of the state or the theme runs render(), which sets caption and colour
 * from the status. A press runs showListDialog(), which needs a primary diagnosis first and gives
 * a returned certificate back to the state, so the button follows it.
 */
#include "ui/emr/emr_emd_list_create_btn.h"

#include <QPointer>

#include "core/base/notifier.h"
#include "core/lookup/visit_lookups.h"
#include "core/store/translator.h"
#include "ui/emr/emd_list_dialog.h"
#include "ui/theme/theme.h"

namespace his {

EmrEmdListCreateBtn::EmrEmdListCreateBtn(std::string visitId, PatientSource patient, std::optional<Admission> admission,
                                         QWidget* parent)
    : AppSolidButton(QString(), {}, parent), state_(std::move(visitId), std::move(admission), this),
      patient_(std::move(patient)) {
    setObjectName(QStringLiteral("emrEmdListCreateBtn"));
    setBox(std::nullopt, 24);
    setPadding(theme::margins(theme::current().space.sm, 0));
    setOnPressed([this]() -> QCoro::Task<void> { co_await showListDialog(); });
    connect(&state_, &EmdListButtonState::changed, this, &EmrEmdListCreateBtn::render);
    theme::follow(this, [this] { render(); });
    // Comes last, after changed is connected, so that the answer of the lookup reaches render().
    state_.getEmdList();
}

QColor EmrEmdListCreateBtn::statusColor(const std::string& status) {
    const auto colour = emdListStatusColor(status);
    return colour ? QColor::fromRgba(*colour) : theme::current().primaryTone;
}

void EmrEmdListCreateBtn::render() {
    setText(translate(emdListStatusLabel(state_.status())));
    setColor(statusColor(state_.status()));
    updateGeometry();
    update();
}

// An empty Patient stands in both when no source was given and when the source has no patient.
Patient EmrEmdListCreateBtn::patientNow() const {
    if (!patient_) return {};
    return patient_().value_or(Patient());
}

QCoro::Task<void> EmrEmdListCreateBtn::showListDialog() {
    // Both waits below can outlive the button, so self is tested after each of them before a
    // member is used.
    const QPointer<EmrEmdListCreateBtn> self(this);
    const std::string visitId = state_.visitId();
    const auto code = co_await Helper::getPrimaryDiagnose(visitId, true);
    if (!self) co_return;
    if (!code || code->empty()) {
        Notifier::info(translate("Please_choose_primary_diagnoses"));
        co_return;
    }
    EmdListDialogInputs inputs;
    inputs.patient = patientNow();
    inputs.icdCode = *code;
    inputs.admission = state_.admission();
    inputs.visitId = visitId;
    inputs.emdList = state_.emdList();
    const auto list = co_await EmdListDialog::ask(window(), std::move(inputs));
    if (self && list) state_.setList(*list);
}

} // namespace his

#include "moc_emr_emd_list_create_btn.cpp"
