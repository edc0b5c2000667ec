/*
 * Lays out the nursing workspace of one visit or stay as a scrolling column of sections. The
 * constructor builds the frame, with slots for the record and the order tables left empty, and the
 * provider's changed signal then drives render(). Chips and visibility are refreshed on each
 * render, while the record explorer and the two order tables are made once, when the provider
 * first has a record. The type of the visit, read during construction, decides whether the
 * admission chips and the activities table exist, so later code allows for their absence.
 */
#include "ui/nursing/nursing_screen.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/directory/location.h"
#include "core/emr/record_explorer_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_scope.h"
#include "ui/common/flow_layout.h"
#include "ui/emr/record_explorer.h"
#include "ui/nursing/nursing_header.h"
#include "ui/nursing/nursing_order_tables.h"
#include "ui/nursing/nursing_widgets.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kChipGap = 24;
constexpr const char* kChipDate = "yyyy.MM.dd";

// An absent value stays absent instead of becoming an empty text, so the chip can tell the two
// apart.
std::optional<QString> text(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return QString::fromStdString(*value);
}

std::optional<QString> day(const std::optional<DateTime>& value) {
    if (!value) return std::nullopt;
    return QString::fromStdString(DateTimeFormatting::formatPattern(*value, kChipDate));
}

} // namespace HIS_LOCAL
} // namespace

// A type that is not recognised falls back to outpatient, which gives a workspace without
// admission chips and without the activities table.
EMRType nursingRouteType(const QString& type) {
    return emrTypeFromString(type.toStdString()).value_or(EMRType::outpatient);
}

// The context is set before the explorer is constructed, so it is already in place while the
// explorer builds itself. The slot must have a layout, which is used without a check, and it
// becomes the explorer's parent. Each call adds another explorer, so the caller has to see that it
// runs once.
RecordExplorer* placeNursingRecord(ContextScope<RecordContext>& scope, QWidget* slot, const RecordContext& context,
                                   std::optional<std::string> admissionId) {
    scope.set(context);
    RecordExplorerArgs args;
    args.patientId = context.patientId;
    args.visitId = context.visitId;
    args.emrType = context.emrType;
    auto* explorer = new RecordExplorer(std::move(args), std::move(admissionId), slot);
    slot->layout()->addWidget(explorer);
    return explorer;
}

NursingScreen::NursingScreen(const NursingRouteArgs& args, QWidget* parent)
    : QWidget(parent), provider_(args.visitId.toStdString(), nursingRouteType(args.type)), hideProfile_(args.header) {
    setObjectName(QStringLiteral("nursingScreen"));
    const auto& t = theme::current();
    // Created before the first render(), which may already place the record and set the context
    // through this scope.
    recordScope_ = new ContextScope<RecordContext>(this, {});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("nursingScroll"));
    // The content follows the width of the view and cannot be scrolled sideways, so a section that
    // is too wide has to wrap or shrink.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("nursingContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.sm);

    // The nursing header and its bedside actions fill this slot.
    headerSlot_ = new QWidget(content);
    headerSlot_->setObjectName(QStringLiteral("nursingHeaderSlot"));
    auto* headerColumn = new QVBoxLayout(headerSlot_);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    header_ = new NursingHeader(&provider_, hideProfile_, headerSlot_);
    headerColumn->addWidget(header_);
    column->addWidget(headerSlot_);
    if (provider_.type() == EMRType::ipd) buildChips(column, content);

    notice_ = new QLabel(translate("Stay_without_visit"), content);
    notice_->setObjectName(QStringLiteral("nursingVisitNotice"));
    notice_->setWordWrap(true);
    notice_->setEnabled(false);
    column->addWidget(notice_);
    recordSlot_ = new QWidget(content);
    recordSlot_->setObjectName(QStringLiteral("nursingRecordSlot"));
    auto* recordColumn = new QVBoxLayout(recordSlot_);
    recordColumn->setContentsMargins(0, 0, 0, 0);
    recordColumn->setSpacing(10);
    column->addWidget(recordSlot_);
    // The stay's patient and pharmacy order tables fill this slot with the record.
    orderTableSlot_ = new QWidget(content);
    orderTableSlot_->setObjectName(QStringLiteral("nursingOrderTableSlot"));
    auto* orderColumn = new QVBoxLayout(orderTableSlot_);
    orderColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(orderTableSlot_);
    if (provider_.type() != EMRType::outpatient) {
        activities_ = new ActivitiesTable(&provider_, content);
        column->addWidget(activities_);
    }
    // Takes up the spare height, so the sections stay together at the top when some of them are
    // hidden.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // The signal covers later changes only. The direct call after it brings the slots and the
    // notice to the provider's present state.
    connect(&provider_, &NursingProvider::changed, this, &NursingScreen::render);
    render();
}

