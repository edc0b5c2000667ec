/*
 * Lists medication usages under their times and lets the user record an active one as given,
 * skipped or refused, or print labels. A tile reports an action word: "given" leads through a
 * confirmation to an order request, the other words through a note to a usage update. These flows
 * and printing share busy_, which refuses a second start while one is waiting. Each keeps a
 * guarded pointer and checks it after every wait, since the dialog may be gone by then, and emits
 * actionEnded when it finishes with the dialog still there.
 */
#include "ui/orders/emr_medication_details_dialog.h"

#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/base/notifier.h"
#include "core/billing/billing_repos.h"
#include "core/directory/practitioner.h"
#include "core/erp/drug.h"
#include "core/inpatient/ipd_repo.h"
#include "core/orders/order_bodies.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/pharmacy/label_prints.h"
#include "ui/theme/medication_palette.h"
#include "ui/theme/theme.h"

// Warnings and above are logged by default; lower levels have to be switched on for this category.
Q_LOGGING_CATEGORY(medicationDetailsLog, "his.orders.medication", QtWarningMsg)

namespace his {
namespace {
namespace HIS_LOCAL {

// The action words and, in the same order, their labels' keys.
constexpr const char* kActionWords[] = {"given", "skipped", "refused"};
// Paired with kActionWords by index, so a new word needs its key at the same position.
constexpr const char* kActionTextKeys[] = {"Given", "Skipped", "Refused"};

constexpr int kIconSize = 22;

QString actionText(const char* word) {
    // The words are compared as string_view, since comparing the pointers would only compare
    // addresses. "skipped" matches at index 1 and gives the translation of "Skipped" in capitals.
    for (std::size_t i = 0; i < std::size(kActionWords); ++i)
        if (std::string_view(kActionWords[i]) == word) return translate(kActionTextKeys[i]).toUpper();
    // A word outside the table is shown as it is, in capitals.
    return QString::fromLatin1(word).toUpper();
}

QLabel* text(const QString& value, const char* name, QWidget* parent, const theme::TextStyle& style) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(theme::fontFor(theme::current(), style));
    // Wrapping is the default for the labels made here; a caller that needs a single line turns it
    // off afterwards.
    label->setWordWrap(true);
    return label;
}

// The session's practitioner; none without a session or when it cannot be fetched.
QCoro::Task<std::shared_ptr<const Practitioner>> signedInPractitioner() {
    AppProviders* providers = AppProviders::current();
    if (!providers) co_return std::shared_ptr<const Practitioner>();
    std::shared_ptr<const Practitioner> practitioner = co_await providers->app().getLoggedUser();
    // A practitioner without an id counts as nobody signed in. Callers rely on this and read the
    // id without checking it.
    if (practitioner && (!practitioner->id || practitioner->id->empty())) co_return std::shared_ptr<const Practitioner>();
    co_return practitioner;
}

// The administration recorded as one completed order line of the visit.
CreateBodyMultipleOrder givenBody(const ProductUsage& usage, const std::string& practitionerId,
                                  const std::optional<std::string>& visitId) {
    OrderDetailComplete line;
    line.serviceId = usage.serviceId;
    line.practitionerId = practitionerId;
    line.primary = false;
    // A value the usage lacks is sent as an explicit JSON null, so the field is still present in
    // the line.
    const auto orNull = [](const auto& value) { return value ? Json(*value) : Json(); };
    line.extraFields.set("usedById", Json(practitionerId));
    line.extraFields.set("bodySite", orNull(usage.usedBodySite));
    line.extraFields.set("isDisposed", orNull(usage.isDisposed));
    line.extraFields.set("witness", orNull(usage.witness));
    line.extraFields.set("sideEffect", orNull(usage.sideEffect));
    // The time is taken when the body is built, in local time, and not when the request goes out.
    line.extraFields.set("usedDate", Json(Clock::now().toLocal().toIsoString()));
    line.extraFields.set("productUsageId", orNull(usage.id));
    line.extraFields.set("practitionerId", Json(practitionerId));
    CreateBodyMultipleOrder body({line}, usage.patientId);
    body.visitId = visitId;
    return body;
}

// The "message" the server's reply carries; none when it carries none.
std::optional<std::string> serverMessage(const ResponseMeta& reply) {
    if (!reply.body) return std::nullopt;
    // Text that does not parse must not stop the error path, so whatever is not an object simply
    // yields no message.
    const Json parsed = parseJsonOrDiscarded(*reply.body);
    if (!parsed.is_object()) return std::nullopt;
    const auto m = parsed.find("message");
    // Only a string is accepted: {"message": "No stock"} gives No stock, while {"message": 5}
    // gives none.
    if (m == parsed.end() || !m->is_string()) return std::nullopt;
    return m->get<std::string>();
}

// Reads the usages leniently: a missing or wrongly typed list gives an empty result, and the
// dialog then opens without tiles.
std::vector<ProductUsage> usagesOf(const Json& arguments) {
    std::vector<ProductUsage> out;
    if (!arguments.is_object() || !arguments.contains("productUsages") || !arguments["productUsages"].is_array())
        return out;
    for (const Json& item : arguments["productUsages"]) {
        // The try sits inside the loop, so one unreadable usage is logged and skipped while the
        // others are kept.
        try {
            out.push_back(ProductUsage::fromJson(item));
        } catch (const std::exception& error) {
            qCWarning(medicationDetailsLog) << "A usage handed to the medication details does not read:" << error.what();
        }
    }
    return out;
}

// An absent key and a value of another type are treated alike, as no text.
std::optional<std::string> textOf(const Json& arguments, const char* key) {
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_string()) return std::nullopt;
    return arguments[key].get<std::string>();
}

std::optional<Patient> patientOf(const Json& arguments) {
    if (!arguments.is_object() || !arguments.contains("patient") || !arguments["patient"].is_object()) return std::nullopt;
    // An unreadable patient is logged and dropped, so the dialog still opens with its usages.
    try {
        return Patient::fromJson(arguments["patient"]);
    } catch (const std::exception& error) {
        qCWarning(medicationDetailsLog) << "The patient handed to the medication details does not read:" << error.what();
    }
    return std::nullopt;
}

// Takes the arguments by value, because the coroutine can outlive the caller's object while the
// dialog is open.
QCoro::Task<std::optional<Json>> open(QWidget* parent, Json arguments) {
    auto* dialog = new EmrMedicationDetailsDialog(parent, usagesOf(arguments), textOf(arguments, "visitId"),
                                                  patientOf(arguments));
    const std::optional<QVariant> answer = co_await showModal(dialog);
    // Closing without an answer gives no value; a recorded action leaves with true, which is
    // returned as JSON true.
    if (!answer) co_return std::nullopt;
    co_return Json(answer->toBool());
}

} // namespace HIS_LOCAL
} // namespace

