/*
 * Builds a dialog that asks for a change of a stay's attending doctor and sends the request. The
 * fields write each edit into provider_, which save() then works from, so nothing is collected
 * from the widgets on sending. The dialog closes with true only when the save reports success.
 */
#include "ui/inpatient/ipd_change_doctor_dialog.h"

#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/popup_factory.h"
#include "ui/common/practitioner_profile_card.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The object name uses the untranslated key, so it stays the same in every language.
QLabel* heading(const char* key, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    label->setObjectName(QStringLiteral("changeDoctorLabel:") + QString::fromLatin1(key));
    return label;
}

} // namespace HIS_LOCAL
} // namespace

IPDChangeDoctorDialog::IPDChangeDoctorDialog(QWidget* parent, Admission admission)
    : DivavEduvAlertDialog(parent, translate("Change_doctor")), provider_(std::move(admission)) {
    setObjectName(QStringLiteral("ipdChangeDoctorDialog"));
    setBarrierDismissible(true);
    // Deferred to the event loop, when the children added below are in place and the body can be
    // fitted to them.
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
    addChild(HIS_LOCAL::heading("Attending_doctor", body()));
    // A stay without an attending doctor shows the heading alone.
    if (provider_.admission().practitioner) {
        auto* card = new PractitionerProfileCard(*provider_.admission().practitioner, body());
        card->setObjectName(QStringLiteral("changeDoctorCurrent"));
        addChild(card);
    }
    auto* line = new QFrame(body());
    line->setFrameShape(QFrame::HLine);
    addChild(line);
    addChild(HIS_LOCAL::heading("Transfer_date", body()));
    AppDatePicker::Options date;
    date.selectedDate = provider_.transferDate();
    // The chosen date is passed on as an optional, so a cleared date reaches the provider too.
    date.onChange = [this](std::optional<DateTime> chosen) { provider_.setTransferDate(chosen); };
    date_ = new AppDatePicker(std::move(date), nullptr, body());
    date_->setObjectName(QStringLiteral("changeDoctorDate"));
    addChild(date_);
    addChild(HIS_LOCAL::heading("Transfer_reason", body()));
    AppFormField::Options reason;
    reason.hintText = translate("Reason");
    reason.maxLines = 3;
    reason.onChanged = [this](const QString& text) { provider_.setReason(text); };
    reason_ = new AppFormField(std::move(reason), nullptr, body());
    reason_->setObjectName(QStringLiteral("changeDoctorReason"));
    addChild(reason_);
    send_ = new AppSolidButton(translate("Send_request"), [this]() -> QCoro::Task<void> {
        // The dialog may be closed during the wait, so the code after it goes through self and not
        // through the captured this. A failed save leaves the dialog open with its entries.
        const QPointer<IPDChangeDoctorDialog> self(this);
        const bool sent = co_await provider_.save();
        // A reply to a closed dialog is dropped.
        if (!self || !sent) co_return;
        // The opener is fetched before leave(), and the message is attached to it because the
        // dialog itself is closing.
        QWidget* opener = self->parentWidget();
        self->leave(QVariant(true));
        (void)PopupFactory::showSuccess(opener, translate("Doctor_changed_successfully"));
    });
    send_->setObjectName(QStringLiteral("changeDoctorSend"));
    setActions({send_});
}

} // namespace his

#include "moc_ipd_change_doctor_dialog.cpp"
