/*
 * Builds the views of a copied encounter and a copied appointment, and the strip of vital signs
 * that the encounter view carries. Each view has a record part, built straight from the record in
 * hand, and a card with a grid, built from what its holder has fetched. The shared base remakes
 * the card whenever the holder reports a change. The first show starts the fetch, and a later
 * setRecord repeats it if the holder takes the record as another one. Small helpers read loosely
 * shaped JSON and give empty text for what is absent or of an unexpected kind.
 */
#include "ui/fhir/fhir_detail_views.h"

#include <tuple>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/brand_colors.h"
#include "core/app/table/table_meta.h"
#include "core/base/json_text.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/status_card.h"
#include "ui/emr/record_columns.h"
#include "ui/fhir/fhir_value_widgets.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The row height is used twice, in the grid's meta and in the height worked out by requestCard, so
// both must keep reading this one value.
constexpr int kRowHeight = 34;
constexpr int kPageRows = 10;
constexpr int kHeaderHeight = 48;
constexpr int kDescriptionLines = 2;

// The new row belongs to the column's layout from the start, so callers only fill it and never
// delete it.
QHBoxLayout* newRow(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row);
    return row;
}

// Installs the layout on the owner itself. A widget takes only one layout, so call this once for
// each owner.
QVBoxLayout* newColumn(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    return column;
}

// "value unit" of a quantity as sent; a missing part stands as the empty text.
QString lengthText(const std::optional<FhirLength>& length) {
    if (!length) return {};
    // A string value is taken directly and other kinds go through textForm, while JSON null counts
    // as missing. The value "30" with the unit "min" gives "30 min"; without a value the leading
    // blank is trimmed and "min" remains.
    const std::string value = length->value && !length->value->is_null()
                                  ? (length->value->is_string() ? length->value->get<std::string>() : textForm(*length->value))
                                  : std::string();
    return (QString::fromStdString(value) + QLatin1Char(' ') + fhirText(length->unit)).trimmed();
}

// The number may arrive as a JSON number or as a string, and both are accepted. Absent and null
// give the empty text, so the label stands without a value.
QString numberText(const std::optional<Json>& number) {
    if (!number || number->is_null()) return {};
    return QString::fromStdString(number->is_string() ? number->get<std::string>() : textForm(*number));
}

// The status label of a record's card, in the colour given.
void addStatus(QHBoxLayout* row, const QString& text, QColor color, QWidget* parent) {
    const auto& t = theme::current();
    auto* caption = new QLabel(translate("Status") + QLatin1Char(':'), parent);
    caption->setObjectName(QStringLiteral("fhirLabel:status"));
    caption->setFont(theme::fontFor(t, t.titleSmall));
    auto* card = new StatusCard(text, color, {QMargins(t.space.sm, t.space.xs, t.space.sm, t.space.xs), std::nullopt},
                                parent);
    card->setObjectName(QStringLiteral("fhirStatusCard"));
    row->addWidget(caption);
    row->addSpacing(t.space.xs);
    row->addWidget(card);
}

// The text of a document's coded concept: its text, else its first coding's display.
std::string conceptText(const Json& coded) {
    // The grid's getters call this for documents of unchecked shape. A concept that fromJson
    // rejects by throwing leaves one blank cell instead of carrying the exception out through the
    // table.
    try {
        return FhirCode::fromJson(coded).shownText();
    } catch (const std::exception&) {
        return {};
    }
}

// Null covers three cases: the document is not an object, the key is absent, or the value under it
// is not an object. The pointer looks into the document and is valid only as long as that lives
// unchanged.
const Json* objectAt(const Json& document, const char* key) {
    const auto found = document.is_object() ? document.find(key) : document.end();
    return found != document.end() && found->is_object() ? &*found : nullptr;
}

