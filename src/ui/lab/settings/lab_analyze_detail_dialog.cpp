/*
 * Builds the tabbed panel of one analysis and fills its reference page in two steps. The
 * constructor makes the pages from the analysis it was given and then starts read(), which fetches
 * the analysis again and hands its ranges to showRanges() or its text to the field made by
 * buildReferencePage(). The panic and parameter pages are widgets of their own and take nothing
 * from that reply. Tabs and pages are matched by index alone, so both must be added in the same
 * order. open() puts the same widget into a modal dialog.
 */
#include "ui/lab/settings/lab_analyze_detail_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/base/json_text.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/text_controller.h"
#include "ui/lab/settings/lab_analyze_child_edit_dialog.h"
#include "ui/lab/settings/lab_analyze_input_panic_reference.h"
#include "ui/lab/settings/lab_analyze_reference_edit_dialog.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A missing value and a JSON null both become an empty text, so textForm() only sees a real value.
QString referenceTextOf(const std::optional<Json>& text) {
    if (!text || text->is_null()) return {};
    return QString::fromStdString(textForm(*text));
}

} // namespace HIS_LOCAL
} // namespace

LabAnalyzeDetailDialog::LabAnalyzeDetailDialog(LabAnalyze analyze, bool leaveOutParams, QWidget* parent)
    : QWidget(parent), analyze_(std::move(analyze)) {
    setObjectName(QStringLiteral("labAnalyzeDetailDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("labAnalyzeDetailTabs"));
    tabs_->setExpanding(false);
    tabs_->addTab(translate("Reference"));
    tabs_->addTab(translate("Panic_reference"));
    if (!leaveOutParams) tabs_->addTab(translate("Params"));
    column->addWidget(tabs_);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("labAnalyzeDetailPages"));
    // The height is fixed because each page scrolls inside itself; longer content does not make
    // the surrounding dialog grow.
    pages_->setFixedHeight(kPageHeight);
    column->addWidget(pages_);

    // scrollPage() points content at the inner widget of the page just made, so it changes with
    // each call. The scroll area goes into the stack, the widgets go into content.
    QWidget* content = nullptr;
    QWidget* page = scrollPage(content);
    buildReferencePage(content);
    pages_->addWidget(page);

    page = scrollPage(content);
    // The callback is empty because nothing else in this panel depends on a newly created panic
    // record.
    panic_ = new LabAnalyzeInputPanicReference(analyze_, [](const LabAnalyzeReference&) {}, content);
    content->layout()->addWidget(panic_);
    pages_->addWidget(page);

    // Uses the same condition as the "Params" tab above. Dropping only one of the two would leave
    // a tab without a page, or a page that no tab reaches.
    if (!leaveOutParams) {
        page = scrollPage(content);
        params_ = new LabAnalyzeChildEditDialog(analyze_.id.value_or(""), content);
        content->layout()->addWidget(params_);
        pages_->addWidget(page);
    }
    // Connected after the tabs and pages were added; both start at index 0, so no first sync is
    // needed. With parameters tab 2 shows page 2, without them only 0 and 1 exist.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    (void)read();
}

// Returns the scroll area for the stack and hands out its inner widget through content. That
// widget always gets a QVBoxLayout, which the casts in buildReferencePage() and showRanges() rely
// on.
QWidget* LabAnalyzeDetailDialog::scrollPage(QWidget*& content) {
    auto* scroll = new QScrollArea(pages_);
    scroll->setObjectName(QStringLiteral("labAnalyzeDetailPage"));
    // Lets the inner widget follow the size of the viewport, so the fields use the full width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content = new QWidget(scroll->viewport());
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 8, 8, 8);
    layout->setSpacing(10);
    scroll->setWidget(content);
    return scroll;
}

// Chooses the page by reference type. "DETAIL" gets only a loader, since its editor needs the
// ranges that read() brings; "TEXT" can be shown at once from the given analysis; a missing or
// other type gets a notice.
void LabAnalyzeDetailDialog::buildReferencePage(QWidget* content) {
    referenceBox_ = content;
    const std::string type = analyze_.referenceType.value_or("");
    if (type == "DETAIL") {
        loader_ = new AppLoading(EnumLoading::svg, {}, nullptr, content);
        loader_->setObjectName(QStringLiteral("labAnalyzeReferenceLoading"));
        // The cast is needed because QLayout::addWidget() takes neither a stretch nor an
        // alignment.
        static_cast<QVBoxLayout*>(content->layout())->addWidget(loader_, 1, Qt::AlignCenter);
        return;
    }
    if (type == "TEXT") {
        // Starts with the text already known; read() sets it again from the fetched analysis.
        referenceTextValue_ = new TextController(HIS_LOCAL::referenceTextOf(analyze_.referenceText), this);
        AppFormField::Options options;
        options.label = translate("Reference_text");
        options.controller = referenceTextValue_;
        options.maxLines = 10;
        referenceText_ = new AppFormField(std::move(options), nullptr, content);
        referenceText_->setObjectName(QStringLiteral("labAnalyzeReferenceText"));
        content->layout()->addWidget(referenceText_);
        QPointer<LabAnalyzeDetailDialog> self(this);
        auto* save = new AppSolidButton(QStringLiteral("Save"), [self]() -> QCoro::Task<void> {
            if (self) co_await self->saveReferenceText();
        }, content);
        save->setObjectName(QStringLiteral("labAnalyzeReferenceTextSave"));
        static_cast<QVBoxLayout*>(content->layout())->addWidget(save, 0, Qt::AlignLeft);
        static_cast<QVBoxLayout*>(content->layout())->addStretch(1);
        return;
    }
    // Neither ranges nor a text: nothing to edit here.
    auto* notice = new QLabel(translate("Reference_type_not_set"), content);
    notice->setObjectName(QStringLiteral("labAnalyzeReferenceNotice"));
    notice->setWordWrap(true);
    static_cast<QVBoxLayout*>(content->layout())->addWidget(notice, 0, Qt::AlignTop);
    static_cast<QVBoxLayout*>(content->layout())->addStretch(1);
}

