/*
 * Shows a prescription's lines beside a PDF preview of its form, and can also print that form
 * without the dialog. Both paths get the document from prescriptionForms(). The constructor fills
 * the table at once, puts a loading animation in the preview slot and starts buildPreview()
 * without waiting for it. When the document arrives, that coroutine replaces the animation with
 * the viewer or an error text.
 */
#include "ui/pharmacy/prescription_details_dialog.h"

#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/pharmacy/pharmacy_prescriptions_state.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/common/modal_surface.h"
#include "ui/common/print/pdf_preview_pane.h"
#include "ui/common/print/print_service.h"
#include "ui/common/table/app_table.h"
#include "ui/pharmacy/prescription_print.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr double kPreviewHeightShare = 0.8;
constexpr const char* kJobName = "Document";

std::vector<Prescription> onlyThis(const Prescription& prescription) { return {prescription}; }

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<print::PdfOutcome> prescriptionForms(Prescription prescription) {
    return print::getPrescriptionPdf(HIS_LOCAL::onlyThis(prescription));
}

// The outcome is handed on whole, failed or not, so dealing with a failure is left to
// printDocument().
QCoro::Task<void> printPrescriptionForms(Prescription prescription) {
    print::PdfOutcome document = co_await prescriptionForms(std::move(prescription));
    co_await print::printDocument(QString::fromLatin1(HIS_LOCAL::kJobName), std::move(document));
}

// The parameter is moved from in the initialiser list, so the body must read prescription_
// instead.
PrescriptionDetailsDialog::PrescriptionDetailsDialog(QWidget* parent, Prescription prescription)
    : DivavEduvAlertDialog(parent, QStringLiteral("Prescription details")), prescription_(std::move(prescription)) {
    setObjectName(QStringLiteral("prescriptionDetailsDialog"));
    setBodyWidthFactor(kWidthFactor);
    setBarrierDismissible(true);
    auto* content = new QWidget(body());
    content->setObjectName(QStringLiteral("prescriptionDetailsContent"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.lg);

    AppTable::Options options;
    options.rows = prescriptionLineRows(prescription_);
    lines_ = new AppTable(prescriptionLinesMeta(prescription_), std::move(options), content);
    lines_->setObjectName(QStringLiteral("prescriptionDetailsLines"));
    row->addWidget(lines_, 2);

    auto* previewBox = new QWidget(content);
    previewBox->setObjectName(QStringLiteral("prescriptionDetailsPreview"));
    const QWidget* host = hostWindow() ? hostWindow() : parent;
    // A host 1000 pixels high gives a minimum of 800; with neither a host window nor a parent it
    // is 480.
    previewBox->setMinimumHeight(host ? int(host->height() * HIS_LOCAL::kPreviewHeightShare) : 480);
    previewSlot_ = new QVBoxLayout(previewBox);
    previewSlot_->setContentsMargins(0, 0, 0, 0);
    previewWaiting_ = new AppLoadingAnimation(200, 200, previewBox);
    previewSlot_->addWidget(previewWaiting_, 0, Qt::AlignCenter);
    row->addWidget(previewBox, 1, Qt::AlignTop);
    addChild(content);
    growBodyWithContent(HIS_LOCAL::kPreviewHeightShare);

    (void)buildPreview();
}

// Members are destroyed right after this body, but child widgets only later, in the QWidget base
// destructor. Without the explicit delete the table would outlive prescription_.
PrescriptionDetailsDialog::~PrescriptionDetailsDialog() {
    // The grid's callbacks reach the dialog's members: the grid goes first.
    delete lines_;
    lines_ = nullptr;
}

QCoro::Task<void> PrescriptionDetailsDialog::buildPreview() {
    // The dialog may be destroyed during the wait. The guard then turns null, and no member may be
    // touched after that.
    QPointer<PrescriptionDetailsDialog> self(this);
    print::PdfOutcome document = co_await prescriptionForms(prescription_);
    if (!self) co_return;
    // Deleting the widget also takes it out of the layout, leaving the slot free for either
    // result.
    delete previewWaiting_;
    previewWaiting_ = nullptr;
    QWidget* box = previewSlot_->parentWidget();
    if (!document.ok()) {
        auto* failed = new QLabel(translate(document.errorKey), box);
        failed->setObjectName(QStringLiteral("prescriptionDetailsPreviewFailed"));
        failed->setWordWrap(true);
        previewSlot_->addWidget(failed, 0, Qt::AlignCenter);
        co_return;
    }
    preview_ = new print::PdfPreviewPane(print::PrintJob{QString::fromLatin1(HIS_LOCAL::kJobName), document.bytes}, box);
    // Added before the pane so that it sits on top; the pane's stretch of 1 takes the remaining
    // height.
    previewSlot_->addWidget(preview_->toolBar());
    previewSlot_->addWidget(preview_, 1);
}

QCoro::Task<void> PrescriptionDetailsDialog::show(QWidget* parent, Prescription prescription) {
    co_await showModal(new PrescriptionDetailsDialog(parent, std::move(prescription)));
}

} // namespace his

#include "moc_prescription_details_dialog.cpp"