// Accepts null so that the result of objectAt can be passed in without a check in between.
std::string textAt(const Json* object, const char* key) {
    if (!object) return {};
    const auto found = object->find(key);
    return found != object->end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Only the first concept of the array is shown. An absent key, a value that is not an array and an
// empty array all give empty text, which also keeps front() from being called on nothing.
std::string firstConceptText(const Json& document, const char* key) {
    const auto found = document.is_object() ? document.find(key) : document.end();
    if (found == document.end() || !found->is_array() || found->empty()) return {};
    return conceptText(found->front());
}

// The actor's display when the actor is (or is not) a location.
std::string actorText(const Json& document, bool location) {
    const Json* actor = objectAt(document, "actor");
    // Searching backwards from position 0 tests the start of the text only. "Location/12" counts
    // as a location; "Practitioner/7" and a missing reference do not.
    const bool isLocation = textAt(actor, "reference").rfind("Location/", 0) == 0;
    // The Performer and Location columns call this with opposite flags, so an actor's display
    // appears in exactly one of them. An actor without a reference falls under Performer.
    return isLocation == location ? textAt(actor, "display") : std::string();
}

// A card titled "Service_requests" over a grid of the rows, or the grid's empty state.
std::pair<AppCard*, AppTable*> requestCard(std::shared_ptr<AppTableMeta> meta, TableRows rows, bool loading,
                                           QWidget* parent) {
    auto* card = new AppCard(nullptr, translate("Service_requests"), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("fhirRequestCard"));
    AppTable::Options options;
    // The height follows the rows up to ten: three rows give 48 + 3 * 35 = 153, ten or more give
    // 48 + 10 * 35 = 398. Without rows it stays unset and the table's own default applies. This
    // must come before the rows are moved away below.
    if (!rows.empty()) options.height = kHeaderHeight + int(std::min<std::size_t>(rows.size(), kPageRows)) * (kRowHeight + 1);
    options.rows = std::move(rows);
    options.isLoading = loading;
    auto* table = new AppTable(std::move(meta), std::move(options), card);
    table->setObjectName(QStringLiteral("fhirRequestTable"));
    card->setChild(table);
    return {card, table};
}

// The height set in requestCard counts a header and rows and nothing else, so search, page bar and
// toolbar are all switched off here. Turning one on means changing that sum too.
std::shared_ptr<AppTableMeta> gridMeta(TableColumns columns) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->itemCount = kPageRows;
    meta->rowHeight = kRowHeight;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->hideToolbar = true;
    meta->columns = std::move(columns);
    return meta;
}

} // namespace HIS_LOCAL
} // namespace

// ---- vital-sign strip