// Replaces the loader with the range editor. The check on rangeEditor_ keeps it to one editor,
// however often read() runs.
void LabAnalyzeDetailDialog::showRanges() {
    if (analyze_.referenceType.value_or("") != "DETAIL" || rangeEditor_) return;
    if (loader_) {
        loader_->hide();
        // Hiding takes the loader out of the layout at once, while the deletion waits for the
        // event loop. The pointer is cleared so that it is not used in between.
        loader_->deleteLater();
        loader_ = nullptr;
    }
    QPointer<LabAnalyzeDetailDialog> self(this);
    // The editor gets the current ranges when it is built and reports saved ones back, which keeps
    // references() in step with it.
    rangeEditor_ = new LabAnalyzeReferenceEditDialog(analyze_.id.value_or(""), references_,
                                                    [self](const std::vector<LabAnalyzeReference>& saved) {
                                                        if (self) self->references_ = saved;
                                                    },
                                                    referenceBox_);
    static_cast<QVBoxLayout*>(referenceBox_->layout())->addWidget(rangeEditor_);
}

// The ticket is tested right after the wait, before any member is touched. isLoading() turns false
// only once a reply with a result has been taken over.
QCoro::Task<void> LabAnalyzeDetailDialog::read() {
    const LoadSlot::Ticket ticket = reading_.begin();
    auto reply = co_await LabRepoImpl::instance().getLabTestAnalyze(analyze_.id.value_or(""));
    if (!ticket) co_return;
    if (!reply.isSuccess || !reply.result) co_return;
    references_ = reply.result->refs;
    // The controller exists only for a "TEXT" analysis.
    if (referenceTextValue_) referenceTextValue_->setText(HIS_LOCAL::referenceTextOf(reply.result->referenceText));
    loading_ = false;
    // Must follow the assignment of references_, because the editor receives the ranges in its
    // constructor.
    showRanges();
}

// Sends a change body made from the text alone, and does nothing when the analysis has no text
// field. The text stays in the field whether the request succeeds or fails.
QCoro::Task<void> LabAnalyzeDetailDialog::saveReferenceText() {
    if (!referenceTextValue_) co_return;
    const LoadSlot::Ticket ticket = saving_.begin();
    const CreateBodyLabAnalyze body(referenceTextValue_->text().toStdString());
    auto reply = co_await LabRepoImpl::instance().changeLabTestAnalyze(analyze_.id.value_or(""), body);
    if (!ticket) co_return;
    if (reply.isSuccess) {
        co_await Ports::popup().success(QStringLiteral("Successfully_changed_analyze"));
    } else {
        co_await Ports::popup().error(QStringLiteral("Failed"));
    }
}

// An analysis without nameMn gives empty parentheses: "Analyze_details ()" with the first part
// translated.
QString LabAnalyzeDetailDialog::dialogTitle(const LabAnalyze& analyze) {
    return translate("Analyze_details") + QStringLiteral(" (") + QString::fromStdString(analyze.nameMn.value_or("")) +
           QLatin1Char(')');
}

QCoro::Task<void> LabAnalyzeDetailDialog::open(QWidget* parent, LabAnalyze analyze, bool leaveOutParams) {
    QWidget* over = parent ? parent->window() : nullptr;
    // The title is read from analyze here, before the record is moved into the panel below.
    auto* dialog = new DivavEduvAlertDialog(over, dialogTitle(analyze));
    dialog->setObjectName(QStringLiteral("labAnalyzeDetailFrame"));
    dialog->setBodyWidthFactor(0.9);
    dialog->addChild(new LabAnalyzeDetailDialog(std::move(analyze), leaveOutParams, dialog->body()));
    (void)co_await showModal(dialog);
}

} // namespace his

#include "moc_lab_analyze_detail_dialog.cpp"