// One action word sets the button's object name, its label and the property its fill is chosen by,
// so the word has to match the stylesheet as well as kActionWords.
ColoredBtn::ColoredBtn(uint glyph, const QColor& color, const char* word, std::function<void()> onPressed, QWidget* parent)
    : QToolButton(parent), color_(color) {
    setObjectName(QStringLiteral("coloredBtn:") + QString::fromLatin1(word));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFixedWidth(kWidth);
    setIcon(Glyph::icon(glyph, HIS_LOCAL::kIconSize, QColor::fromRgba(theme::medication::onAction)));
    setIconSize(QSize(HIS_LOCAL::kIconSize, HIS_LOCAL::kIconSize));
    setText(HIS_LOCAL::actionText(word));
    setCursor(Qt::PointingHandCursor);
    // Its fill is the action's, in the application's stylesheet.
    setProperty("medicationAction", QString::fromLatin1(word));
    // The callback is moved into the connection, which lives as long as the button; an empty
    // callback makes the press do nothing.
    connect(this, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
}

// Shows one usage, tolerating a missing prescription line or drug, and adds the action buttons
// only while the usage is active.
MedicationListTile::MedicationListTile(const ProductUsage& usage, OnAction onAction, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("medicationListTile"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, t.space.xs, 0, t.space.xs);
    row->setSpacing(t.space.sm);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(t.space.xxs);
    row->addLayout(texts, 1);

    // A shared empty line stands in when the usage has no prescription, so the code below can read
    // from a reference without checking each time. It is static so that the reference stays valid.
    static const PrescriptionDetails kNoLine;
    const PrescriptionDetails& line = usage.prescriptionDetail ? *usage.prescriptionDetail : kNoLine;
    const Drug* drug = line.drug.get();
    QString name = drug ? QString::fromStdString(drug->name.value_or("")) : QString();
    name += QLatin1Char(' ');
    // The second name is added in brackets when there is one: "A" and "B" give "A (B)".
    if (drug && !drug->nameEn.empty()) name += QStringLiteral("(") + QString::fromStdString(drug->nameEn) + QStringLiteral(")");
    name_ = HIS_LOCAL::text(name, "medicationTileName", this, t.titleMedium);
    texts->addWidget(name_);

    const std::string condition = drug ? drug->drugSellCondition : std::string();
    // Only these two sale conditions get a badge; any other value, or no drug, shows none.
    if (condition == "narcotics" || condition == "psychotropic") {
        const QString shown = QString::fromStdString(condition);
        // Capitalises the first letter only, so "narcotics" is shown as "Narcotics".
        badge_ = HIS_LOCAL::text(shown.left(1).toUpper() + shown.mid(1), "medicationTileBadge", this, t.labelSmall);
        badge_->setWordWrap(false);
        texts->addWidget(badge_, 0, Qt::AlignLeft);
    }
    const QString quantity = translate("Qty") + QStringLiteral(": ") + medicationQuantityText(line.quantity) +
                             QLatin1Char(' ') + medicationDoseText(line) + QStringLiteral(" via ") +
                             medicationRouteText(line.routeOfAdministration);
    quantity_ = HIS_LOCAL::text(quantity, "medicationTileQuantity", this, t.bodySmall);
    texts->addWidget(quantity_);
    instruction_ = HIS_LOCAL::text(QString::fromStdString(line.specialInstruction.value_or("")), "medicationTileInstruction",
                                   this, t.bodySmall);
    QFont italic = instruction_->font();
    italic.setItalic(true);
    instruction_->setFont(italic);
    texts->addWidget(instruction_);

    // A usage that is not active ends here with no buttons, so nothing can be recorded on it again
    // from this tile.
    if (medicationStatus(usage) != MedicationStatus::Active) return;
    const struct {
        uint glyph;
        std::uint32_t color;
        const char* word;
    } actions[] = {{Glyph::checkCircle, theme::medication::givenAction, "given"},
                   {Glyph::removeCircle, theme::medication::skippedAction, "skipped"},
                   {Glyph::warning, theme::medication::refusedAction, "refused"}};
    for (const auto& a : actions) {
        const QString word = QString::fromLatin1(a.word);
        // Each button holds its own copy of the callback and word, as several buttons share the
        // one callback handed in.
        auto* button = new ColoredBtn(a.glyph, QColor::fromRgba(a.color), a.word, [onAction, word] {
            if (onAction) onAction(word);
        }, this);
        buttons_.push_back(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

void MedicationListTile::setBusy(bool busy) {
    // For a tile without action buttons the list is empty and this does nothing.
    for (ColoredBtn* button : buttons_) button->setEnabled(!busy);
}

EmrMedicationDetailsDialog::EmrMedicationDetailsDialog(QWidget* parent, std::vector<ProductUsage> productUsages,
                                                       std::optional<std::string> visitId, std::optional<Patient> patient)
    : DivavEduvAlertDialog(parent, QStringLiteral("Medication details")),
      groups_(std::move(productUsages)),
      visitId_(std::move(visitId)),
      patient_(std::move(patient)) {
    setObjectName(QStringLiteral("emrMedicationDetailsDialog"));
    setLoading(false);
    const auto& t = theme::current();
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("medicationDetailsHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    print_ = new QToolButton(header);
    print_->setObjectName(QStringLiteral("medicationDetailsPrint"));
    print_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    print_->setIcon(Glyph::icon(Glyph::print, 20, QColor::fromRgba(theme::medication::printIcon)));
    print_->setText(QStringLiteral("Print"));
    print_->setAutoRaise(true);
    print_->setCursor(Qt::PointingHandCursor);
    // The returned task is dropped on purpose: the coroutine runs on by itself and guards against
    // the dialog's end.
    connect(print_, &QToolButton::clicked, this, [this] { (void)print(); });
    headerRow->addWidget(print_, 0, Qt::AlignLeft);
    headerRow->addStretch(1);
    setHeader(header);

    // Added before the groups, so it appears above them, and created before any action can call
    // setBusy, which uses it without a check.
    busyMark_ = new AppLoadingAnimation(40, 40, body());
    busyMark_->setObjectName(QStringLiteral("medicationDetailsBusy"));
    busyMark_->setVisible(false);
    addChild(busyMark_);
    (void)t;
    buildGroups();
}

// Adds a heading per time and a tile per usage, in the order groups_ gives them. It clears
// nothing, so a second call would show every group twice.
void EmrMedicationDetailsDialog::buildGroups() {
    const auto& t = theme::current();
    for (const MedicationTimeGroup& group : groups_.groups()) {
        QLabel* heading = HIS_LOCAL::text(group.time, "medicationDetailsTime", body(), t.titleLarge);
        addChild(heading);
        for (const ProductUsage& usage : group.usages) {
            // The handler reaches the dialog through a guarded pointer and carries its own copy of
            // the usage, so it leans neither on the dialog's life nor on the loop variable.
            const QPointer<EmrMedicationDetailsDialog> self(this);
            auto* tile = new MedicationListTile(usage, [self, usage](const QString& word) {
                if (!self) return;
                // Only "given" creates an order; every other word goes on as the new status,
                // together with a note.
                if (word == QLatin1String("given")) {
                    (void)self->given(usage);
                } else {
                    (void)self->showNoteInput(usage, word);
                }
            }, body());
            tiles_.push_back(tile);
            addChild(tile);
        }
    }
}

QList<QLabel*> EmrMedicationDetailsDialog::headings() const {
    QList<QLabel*> out;
    // The headings are found by the object name buildGroups gives them, so the two names must stay
    // equal.
    for (QLabel* label : body()->findChildren<QLabel*>(QStringLiteral("medicationDetailsTime"))) out << label;
    return out;
}

// The single switch for the busy state: it sets the flag the flows test and disables print and all
// action buttons, so the flag and the visible state cannot drift apart.
void EmrMedicationDetailsDialog::setBusy(bool busy) {
    busy_ = busy;
    busyMark_->setVisible(busy);
    print_->setEnabled(!busy);
    for (MedicationListTile* tile : tiles_) tile->setBusy(busy);
}

// Records the usage as given, in the order practitioner, question, request. The usage is taken by
// value because it is needed after the waits, when the caller's object may be gone.
QCoro::Task<void> EmrMedicationDetailsDialog::given(ProductUsage usage) {
    if (busy_) co_return;
    const QPointer<EmrMedicationDetailsDialog> self(this);
    setBusy(true);
    const std::shared_ptr<const Practitioner> practitioner = co_await HIS_LOCAL::signedInPractitioner();
    if (!self) co_return;
    // Released so that the exit below leaves a usable dialog. No wait lies between here and the
    // point where busy is set again, so no press can slip in.
    self->setBusy(false);
    if (!practitioner) {
        (void)Ports::popup().error(QStringLiteral("User not logged in"));
        emit self->actionEnded();
        co_return;
    }
    // Built before the question is asked, so usedDate holds the moment of the press and not that
    // of the answer. The id can be read directly, as signedInPractitioner returns nobody without
    // one.
    const CreateBodyMultipleOrder body = HIS_LOCAL::givenBody(usage, *practitioner->id, self->visitId_);
    self->setBusy(true);  // no second press while the question stands
    const std::optional<bool> answer = co_await Ports::popup().confirmation(
        QStringLiteral("Confirm"), QStringLiteral("Are_you_sure_you_want_to_dispense_this_medication"));
    if (!self) co_return;
    // Comparing the optional with true treats a closed question, which has no value, the same as a
    // no.
    if (answer != true) {
        self->setBusy(false);
        emit self->actionEnded();
        co_return;
    }
    const ResponseHelper<NoResult> reply = co_await PaymentOrderRepo::orderDetailMany(body);
    if (!self) co_return;
    if (reply.isSuccess) {
        Notifier::success(translate("Successfully"));
        self->setBusy(false);
        emit self->actionEnded();
        // Leaving comes last, after the buttons are released and actionEnded is out; true tells
        // the opener that something was recorded.
        self->leave(QVariant(true));
        co_return;
    }
    const std::optional<std::string> sent = HIS_LOCAL::serverMessage(reply.meta());
    // An empty message from the server is treated like a missing one, so the popup is never blank
    // here.
    const std::string message = sent && !sent->empty() ? *sent : std::string("Error occurred");
    (void)Ports::popup().error(QString::fromStdString(message));
    // After a failure the dialog stays open with its buttons enabled, so the action can be tried
    // again.
    self->setBusy(false);
    emit self->actionEnded();
}

// Handles the words other than "given": asks for a note, then updates the usage's status. Usage
// and action are taken by value, since both are used after the wait for the note.
QCoro::Task<void> EmrMedicationDetailsDialog::showNoteInput(ProductUsage usage, QString action) {
    if (busy_) co_return;
    const QPointer<EmrMedicationDetailsDialog> self(this);
    setBusy(true);  // no second press while the note input stands
    const std::optional<QString> note = co_await PopupFactory::showCreateNotes(this, {});
    if (!self) co_return;
    // A note is required: cancelling the input and confirming an empty text both end the action
    // without a request.
    if (!note || note->isEmpty()) {
        self->setBusy(false);
        emit self->actionEnded();
        co_return;
    }
    CreateBodyProductUsage body;
    // The status sent is the action word in capitals, so "refused" becomes "REFUSED"; the button's
    // translated label plays no part.
    body.status = action.toUpper().toStdString();
    body.note = note->toStdString();
    const ResponseHelper<ProductUsage> reply =
        co_await IpdRepoImpl::updateProductUsage(usage.id.value_or(std::string()), body);
    if (!self) co_return;
    if (reply.isSuccess) {
        self->setBusy(false);
        emit self->actionEnded();
        self->leave(QVariant(true));
        // Uses nothing of the dialog, so it can follow leave.
        Notifier::success(translate("Successfully"));
        co_return;
    }
    (void)Ports::popup().error(QString::fromStdString(HIS_LOCAL::serverMessage(reply.meta()).value_or(std::string())));
    self->setBusy(false);
    emit self->actionEnded();
}

// Prints the labels and leaves the dialog open. It takes the same busy flag as the recording
// actions, so the two cannot overlap.
QCoro::Task<void> EmrMedicationDetailsDialog::print() {
    if (busy_) co_return;
    const QPointer<EmrMedicationDetailsDialog> self(this);
    setBusy(true);
    const std::shared_ptr<const Practitioner> practitioner = co_await HIS_LOCAL::signedInPractitioner();
    if (!self) co_return;
    if (!practitioner) {
        self->setBusy(false);
        (void)Ports::popup().error(QStringLiteral("User not logged in"));
        emit self->actionEnded();
        co_return;
    }
    // The lines are copied out before the wait for printing, and a usage without a prescription
    // line has no label to print and is passed over.
    std::vector<PrescriptionDetails> lines;
    for (const ProductUsage& usage : self->groups_.ordered())
        if (usage.prescriptionDetail) lines.push_back(*usage.prescriptionDetail);
    const Person printedBy = *practitioner;
    (void)co_await print::printDrugLabels(self->patient_, std::move(lines), printedBy);
    if (!self) co_return;
    self->setBusy(false);
    emit self->actionEnded();
}

// Makes the dialog available under its registered name; the arguments are copied into the
// coroutine, so the caller need not keep them.
void registerMedicationDetailsDialog(DialogRegistry& dialogs) {
    dialogs.add(orders_dialogs::kMedicationDetails, [](QWidget* parent, const Json& arguments) {
        return HIS_LOCAL::open(parent, arguments);
    });
}

} // namespace his

#include "moc_emr_medication_details_dialog.cpp"