FhirPatientVitalSign::FhirPatientVitalSign(std::optional<std::string> encounterId,
                                           std::optional<FhirReference> subject, QWidget* parent)
    : QFrame(parent), holder_(std::move(encounterId), std::move(subject)) {
    setObjectName(QStringLiteral("fhirPatientVitalSign"));
    setCursor(Qt::PointingHandCursor);
    const auto& t = theme::current();
    auto* band = new QHBoxLayout(this);
    band->setContentsMargins(theme::margins(t.space.sm));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("fhirVitalSignScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Scrolling is sideways only, so the area has to be tall enough for its whole content; the
    // fixed height set below sees to that.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll->viewport());
    content->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.lg);
    bool first = true;
    for (const auto& sign : FhirPatientVitalSignProvider::kSigns) {
        // The divider goes before each item but the first, which leaves none at either end of the
        // strip.
        if (!first) row->addWidget(new AppVerticalDivider(0, content));
        first = false;
        auto* item = new QWidget(content);
        item->setObjectName(QStringLiteral("fhirVitalItem:") + QLatin1String(sign.collection));
        auto* cell = new QVBoxLayout(item);
        cell->setContentsMargins(0, 0, 0, 0);
        cell->setSpacing(t.space.xs);
        auto* caption = new QLabel(translate(sign.labelKey), item);
        caption->setObjectName(QStringLiteral("fhirVitalLabel:") + QLatin1String(sign.collection));
        caption->setFont(theme::fontFor(t, {t.bodyMedium.size, 600, 0}));
        auto* value = new QLabel(item);
        // This name is a working key: render() and valueText() find the label by the same prefix
        // and collection, so all three places must change together.
        value->setObjectName(QStringLiteral("fhirVitalValue:") + QLatin1String(sign.collection));
        value->setFont(theme::fontFor(t, {t.bodySmall.size, 700, 0}));
        value->setTextFormat(Qt::PlainText);
        cell->addWidget(caption);
        cell->addWidget(value);
        row->addWidget(item);
    }
    row->addStretch(1);
    scroll->setWidget(content);
    // The scroll bar's height is added to the content's, so a bar that appears in a narrow window
    // does not cover the values.
    scroll->setFixedHeight(content->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    band->addWidget(scroll);
    // Connected before the fetch starts, so a change reported during init() already reaches
    // render().
    connect(&holder_, &FhirPatientVitalSignProvider::changed, this, &FhirPatientVitalSign::render);
    render();
    (void)holder_.init();
}

// Reads back what the label shows, not what the holder has. An unknown collection gives the empty
// text.
QString FhirPatientVitalSign::valueText(const std::string& collection) const {
    const auto* value = findChild<QLabel*>(QStringLiteral("fhirVitalValue:") + QString::fromStdString(collection));
    return value ? value->text() : QString();
}

// Rewrites the value of each sign from the holder, so it serves equally for the first fill, for
// fetched values and for cleared ones.
void FhirPatientVitalSign::render() {
    for (const auto& sign : FhirPatientVitalSignProvider::kSigns)
        if (auto* value = findChild<QLabel*>(QStringLiteral("fhirVitalValue:") + QLatin1String(sign.collection)))
            value->setText(QString::fromStdString(holder_.getValue(sign.collection)));
}

void FhirPatientVitalSign::setEncounter(std::optional<std::string> encounterId, std::optional<FhirReference> subject) {
    // The holder answers whether this is another encounter. For the same one nothing is asked
    // again.
    if (holder_.setEncounter(std::move(encounterId), std::move(subject))) (void)holder_.init();
}

void FhirPatientVitalSign::showFullHistoryDialog() {
    const std::optional<std::string> patientId = holder_.patientId();
    // Without a patient id there is no history to ask for, so the tap has no effect.
    if (!patientId) return;
    // Not awaited: the dialog runs on its own and answers nothing.
    (void)showModal(new PatientVitalSignHistory(window(), *patientId));
}

// A plain widget ignores a press and lets it go on to its parent, and the release would then go
// there as well. Accepting it here brings the release to this strip.
void FhirPatientVitalSign::mousePressEvent(QMouseEvent* event) { event->accept(); }

void FhirPatientVitalSign::mouseReleaseEvent(QMouseEvent* event) {
    // The history opens on release, so dragging off the strip before letting go cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    showFullHistoryDialog();
}

// ---- views over a fetched page

FhirLinkedDetails::FhirLinkedDetails(QWidget* parent) : QWidget(parent) { column_ = HIS_LOCAL::newColumn(this); }

// The holder is a member of the derived view and does not exist yet while this base is
// constructed, hence the separate call. The pointer is not owned. It must be set before the first
// show, because the fetch and renderCard() use it without a check.
void FhirLinkedDetails::attach(FhirLinkedPageProvider& holder) {
    linked_ = &holder;
    connect(linked_, &FhirLinkedPageProvider::changed, this, &FhirLinkedDetails::renderCard);
}

void FhirLinkedDetails::placeRecordPart(QWidget* part, int index) {
    // Deleting the old part also takes it out of the layout, so the index counts the column
    // without it. The first call deletes null, which does nothing.
    delete recordPart_;
    recordPart_ = part;
    column_->insertWidget(index, part);
}

void FhirLinkedDetails::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag keeps later ones from
    // fetching anew.
    if (started_) return;
    started_ = true;
    // The fetch waits for the event loop, so its changes do not rebuild widgets in the middle of
    // the show. With this view as the timer's context, deleting the view first cancels the call.
    QTimer::singleShot(0, this, [this] { (void)linked_->init(); });
}

void FhirLinkedDetails::fetchAgain() {
    // Before the first show nothing is fetched here; the first show will fetch for whichever
    // record the holder has by then.
    if (started_) (void)linked_->init();
}

void FhirLinkedDetails::renderCard() {
    // The table is a child of the card and goes with it, so both pointers are cleared before the
    // early return. Anyone holding card() or table() must ask again after each change.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
    if (!linked_->hasPage()) return;
    // Columns and rows come from the derived view's overrides. They are still pure while the base
    // is being constructed, so this may run only after that.
    std::tie(card_, table_) = HIS_LOCAL::requestCard(cardTable(), cardRows(), linked_->loading(), this);
    column_->addWidget(card_);
}

// ---- encounter

std::shared_ptr<AppTableMeta> FhirEncounterDetails::serviceRequestTable() {
    using R = FhirServiceRequest;
    // The numbers do not follow the order of the list: Priority has 5 and Status 3. Keep each
    // number with its column when editing.
    return HIS_LOCAL::gridMeta({
        {0, recordColumn<R>("code/display", "Name", [](const R& r) { return r.code ? r.code->shownText() : std::string(); })},
        {1, recordColumn<R>("requester/display", "Requested", [](const R& r) { return nested(r.requester, &FhirReference::display); })},
        {2, recordColumn<R>("performerGroup", "Performer", &R::performerGroup)},
        {5, recordColumn<R>("priority", "Priority", &R::priority)},
        {3, recordColumn<R>("status", "Status", [](const R& r) { return r.status; }, EnumTableColumnType::statusText)},
    });
}

