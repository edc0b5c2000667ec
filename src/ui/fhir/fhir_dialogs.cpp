/*
 * Provides two modal dialogs: one lists hospitals and answers the one chosen, the other lists a
 * patient's batches, follows their progress and answers a hospital as well. Each keeps its state
 * in a holder, passes clicks on to it and redraws from its change signal. The batch dialog can
 * open the hospital dialog and asks for its batches again after a choice. A hospital leaves a
 * dialog as JSON text and is read back in the static open(), so both conversions must match. The
 * batch dialog also tells its holder when it is shown, hidden, settled or destroyed.
 */
#include "ui/fhir/fhir_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QUrl>

#include "core/base/json_parse.h"
#include "core/app/table/table_meta.h"
#include "core/net/picture_cache.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/fhir/emr_fhir_tab.h"
#include "ui/fhir/fhir_value_widgets.h"
#include "ui/patient/patient_profile.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kLogoSize = 50;
constexpr int kRowHeight = 34;
constexpr int kPageRows = 10;
// Room for a page of rows, the column header and, in the batch list, the group headers.
constexpr int kHospitalTableHeight = 48 + kPageRows * (kRowHeight + 1);
// The rows' part is doubled to count up to one group header for each row: 48 + 2 * 10 * 35 = 748,
// against 398 for the hospitals.
constexpr int kBatchTableHeight = 48 + 2 * kPageRows * (kRowHeight + 1);

// An absent text becomes the empty one, so the callers need no check of their own.
QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// A table that shows its rows as given, ten to a page, without the page bar.
std::shared_ptr<AppTableMeta> localTable(TableColumns columns, bool toolRow) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->columns = std::move(columns);
    meta->rowHeight = kRowHeight;
    meta->itemCount = kPageRows;
    meta->showPagination = false;
    meta->showSearch = false;
    // Only the batch list asks for the tool row; the hospital list goes without it.
    meta->hideToolbar = !toolRow;
    return meta;
}

// The record type put in here is the one the cell builders ask back with as<R>(). Asking for
// another type is why they check for null.
template <class R> TableRows rowsOf(const std::vector<R>& records) {
    TableRows rows;
    rows.reserve(records.size());
    for (const auto& record : records) rows.push_back(TableRow::of(record));
    return rows;
}

// A cell widget centred in its cell.
QWidget* centred(QWidget* child) {
    // The box has no parent yet, so whoever takes the cell has to own it; the child passes to the
    // box through the layout.
    auto* box = new QWidget();
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, Qt::AlignCenter);
    // The box's name is derived from the child's, so the child must be named before it is passed
    // in.
    box->setObjectName(child->objectName() + QStringLiteral("Cell"));
    return box;
}

} // namespace HIS_LOCAL
} // namespace

// A modal answers with a QVariant, so the hospital travels as JSON text. fhirHospitalOfAnswer() is
// the reverse and has to accept whatever toJson() writes.
QVariant fhirHospitalAnswer(const FhirHospital& hospital) {
    return QVariant(QString::fromStdString(hospital.toJson().dump()));
}

