/*
 * Offers a label with a plus sign that acts as a button. A left click starts dialog(), which takes
 * the visit and patient from the surrounding order table's context, waits for the visit's clinical
 * data and passes all of it on as the arguments of the prescription dialog.
 */
#include "ui/emr/emr_emd_create_prescription.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/emr/record_contexts.h"
#include "core/lookup/visit_lookups.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

Json prescriptionArguments(const std::string& visitId, const std::string& regNo, Json data) {
    Json arguments = Json::object();
    arguments["visitId"] = visitId;
    arguments["regNo"] = regNo;
    arguments["data"] = std::move(data);
    return arguments;
}

} // namespace HIS_LOCAL
} // namespace

EmrEmdCreatePrescription::EmrEmdCreatePrescription(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emrEmdCreatePrescription"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.xs);
    auto* label = new QLabel(translate("Create_emd_prescription"), this);
    label->setObjectName(QStringLiteral("emrEmdCreatePrescriptionLabel"));
    row->addWidget(label);
    row->addWidget(new AppGlyph(Glyph::plus, 16, &theme::Tokens::primaryTone, this));
}

void EmrEmdCreatePrescription::mouseReleaseEvent(QMouseEvent* event) {
    // The button must be released inside the entry, so dragging off it cancels the click. The
    // returned task is not awaited; the coroutine goes on by itself.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) dialog();
    QWidget::mouseReleaseEvent(event);
}

QCoro::Task<void> EmrEmdCreatePrescription::dialog() {
    // The entry can be destroyed during the wait below, so self is tested before any member is
    // used again.
    const QPointer<EmrEmdCreatePrescription> self(this);
    std::string visitId, regNo, patientId;
    // Without a context the three texts stay empty and the flow still goes on. The context's own
    // patient id comes first, the patient record's id only when that is empty.
    if (const OrderTableContext* context = findContext<OrderTableContext>(this)) {
        visitId = context->visitId;
        patientId = context->patientId;
        if (context->patient) {
            regNo = context->patient->nationalityId.value_or("");
            if (patientId.empty()) patientId = context->patient->id.value_or("");
        }
    }
    Json data = co_await Helper::getVisitMainOpenEhrData(patientId, visitId);
    if (!self || !isVisible()) co_return;
    co_await openDialog(orders_dialogs::kEmdPrescription, HIS_LOCAL::prescriptionArguments(visitId, regNo, std::move(data)));
}

} // namespace his

#include "moc_emr_emd_create_prescription.cpp"