FhirEncounterDetails::FhirEncounterDetails(FhirEncounter encounter, QWidget* parent)
    : FhirLinkedDetails(parent), holder_(std::move(encounter)) {
    setObjectName(QStringLiteral("fhirEncounterDetails"));
    attach(holder_);
    // The parameter has been moved into the holder by now, so the id and subject are read back
    // from there.
    strip_ = new FhirPatientVitalSign(holder_.encounter().id, holder_.encounter().subject, this);
    column()->addWidget(strip_);
    // Index 1 places the record part below the strip, which was added first and stays in place
    // when the record changes.
    placeRecordPart(buildRecordPart(), 1);
}

TableRows FhirEncounterDetails::cardRows() const {
    TableRows rows;
    for (const FhirServiceRequest& request : holder_.serviceRequests()) rows.push_back(TableRow::of(request));
    return rows;
}

// Reads everything from the holder, so a new record has to be stored there before this is called.
// Location, type and service type are lists in the record, and only their first entry is shown.
QWidget* FhirEncounterDetails::buildRecordPart() {
    auto* part = new QWidget(this);
    part->setObjectName(QStringLiteral("fhirEncounterRecord"));
    const FhirEncounter& e = holder_.encounter();
    auto* column = HIS_LOCAL::newColumn(part);
    column->addWidget(new FhirParticipantWidget(e.participant, part));

    QHBoxLayout* provider = HIS_LOCAL::newRow(column);
    addFhirLabelledValue(provider, translate("Service_provider"),
                         fhirText(e.serviceProvider ? e.serviceProvider->display : std::nullopt), "serviceProvider", part);
    provider->addStretch(1);
    // The empty check comes first because front() on an empty list is undefined; the display text
    // is then guarded separately, as the location itself may be absent.
    const std::optional<FhirReference> place = e.location.empty() ? std::nullopt : e.location.front().location;
    addFhirLabelledValue(provider, translate("Location"), fhirText(place ? place->display : std::nullopt), "location", part);

    if (!e.type.empty()) column->addWidget(new FhirCodeWidget(e.type.front(), part));

    QHBoxLayout* service = HIS_LOCAL::newRow(column);
    const std::optional<FhirReference> serviceType = e.serviceType.empty() ? std::nullopt : e.serviceType.front().reference;
    addFhirLabelledValue(service, translate("Service_type"), fhirText(serviceType ? serviceType->display : std::nullopt),
                         "serviceType", part);
    service->addStretch(1);
    addFhirLabelledValue(service, translate("Duration"), HIS_LOCAL::lengthText(e.length), "duration", part);

    QHBoxLayout* planned = HIS_LOCAL::newRow(column);
    addFhirLabelledValue(planned, translate("Planned_start_date"), fhirDateText(e.plannedStartDate), "plannedStartDate", part);
    planned->addStretch(1);
    addFhirLabelledValue(planned, translate("Planned_end_date"), fhirDateText(e.plannedEndDate), "plannedEndDate", part);

    QHBoxLayout* actual = HIS_LOCAL::newRow(column);
    addFhirLabelledValue(actual, translate("Actual_start_date"),
                         fhirDateText(e.actualPeriod ? e.actualPeriod->start : std::nullopt), "actualStartDate", part);
    actual->addStretch(1);
    addFhirLabelledValue(actual, translate("Actual_end_date"),
                         fhirDateText(e.actualPeriod ? e.actualPeriod->end : std::nullopt), "actualEndDate", part);

    QHBoxLayout* status = HIS_LOCAL::newRow(column);
    // A status without a known label is shown as it was sent. The colour is the brand colour
    // whatever the status, unlike in the appointment view.
    HIS_LOCAL::addStatus(status, statusMap().label(e.status.value_or("")).value_or(fhirText(e.status)),
                         QColor::fromRgba(kBrandColor), part);
    status->addStretch(1);
    return part;
}

void FhirEncounterDetails::setRecord(FhirEncounter encounter) {
    // The id and subject are copied now because the encounter is moved into the holder two lines
    // further down.
    const std::optional<std::string> id = encounter.id;
    const std::optional<FhirReference> subject = encounter.subject;
    // The holder refuses a record it regards as the same, and then the widgets stay untouched.
    if (!holder_.setRecord(std::move(encounter))) return;
    // The strip asks for its values at once, even if this view was never shown, whereas
    // fetchAgain() waits for the first show.
    strip_->setEncounter(id, subject);
    placeRecordPart(buildRecordPart(), 1);
    fetchAgain();
}