std::optional<FhirHospital> fhirHospitalOfAnswer(const std::optional<QVariant>& answer) {
    // No answer means the dialog was left without a choice. Text that cannot be parsed or turned
    // into a hospital is treated the same way, so callers have a single case to handle.
    if (!answer) return std::nullopt;
    try {
        return FhirHospital::fromJson(parseJsonOrThrow(answer->toString().toStdString()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

FhirHospitalLogo::FhirHospitalLogo(const std::optional<std::string>& address, bool errorIcon, QWidget* parent)
    : QWidget(parent), errorIcon_(errorIcon) {
    setObjectName(QStringLiteral("fhirHospitalLogo"));
    setFixedSize(HIS_LOCAL::kLogoSize, HIS_LOCAL::kLogoSize);
    const QUrl url(HIS_LOCAL::text(address));
    // The pointer and address are parameters and not captures: a coroutine copies its parameters
    // into its frame, while captures would be gone with the temporary lambda at the first
    // suspension.
    [](QPointer<FhirHospitalLogo> self, QUrl url) -> QCoro::Task<void> {
        const std::optional<QByteArray> bytes = co_await PictureCache::load(url);
        // The logo is a table cell and may be deleted while the picture loads, so nothing of it
        // may be touched before this check.
        if (!self) co_return;
        QPixmap picture;
        // Missing bytes and bytes that are no readable picture both count as failed. Until one of
        // the two is set, paintEvent() draws nothing.
        if (bytes && picture.loadFromData(*bytes)) self->picture_ = picture;
        else self->failed_ = true;
        self->update();
        // Sent last, so a listener already finds the outcome stored.
        emit self->settled();
    }(QPointer<FhirHospitalLogo>(this), url);
}

void FhirHospitalLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture_.isNull()) {
        // The picture keeps its proportions and is centred: one of 100 by 50 is scaled to 50 by 25
        // and drawn at x 0, y 12.
        const QPixmap scaled = picture_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    } else if (failed_ && errorIcon_) {
        // The inset of 10 on each side leaves a 30 by 30 icon in the box of 50. Without errorIcon_
        // a failed logo stays blank.
        Glyph::paint(painter, QRectF(rect()).adjusted(10, 10, -10, -10), Glyph::errorOutline, theme::current().danger);
    }
}

FhirChooseHospitalDialog::FhirChooseHospitalDialog(QWidget* parent, std::string nationalityId)
    : DivavEduvAlertDialog(parent, translate("Hospitals")), holder_(std::move(nationalityId)) {
    setObjectName(QStringLiteral("fhirChooseHospitalDialog"));
    setBodyWidthFactor(kWidthShare);
    // The table and the confirm button must both exist before render() is first called, since it
    // uses them without a check.
    buildTable();
    close_ = new AppOutlinedButton(translate("Close"), [this] { leave(); }, this);
    close_->setObjectName(QStringLiteral("fhirHospitalsClose"));
    confirm_ = new AppSolidButton(translate("Confirm"), [this] { return confirm(); }, this);
    confirm_->setObjectName(QStringLiteral("fhirHospitalsConfirm"));
    setActions({close_, confirm_});
    // Connected before the hospitals are asked for, so no change from that request is missed.
    connect(&holder_, &FhirChooseHospitalProvider::changed, this, &FhirChooseHospitalDialog::render);
    render();
    (void)holder_.getHospitals();
}

void FhirChooseHospitalDialog::buildTable() {
    using H = FhirHospital;
    AppTableColumnMeta choose = readOnlyColumn("", "Choose", EnumTableColumnType::string, 70);
    choose.cellBuilder = [this](const TableRow& row) -> QObject* {
        const H* hospital = row.as<H>();
        if (!hospital) return nullptr;
        const std::string id = hospital->id.value_or("");
        // An absent id can equal an absent choice, so the second condition keeps hospitals without
        // an id from appearing ticked while nothing is chosen.
        auto* box = new AppCheckbox(holder_.chosenHospitalId() == hospital->id && hospital->id,
                                    [this, id](bool ticked) { holder_.tick(id, ticked); });
        box->setObjectName(QStringLiteral("fhirHospitalChoose"));
        return HIS_LOCAL::centred(box);
    };
    AppTableColumnMeta logo = readOnlyColumn("", "Logo", EnumTableColumnType::string, 100);
    logo.cellBuilder = [](const TableRow& row) -> QObject* {
        const H* hospital = row.as<H>();
        // Here a logo that fails to load shows the error icon; in the batch list it stays blank.
        return hospital ? HIS_LOCAL::centred(new FhirHospitalLogo(hospital->logo, true)) : nullptr;
    };
    auto meta = HIS_LOCAL::localTable(
        {{1, std::move(choose)},
         {2, std::move(logo)},
         {3, recordColumn<H>("name", "Name", &H::name)},
         // The hospital's telephone is its contact.
         {4, recordColumn<H>("contact", "Contact", &H::phone)},
         {5, recordColumn<H>("address", "Address", &H::address)},
         {6, recordColumn<H>("email", "Email", &H::email)}},
        false);
    AppTable::Options options;
    options.isLoading = true;
    options.height = HIS_LOCAL::kHospitalTableHeight;
    table_ = new AppTable(std::move(meta), std::move(options), body());
    table_->setObjectName(QStringLiteral("fhirHospitalsTable"));
    addChild(table_);
}

void FhirChooseHospitalDialog::render() {
    // The rows are replaced on each change, which also remakes the checkboxes. That is how ticking
    // one hospital clears the mark on another.
    table_->setRows(HIS_LOCAL::rowsOf(holder_.hospitals()));
    table_->setLoading(holder_.loading());
    // Without a chosen hospital there is nothing to confirm, so the button is hidden and not
    // merely disabled.
    confirm_->setVisible(holder_.chosenHospital() != nullptr);
}

QCoro::Task<void> FhirChooseHospitalDialog::confirm() {
    // The dialog can be closed and deleted while the holder is still confirming, so it is watched
    // from before the wait.
    QPointer<FhirChooseHospitalDialog> self(this);
    const std::optional<FhirHospital> hospital = co_await holder_.confirm();
    // When the holder answers no hospital the dialog stays open and the user can choose again or
    // close it.
    if (self && hospital) leave(fhirHospitalAnswer(*hospital));
}

QCoro::Task<std::optional<FhirHospital>> FhirChooseHospitalDialog::open(QWidget* parent, std::string nationalityId) {
    // The dialog's answer is empty after Close and is then passed on as no hospital.
    co_return fhirHospitalOfAnswer(co_await showModal(new FhirChooseHospitalDialog(parent, std::move(nationalityId))));
}

FhirBatchListDialog::FhirBatchListDialog(QWidget* parent, std::optional<FhirPatient> patient,
                                         std::chrono::milliseconds pollInterval)
    : DivavEduvAlertDialog(parent, translate("Batches")), holder_(std::move(patient)) {
    setObjectName(QStringLiteral("fhirBatchListDialog"));
    setBodyWidthFactor(kWidthShare);
    // Set before start(), so the first round of polling already uses this interval.
    holder_.setPollInterval(pollInterval);
    // The build order is the order on screen: the header, the notice that polling has stopped,
    // then the table.
    buildHeader();
    pollStopped_ = new FhirPollStopped([this] { holder_.retryPoll(); }, body());
    addChild(pollStopped_);
    buildTable();
    close_ = new AppOutlinedButton(translate("Close"), [this] { leave(); }, this);
    close_->setObjectName(QStringLiteral("fhirBatchesClose"));
    confirm_ = new AppSolidButton(translate("Confirm"), [this]() -> QCoro::Task<void> {
        // The condition is tested again at the click, because the hospital pointer is dereferenced
        // straight after it.
        if (holder_.canConfirm()) leave(fhirHospitalAnswer(*holder_.chosenHospital()));
        co_return;
    }, this);
    confirm_->setObjectName(QStringLiteral("fhirBatchesConfirm"));
    setActions({close_, confirm_});
    connect(&holder_, &FhirBatchListProvider::changed, this, &FhirBatchListDialog::render);
    // Polling ends as soon as the dialog has its answer and does not wait for the widget to be
    // deleted.
    connect(this, &ModalSurface::settled, this, [this] { holder_.stop(); });
    (void)holder_.start();
    // Shows whatever start() has already set, and runs only now that the widgets it touches are
    // made.
    render();
}

// Covers a dialog deleted without settling. After a normal close stop() runs a second time, so it
// has to stand being called twice.
FhirBatchListDialog::~FhirBatchListDialog() { holder_.stop(); }

void FhirBatchListDialog::showEvent(QShowEvent* event) {
    DivavEduvAlertDialog::showEvent(event);
    // The holder learns of each show and hide through this pair, so the two calls must stay
    // matched.
    holder_.setScreenShown(true);
}

void FhirBatchListDialog::hideEvent(QHideEvent* event) {
    holder_.setScreenShown(false);
    DivavEduvAlertDialog::hideEvent(event);
}

void FhirBatchListDialog::buildHeader() {
    auto* row = new QWidget(body());
    row->setObjectName(QStringLiteral("fhirBatchesHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.sm);
    AppFormField::Options field;
    field.label = translate("National_ID");
    // Whether the id can be edited is asked once, when the header is built; a later change in the
    // holder does not reach the field.
    field.readOnly = !holder_.nationalIdEditable();
    // Typing goes to the holder, and render() writes back only a text that differs, which keeps
    // the two from chasing each other.
    field.onChanged = [this](const QString& text) { holder_.setNationalId(text); };
    nationalId_ = new AppFormField(std::move(field), nullptr, row);
    nationalId_->setObjectName(QStringLiteral("fhirBatchesNationalId"));
    layout->addWidget(nationalId_, 1);
    chooseHospital_ = new AppOutlinedButton(translate("Choose_hospital"), [this] { (void)chooseHospital(); }, row);
    chooseHospital_->setObjectName(QStringLiteral("fhirBatchesChooseHospital"));
    layout->addWidget(chooseHospital_, 0, Qt::AlignBottom);
    addChild(row);
}

void FhirBatchListDialog::buildTable() {
    using B = FhirBatch;
    AppTableColumnMeta logo = readOnlyColumn("", "Hospital_logo", EnumTableColumnType::string, 100);
    logo.cellBuilder = [](const TableRow& row) -> QObject* {
        const B* batch = row.as<B>();
        if (!batch) return nullptr;
        return HIS_LOCAL::centred(
            new FhirHospitalLogo(batch->hospitalInfo ? batch->hospitalInfo->logo : std::nullopt, false));
    };
    AppTableColumnMeta status = readOnlyColumn("status", "Status", EnumTableColumnType::statusText);
    status.colors = fhirBatchStatusColor();
    AppTableColumnMeta action = readOnlyColumn("", "", EnumTableColumnType::action, 40);
    action.cellBuilder = [this](const TableRow& row) -> QObject* {
        const B* batch = row.as<B>();
        // The cell depends on the batch's status alone, so the new rows set at each change bring
        // it up to date.
        return batch ? actionCell(*batch) : nullptr;
    };
    // The grouping's key: the batch's patient id, "" when it has none.
    AppTableColumnMeta patient = recordColumn<B>("patientId", "Patient", [](const B& b) { return b.patientId.value_or(""); });
    // The column exists only to group by and is not shown; the group header tells the patient
    // instead.
    patient.show = false;
    auto meta = HIS_LOCAL::localTable({{1, std::move(logo)},
                                       {2, readOnlyColumn("hospital/name", "Hospital_name")},
                                       {3, readOnlyColumn("hospital/address", "Hospital_address")},
                                       {4, readOnlyColumn("hospital/phone", "Hospital_phone")},
                                       {5, readOnlyColumn("hospital/email", "Hospital_email")},
                                       {6, recordColumn<B>("createdAt", "Downloaded_at", &B::createdAt,
                                                           EnumTableColumnType::datetime)},
                                       {7, std::move(status)},
                                       {8, std::move(action)},
                                       {9, std::move(patient)}},
                                      true);
    // The second text must equal the key of the hidden patient column, or the grouping finds no
    // column to work on.
    meta->groupBy = DropdownItem(QStringLiteral("Patient"), QStringLiteral("patientId"));
    meta->groupHeaderBuilder = [this](const DropdownItem& group) -> QObject* {
        // The group's value is the batch's patient id. Batches without one share the group with
        // the empty id.
        return groupHeader(group.value.value_or(QString()).toStdString());
    };
    // A tap on the row is left to the holder, whose state then decides whether Confirm appears.
    meta->onTap = onRow<B>([this](const B& batch) { holder_.tapBatch(batch); });
    AppTable::Options options;
    options.height = HIS_LOCAL::kBatchTableHeight;
    table_ = new AppTable(std::move(meta), std::move(options), body());
    table_->setObjectName(QStringLiteral("fhirBatchesTable"));
    addChild(table_);
}

// Gives a spinner while a batch is under way, a button to fetch again after a failure, and a view
// button once it is complete. Null leaves the cell empty.
QWidget* FhirBatchListDialog::actionCell(const FhirBatch& batch) {
    switch (batch.batchStatus()) {
    case FhirBatchStatus::Pending:
    case FhirBatchStatus::InProgress: {
        auto* spinner = new AppLoadingAnimation(15, 15);
        spinner->setObjectName(QStringLiteral("fhirBatchBusy"));
        return HIS_LOCAL::centred(spinner);
    }
    case FhirBatchStatus::Failed: {
        AppIconButton::Options options;
        options.colorRole = &theme::Tokens::primaryTone;
        options.width = options.height = 32;
        // The handler keeps its own copy of the batch, because the row it came from is replaced at
        // the next render().
        auto* again = new AppIconButton(Glyph::refresh, [this, batch] { (void)holder_.fetchAgain(batch); }, options);
        again->setObjectName(QStringLiteral("fhirBatchFetchAgain"));
        return HIS_LOCAL::centred(again);
    }
    case FhirBatchStatus::Completed:
        // The view needs the hospital to open its tab, so a completed batch without one gets no
        // button.
        if (batch.hospitalInfo) {
            AppIconButton::Options options;
            options.colorRole = &theme::Tokens::primaryTone;
            options.width = options.height = 32;
            auto* view = new AppIconButton(Glyph::openRecord, [this, batch] { (void)viewBatch(batch); }, options);
            view->setObjectName(QStringLiteral("fhirBatchView"));
            return HIS_LOCAL::centred(view);
        }
        return nullptr;
    case FhirBatchStatus::Unknown:
        return nullptr;
    }
    // Each case above returns, so this is reached only by a value outside the enumerators.
    return nullptr;
}

QWidget* FhirBatchListDialog::groupHeader(const std::string& batchPatientId) {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("fhirBatchGroupHeader"));
    header->setFixedHeight(kGroupHeaderHeight);
    // A plain widget does not paint its background by itself; with this on, the window colour set
    // below fills the header.
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, theme::current().tileFill);
    header->setPalette(palette);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(theme::current().space.sm, 0, theme::current().space.sm, 0);
    layout->setSpacing(theme::current().space.md);
    // Either pointer can be null: the patient may not be known to the holder, and the first batch
    // serves only as a source for the name.
    const Patient* patient = holder_.patientOf(batchPatientId);
    const FhirBatch* first = holder_.firstBatchOf(batchPatientId);
    QString name;
    if (patient) name = QString::fromStdString(patient->fullName());
    // Also used when the patient is known but the full name is empty.
    if (name.isEmpty() && first) name = HIS_LOCAL::text(first->patientRd);
    QFont bold = header->font();
    bold.setPointSize(12);
    bold.setBold(true);
    // The texts and the names below run in step by index. Without a patient the code and age are
    // empty, yet their labels are still made.
    const QString parts[] = {name, patient ? HIS_LOCAL::text(patient->code) : QString(),
                             patient ? QString::fromStdString(patient->getFullAge()) : QString()};
    const char* names[] = {"fhirBatchGroupName", "fhirBatchGroupCode", "fhirBatchGroupAge"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(parts[i], header);
        label->setObjectName(QLatin1String(names[i]));
        label->setFont(bold);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    // The profile is opened by id, so a group without a known patient or id has no button.
    if (patient && patient->id) {
        // Copied for the handler, since the patient belongs to the holder and may be gone by the
        // time of the click.
        const std::string id = *patient->id;
        auto* view = new AppOutlinedButton(translate("View"), [this, id] { (void)showPatient(id); }, header);
        view->setObjectName(QStringLiteral("fhirBatchGroupView"));
        layout->addWidget(view);
    }
    return header;
}

void FhirBatchListDialog::render() {
    // Setting a text moves the cursor to the end, so rewriting an equal one would disturb the user
    // while typing.
    if (nationalId_->text() != holder_.nationalId()) nationalId_->editor()->setText(holder_.nationalId());
    table_->setRows(HIS_LOCAL::rowsOf(holder_.batches()));
    // The notice's button leads back to retryPoll(), and the next change then updates the notice
    // here.
    pollStopped_->setStopped(holder_.pollStopped(), holder_.pollError());
    // The button follows the same canConfirm() that its handler tests.
    confirm_->setVisible(holder_.canConfirm());
}

QCoro::Task<void> FhirBatchListDialog::chooseHospital() {
    const std::optional<std::string> nationalId = holder_.nationalIdForChoice();
    // Without a national id that the holder accepts for the choice, the hospital dialog is not
    // opened.
    if (!nationalId) co_return;
    QPointer<FhirBatchListDialog> self(this);
    const std::optional<FhirHospital> hospital = co_await FhirChooseHospitalDialog::open(this, *nationalId);
    // Both conditions matter: this dialog may have been deleted meanwhile, and a closed hospital
    // dialog leaves the list as it is.
    if (self && hospital) co_await holder_.getBatches();
}

QCoro::Task<void> FhirBatchListDialog::viewBatch(FhirBatch batch) {
    // Opened on top of this dialog, which stays as it was; the result is only waited for and not
    // used.
    auto* data = new DivavEduvAlertDialog(this, translate("Data"));
    data->setObjectName(QStringLiteral("fhirBatchData"));
    data->setBodyWidthFactor(kWidthShare);
    auto* tab = new EmrFhirTab(batch.patientId, batch.hospitalInfo, data->body());
    // The tab's box: 0.6 of the window's height.
    if (const QWidget* top = window()) tab->setMinimumHeight(int(top->height() * kDataHeightShare));
    data->addChild(tab);
    co_await showModal(data);
}

// Only the id is handed over. The profile dialog opens over the batch list and gives nothing back
// to it.
QCoro::Task<void> FhirBatchListDialog::showPatient(std::string patientId) {
    PatientProfile::Options options;
    options.id = QString::fromStdString(patientId);
    co_await PatientProfileDialog::open(this, std::move(options));
}

QCoro::Task<std::optional<FhirHospital>> FhirBatchListDialog::open(QWidget* parent, std::optional<FhirPatient> patient) {
    // The hospital is the one chosen in this dialog's holder at Confirm; closing by the other
    // button gives none.
    co_return fhirHospitalOfAnswer(co_await showModal(new FhirBatchListDialog(parent, std::move(patient))));
}

} // namespace his

#include "moc_fhir_dialogs.cpp"