// The order of the keys is a contract with renderChips(), which fills the chips by position from 0
// to 4. A key that is added or moved here needs the same change there.
void NursingScreen::buildChips(QVBoxLayout* column, QWidget* content) {
    auto* row = new QWidget(content);
    row->setObjectName(QStringLiteral("nursingAdmissionChips"));
    // The chips wrap onto a second line rather than push the workspace wider than its view.
    auto* line = new FlowLayout(row, HIS_LOCAL::kChipGap, 8);
    line->setContentsMargins(0, 0, 0, 0);
    for (const char* key : {"Active_diagnosis", "Diagnosis_date", "Admission_date", "Bed_no", "Ward_type"}) {
        auto* chip = new NursingHeaderInfoCard(QString::fromLatin1(key), std::nullopt, row);
        line->addWidget(chip);
        chips_.push_back(chip);
    }
    chipsCard_ = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    chipsCard_->setObjectName(QStringLiteral("nursingAdmissionCard"));
    // The row was made as a child of the content, before the card existed, and now moves under the
    // card that shows it.
    row->setParent(chipsCard_);
    chipsCard_->setChild(row);
    column->addWidget(chipsCard_);
}

// Outpatient visits have no activities table, and for them the count is zero.
int NursingScreen::activityCount() const { return activities_ ? activities_->rowCount() : 0; }

void NursingScreen::render() {
    renderChips();
    renderRecord();
}

// No chips exist unless the type was inpatient, so the empty check must come before the indexing.
// Each chip is set on each call, and a missing admission, queue, bed or location passes nullopt,
// which replaces the value shown before.
void NursingScreen::renderChips() {
    if (chips_.empty()) return;
    const std::optional<Admission>& admission = provider_.admission();
    // Points into the admission the provider holds, so it is used only within this call. The
    // diagnosis chip and its date both come from this queue entry, the date being the one on which
    // the entry was created.
    const AdmissionQueue* queue = admission && admission->admissionQueue ? &*admission->admissionQueue : nullptr;
    chips_[0]->setValue(queue ? HIS_LOCAL::text(queue->diagnosisOfComplicationsIcd10) : std::nullopt);
    chips_[1]->setValue(queue ? HIS_LOCAL::day(queue->dateCreated) : std::nullopt);
    chips_[2]->setValue(admission ? HIS_LOCAL::day(admission->admissionDate) : std::nullopt);
    chips_[3]->setValue(admission && admission->bed ? HIS_LOCAL::text(admission->bed->code) : std::nullopt);
    chips_[4]->setValue(admission && admission->location ? HIS_LOCAL::text(admission->location->name) : std::nullopt);
}

// Visibility follows the provider on each call, but the contents are built only once, with
// explorer_ serving as the mark that this has been done. If the record goes away the slots are
// hidden and their widgets kept. The check for a record also comes before recordVisitId() is
// dereferenced below.
void NursingScreen::renderRecord() {
    notice_->setVisible(provider_.stayWithoutVisit());
    recordSlot_->setVisible(provider_.hasRecord());
    orderTableSlot_->setVisible(provider_.hasRecord());
    if (!provider_.hasRecord() || explorer_) return;
    RecordContext context;
    context.hideProfileCard = hideProfile_;
    context.visitId = *provider_.recordVisitId();
    context.patientId = provider_.patientId().value_or("");
    context.emrType = provider_.type();
    explorer_ = placeNursingRecord(*recordScope_, recordSlot_, context,
                                   provider_.admission() ? provider_.admission()->id : std::nullopt);
    explorer_->setObjectName(QStringLiteral("nursingRecordExplorer"));
    // Both tables take the patient and visit from the same context as the explorer, so all three
    // show the same visit. They are not made again when the provider changes later.
    patientOrders_ = new PatientOrderTable(context.patientId, context.visitId, orderTableSlot_);
    orderTableSlot_->layout()->addWidget(patientOrders_);
    pharmacyOrders_ = new PharmacyOrderTable(context.visitId, orderTableSlot_);
    orderTableSlot_->layout()->addWidget(pharmacyOrders_);
}

} // namespace his

#include "moc_nursing_screen.cpp"