// ---- appointment

std::shared_ptr<AppTableMeta> FhirAppointmentDetails::responseTable() {
    using L = LcMapData;
    // The rows are raw documents, so each getter goes through the tolerant helpers and a missing
    // field becomes a blank cell.
    return HIS_LOCAL::gridMeta({
        {0, recordColumn<L>("data/participantType", "Name",
                            [](const L& r) { return HIS_LOCAL::firstConceptText(r.data, "participantType"); })},
        {1, recordColumn<L>("data/appointment/display", "Requested",
                            [](const L& r) { return HIS_LOCAL::textAt(HIS_LOCAL::objectAt(r.data, "appointment"), "display"); })},
        {2, recordColumn<L>("data/actor/display", "Performer", [](const L& r) { return HIS_LOCAL::actorText(r.data, false); })},
        {4, recordColumn<L>("data/actor", "Location", [](const L& r) { return HIS_LOCAL::actorText(r.data, true); })},
        {3, recordColumn<L>("data/participantStatus", "Status",
                            [](const L& r) { return HIS_LOCAL::textAt(&r.data, "participantStatus"); },
                            EnumTableColumnType::status)},
    });
}

FhirAppointmentDetails::FhirAppointmentDetails(FhirAppointment appointment, QWidget* parent)
    : FhirLinkedDetails(parent), holder_(std::move(appointment)) {
    setObjectName(QStringLiteral("fhirAppointmentDetails"));
    attach(holder_);
    // There is no strip above it, so the record part takes index 0 and a card, once made, follows
    // it.
    placeRecordPart(buildRecordPart(), 0);
}

TableRows FhirAppointmentDetails::cardRows() const {
    TableRows rows;
    for (const LcMapData& response : holder_.responses()) rows.push_back(TableRow::of(response));
    return rows;
}

QWidget* FhirAppointmentDetails::buildRecordPart() {
    auto* part = new QWidget(this);
    part->setObjectName(QStringLiteral("fhirAppointmentRecord"));
    const FhirAppointment& a = holder_.appointment();
    auto* column = HIS_LOCAL::newColumn(part);
    column->addWidget(new FhirParticipantWidget(a.participant, part));

    QHBoxLayout* times = HIS_LOCAL::newRow(column);
    addFhirLabelledValue(times, translate("Start_date"), fhirDateText(a.start), "start", part);
    times->addStretch(1);
    addFhirLabelledValue(times, translate("End_date"), fhirDateText(a.end), "end", part);
    times->addStretch(1);
    addFhirLabelledValue(times, translate("Duration"), HIS_LOCAL::numberText(a.minutesDuration), "minutesDuration", part);

    QHBoxLayout* status = HIS_LOCAL::newRow(column);
    const std::string code = a.status.value_or("");
    const std::optional<Argb> color = colorOfLowered(appointmentStatusColor(), QString::fromStdString(code));
    // An unknown status gets an empty label, not the code as sent, and a status without a colour
    // of its own falls back to the brand colour.
    HIS_LOCAL::addStatus(status, statusMap().label(code).value_or(QString()), QColor::fromRgba(color.value_or(kBrandColor)),
                         part);
    status->addStretch(1);
    // The specialty stands after the stretch and so at the far end of the row; without one the
    // status is alone there.
    if (!a.specialty.empty())
        addFhirLabelledValue(status, translate("Specialty"), QString::fromStdString(a.specialty.front().getAllDisplay()),
                             "specialty", part);

    AppFormField::Options description;
    description.label = translate("Description");
    description.initialValue = fhirText(a.description);
    // The form field serves only to show the description here, so it is disabled and has no change
    // handler.
    description.enabled = false;
    description.maxLines = HIS_LOCAL::kDescriptionLines;
    auto* field = new AppFormField(std::move(description), nullptr, part);
    field->setObjectName(QStringLiteral("fhirAppointmentDescription"));
    column->addWidget(field);
    return part;
}

void FhirAppointmentDetails::setRecord(FhirAppointment appointment) {
    // The holder takes the record first, because buildRecordPart() reads it from there; a refused
    // record ends the call before anything is rebuilt.
    if (!holder_.setRecord(std::move(appointment))) return;
    placeRecordPart(buildRecordPart(), 0);
    fetchAgain();
}

} // namespace his

#include "moc_fhir_detail_views.cpp"
