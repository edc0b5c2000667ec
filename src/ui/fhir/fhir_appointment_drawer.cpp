/*
 * Provides the widgets for requesting an appointment and the drawer that combines them, opened
 * from an icon button that reads the hospital link from the enclosing scope. Searches, day strip,
 * slot chips and note pass their input to the drawer's provider, holder_, whose changed signal
 * calls render(). The slots, the practitioner field and the practitioner card are rebuilt when
 * their remembered key differs, so unrelated changes do not disturb them. The input fields share
 * one FormScope, and a field has to leave it before being deleted, which discard() takes care of.
 */
#include "ui/fhir/fhir_appointment_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/net/picture_cache.h"
#include "core/net/plain_http.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_linear_calendar.h"
#include "ui/common/context_scope.h"
#include "ui/common/drawer_surface.h"
#include "ui/common/flow_layout.h"
#include "ui/common/form_scope.h"
#include "ui/common/modal_surface.h"
#include "ui/common/tinted_svg.h"
#include "ui/fhir/emr_fhir_tab.h"
#include "ui/frame/title_drawer.h"
#include "ui/theme/fhir_slot_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The layout is installed on box, so box must not have one yet; later code reaches it through
// box->layout().
QVBoxLayout* flatColumn(QWidget* box, int spacing = 0) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Plain text is forced because a label otherwise guesses the format, and record text that looks
// like markup would be rendered instead of shown as written.
QLabel* plainLabel(const QString& text, const theme::TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme::fontFor(theme::current(), style));
    return label;
}

QString qs(const std::optional<std::string>& text) { return QString::fromStdString(text.value_or("")); }

// A missing time gives empty text instead of a made-up hour.
std::string timeOf(const std::optional<DateTime>& at) {
    return at ? DateTimeFormatting::formatPattern(*at, "HH:mm") : std::string();
}

// A slot from 09:00 to 09:30 reads "09:00 - 09:30"; without an end it reads "09:00 - ".
QString slotText(const FhirSlot& slot) { return QString::fromStdString(timeOf(slot.start) + " - " + timeOf(slot.end)); }

// A code that the table does not know gives empty text, not the raw code.
QString genderLabel(const std::optional<std::string>& gender) {
    if (!gender) return {};
    return genderMap().label(*gender).value_or(QString());
}

} // namespace HIS_LOCAL
} // namespace

// ---- slot chip

FhirSlotWidget::FhirSlotWidget(FhirSlot slot, std::optional<std::string> chosenSlotId, QWidget* parent)
    : QAbstractButton(parent), slot_(std::move(slot)) {
    setObjectName(QStringLiteral("fhirSlotChip"));
    // The chosen slot is tested first and so looks chosen whatever its status. Testing
    // chosenSlotId for a value matters: two empty optionals compare equal, so a slot without an id
    // would otherwise look chosen when nothing is.
    if (chosenSlotId && slot_.id == chosenSlotId) look_ = Look::chosen;
    else if (slot_.status == std::optional<std::string>("ACTIVE")) look_ = Look::free;
    else look_ = Look::other;
    setText(HIS_LOCAL::slotText(slot_));
    // Only the cursor differs for the other look; the chip stays enabled and its clicks still
    // reach the provider.
    setCursor(look_ == Look::other ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFont(theme::fontFor(theme::current(), theme::TextStyle{10, 500, 0}));
}

// The md spacing is added on both sides, the sm spacing once to the height. If the text were 60 by
// 14 with spacings of 12 and 8, the hint would be 84 by 22.
QSize FhirSlotWidget::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * theme::current().space.md, metrics.height() + theme::current().space.sm};
}

void FhirSlotWidget::paintEvent(QPaintEvent*) {
    namespace c = theme::fhirSlot;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const std::uint32_t fill = look_ == Look::chosen ? c::chosenFill : look_ == Look::free ? c::freeFill : c::otherFill;
    const std::uint32_t ink = look_ == Look::chosen ? c::onChosen : look_ == Look::free ? c::onFree : c::onOther;
    QPainterPath path;
    // The half-pixel inset keeps the smoothed edge inside the widget. A chip 22 high gets a box of
    // 21 and a radius of 10.5, which makes the ends fully round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    // fromRgba keeps the alpha part of the palette value; the plain QColor constructor for such a
    // number would ignore it.
    p.fillPath(path, QColor::fromRgba(fill));
    p.setPen(QColor::fromRgba(ink));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- info item

FhirInfoItem::FhirInfoItem(const QString& label, const std::optional<QString>& value, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("fhirInfoItem"));
    const auto& t = theme::current();
    auto* column = HIS_LOCAL::flatColumn(this, t.space.xs);
    auto* caption = HIS_LOCAL::plainLabel(label + QLatin1Char(':'), t.labelSmall, this);
    caption->setObjectName(QStringLiteral("fhirInfoItemLabel"));
    column->addWidget(caption);
    // A missing value leaves the caption standing over an empty line, so the cards keep the same
    // set of captions.
    value_ = HIS_LOCAL::plainLabel(value.value_or(QString()), theme::TextStyle{12, 700, 0}, this);
    value_->setObjectName(QStringLiteral("fhirInfoItemValue"));
    value_->setWordWrap(true);
    // At most three lines.
    value_->setMaximumHeight(3 * QFontMetrics(value_->font()).lineSpacing());
    column->addWidget(value_);
}

// Gives the whole text, even where the height limit hides part of it on screen.
QString FhirInfoItem::valueText() const { return value_->text(); }

// ---- practitioner card

FhirPractitionerDoctorInfo::FhirPractitionerDoctorInfo(const std::optional<FhirPractitioner>& practitioner,
                                                       QWidget* parent)
    : QWidget(parent) {
    // A missing practitioner is accepted: the captions stay and the values after them are empty.
    setObjectName(QStringLiteral("fhirPractitionerDoctorInfo"));
    const auto& t = theme::current();
    auto* column = HIS_LOCAL::flatColumn(this, t.space.sm);
    column->addWidget(new AppDivider(1, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(t.space.lg);
    auto* left = new QVBoxLayout;
    left->setSpacing(t.space.xs);
    std::string name;
    // Only the first name entry is used, and one without text counts as an empty name.
    if (practitioner && !practitioner->name.empty()) name = practitioner->name.front().text.value_or("");
    name_ = HIS_LOCAL::plainLabel(QString::fromStdString(name), t.titleMedium, this);
    name_->setObjectName(QStringLiteral("fhirPractitionerName"));
    theme::follow(name_, [label = name_] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme::current().brandText);
        label->setPalette(palette);
    });
    left->addWidget(name_);
    // The full text is kept apart from the label, since the label may hold a shortened copy.
    // resizeEvent() cuts from this one each time, so widening the card brings the lost words back.
    specialtyText_ = translate("Specialty") + QStringLiteral(" : ") +
                     QString::fromStdString(practitioner ? joinedTexts(practitioner->specialty, &FhirCode::text) : "");
    specialty_ = HIS_LOCAL::plainLabel(specialtyText_, t.bodySmall, this);
    specialty_->setObjectName(QStringLiteral("fhirPractitionerSpecialty"));
    // Without this the label would demand the width of its whole text, and the layout could not
    // make it narrow enough for the ellipsis to be needed.
    specialty_->setMinimumWidth(1);
    specialty_->setToolTip(specialtyText_);
    left->addWidget(specialty_);
    row->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(t.space.xs);
    // The gender code is looked up exactly as it comes, whereas the patient card turns it to upper
    // case first.
    gender_ = HIS_LOCAL::plainLabel(
        translate("Gender") + QStringLiteral(" : ") + HIS_LOCAL::genderLabel(practitioner ? practitioner->gender : std::nullopt),
        t.bodySmall, this);
    gender_->setObjectName(QStringLiteral("fhirPractitionerGender"));
    code_ = HIS_LOCAL::plainLabel(
        translate("Code") + QStringLiteral(" : ") + HIS_LOCAL::qs(practitioner ? practitioner->code : std::nullopt),
        t.bodySmall, this);
    code_->setObjectName(QStringLiteral("fhirPractitionerCode"));
    right->addWidget(gender_);
    right->addWidget(code_);
    row->addLayout(right);
    column->addLayout(row);
    column->addWidget(new AppDivider(1, this));
}

// Runs after each change of width, because the cut depends on the width the layout has given the
// label.
void FhirPractitionerDoctorInfo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Cut with an ellipsis when too long.
    specialty_->setText(QFontMetrics(specialty_->font()).elidedText(specialtyText_, Qt::ElideRight, specialty_->width()));
}

// ---- patient card

QUrl FhirPatientInfo::photoAddress(const FhirPatient& patient, const std::string& base) {
    // Only the first photo is considered. An empty address stands for "no picture", and the
    // constructor then starts no download.
    if (patient.photo.empty() || !patient.photo.front().url || patient.photo.front().url->empty()) return {};
    QUrl url(QString::fromStdString(base));
    // A base that fails this check gives no address, so no picture is requested from it.
    if (!secureOrLoopback(url)) return {};
    // The file name is one path segment, whatever it holds.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(*patient.photo.front().url)));
    // The path is read in encoded form and joined to a name that is already encoded, so nothing is
    // encoded twice. Trailing slashes go first to avoid doubled ones: base path "/fhir//" with
    // photo "a/b.png" becomes "/fhir/file/file/a%2Fb.png".
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/file/file/") + encoded, QUrl::StrictMode);
    // StrictMode makes the address invalid if the joined path is malformed. Turning that into an
    // empty one lets callers test isEmpty() alone.
    return url.isValid() ? url : QUrl();
}

FhirPatientInfo::FhirPatientInfo(const FhirPatient& patient, const std::string& base, QWidget* parent)
    : QFrame(parent), photoUrl_(photoAddress(patient, base)) {
    setObjectName(QStringLiteral("fhirPatientInfo"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme::margins(t.space.md));
    row->setSpacing(t.space.lg);
    AppCircleAvatar::Options avatar;
    avatar.size = 56;
    avatar_ = new AppCircleAvatar(avatar, this);
    avatar_->setObjectName(QStringLiteral("fhirPatientAvatar"));
    row->addWidget(avatar_, 0, Qt::AlignTop);
    if (!photoUrl_.isEmpty()) {
        // The lambda captures nothing and takes its data as parameters: parameters are copied into
        // the coroutine, while captures would be lost with the temporary lambda at the first wait.
        // The QPointer turns null if the card is deleted during the download, and the result is
        // then dropped.
        [](QPointer<AppCircleAvatar> self, QUrl url) -> QCoro::Task<void> {
            const std::optional<QByteArray> bytes = co_await PictureCache::load(url);
            if (!self || !bytes) co_return;
            QPixmap picture;
            // Bytes that cannot be decoded as an image leave the avatar as it was.
            if (picture.loadFromData(*bytes)) self->setPixmap(picture);
        }(QPointer<AppCircleAvatar>(avatar_), photoUrl_);
    }
    const auto item = [this](const char* key, const std::optional<std::string>& value) {
        auto* w = new FhirInfoItem(translate(key), value ? std::optional<QString>(QString::fromStdString(*value)) : std::nullopt,
                                   this);
        // The untranslated key is stored on the field so that itemValue() can find it whatever
        // language the caption is in.
        w->setProperty("labelKey", QString::fromLatin1(key));
        return w;
    };
    auto* first = new QVBoxLayout;
    first->setSpacing(t.space.sm);
    std::optional<std::string> gender;
    if (patient.gender) {
        // Upper case first, so "male" is looked up as "MALE". A code missing from the table
        // becomes an empty value.
        const QString label = HIS_LOCAL::genderLabel(QString::fromStdString(*patient.gender).toUpper().toStdString());
        gender = label.toStdString();
    }
    first->addWidget(item("Name", patient.getNameText()));
    first->addWidget(item("Patient_id", patient.code));
    first->addWidget(item("Registration_number", patient.nationalityId));
    first->addWidget(item("Gender", gender));
    first->addStretch(1);
    row->addLayout(first, 1);
    auto* second = new QVBoxLayout;
    second->setSpacing(t.space.sm);
    second->addWidget(item("Phone", patient.getPhoneNumber()));
    second->addWidget(item("Email", std::nullopt));
    second->addWidget(item("Address", patient.getAddress()));
    second->addStretch(1);
    row->addLayout(second, 1);
    auto* flags = new QVBoxLayout;
    flags->setSpacing(t.space.xs);
    auto* heading = HIS_LOCAL::plainLabel(translate("Red_flags"), t.labelSmall, this);
    heading->setObjectName(QStringLiteral("fhirPatientRedFlags"));
    flags->addWidget(heading);
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("fhirPatientRedFlagArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFixedHeight(100);
    area->setWidgetResizable(true);
    area->setWidget(new QWidget(area->viewport()));
    flags->addWidget(area);
    row->addLayout(flags, 1);
}

// Searches by the key stored on each field and returns the first match. An unknown key and a field
// without a value both give an empty string, so the caller cannot tell them apart.
QString FhirPatientInfo::itemValue(const char* labelKey) const {
    for (auto* item : findChildren<FhirInfoItem*>())
        if (item->property("labelKey").toString() == QLatin1String(labelKey)) return item->valueText();
    return {};
}

// ---- drawer

FhirCreateAppointmentDrawer::FhirCreateAppointmentDrawer(FhirPatient patient, std::string fhirLink,
                                                         std::optional<FhirHospital> hospital, QWidget* parent)
    : QWidget(parent), holder_(std::move(patient), std::move(fhirLink), std::move(hospital)), form_(new FormScope(this)) {
    setObjectName(QStringLiteral("fhirCreateAppointmentDrawer"));
    // The destructor takes this pointer back.
    holder_.setView(this);
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::margins(t.space.lg));
    column->setSpacing(t.space.md);
    title_ = new TitleDrawer(translate("Create_appointment_request"), {}, this);
    title_->setObjectName(QStringLiteral("fhirAppointmentTitle"));
    column->addWidget(title_);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("fhirAppointmentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildBody(scroll->viewport()));
    column->addWidget(scroll, 1);
    // Connected after buildBody(), because render() uses the day strip, the slot box and the other
    // parts made there. The direct render() shows the starting state before the slots are
    // requested.
    connect(&holder_, &FhirAppointmentRequestProvider::changed, this, &FhirCreateAppointmentDrawer::render);
    render();
    (void)holder_.getSlots();
}

// holder_ is still alive in this body and is destroyed after it, so the view is cleared first;
// otherwise the provider would be left pointing at a drawer that is being taken apart.
FhirCreateAppointmentDrawer::~FhirCreateAppointmentDrawer() { holder_.setView(nullptr); }

// Builds the lasting parts once. The practitioner field, the slots and the practitioner card get
// containers that start empty, which fixes their place in the column; the render steps fill them
// later.
QWidget* FhirCreateAppointmentDrawer::buildBody(QWidget* parent) {
    const auto& t = theme::current();
    auto* body = new QWidget(parent);
    auto* column = HIS_LOCAL::flatColumn(body, t.space.md);
    auto* searchRow = new QWidget(body);
    auto* line = new QHBoxLayout(searchRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(t.space.lg);
    AppAutoCompleteAsync::Options o;
    o.label = translate("Search_service");
    o.hintText = o.label;
    o.required = true;
    o.search = [this](QString text) {
        return holder_.searchResources(std::move(text), FhirAppointmentRequestProvider::kServiceCollection);
    };
    // Choosing a service here is what later makes renderPractitionerSearch() create the second
    // field.
    o.onSelected = [this](const AutocompleteItem& item) { holder_.chooseService(item); };
    serviceSearch_ = new AppAutoCompleteAsync(std::move(o), form_, searchRow);
    serviceSearch_->setObjectName(QStringLiteral("fhirServiceSearch"));
    line->addWidget(serviceSearch_, 1, Qt::AlignTop);
    // Has the same stretch as the service field, so it holds its share of the row even before a
    // service is chosen.
    practitionerBox_ = new QWidget(searchRow);
    HIS_LOCAL::flatColumn(practitionerBox_);
    line->addWidget(practitionerBox_, 1, Qt::AlignTop);
    column->addWidget(searchRow);
    column->addWidget(new AppDivider(1, body));
    // The strip reports the chosen day to the provider, and render() syncs it back from there, so
    // a day set by the provider shows here as well.
    dayStrip_ = new AppLinearCalendar(holder_.day(), [this](const DateTime& day) { holder_.onSelectedDate(day); }, body);
    dayStrip_->setObjectName(QStringLiteral("fhirDayStrip"));
    column->addWidget(dayStrip_);
    slotBox_ = new QFrame(body);
    slotBox_->setObjectName(QStringLiteral("fhirSlotBox"));
    slotBox_->setFrameShape(QFrame::StyledPanel);
    // Keeps the frame visible on a day without slots.
    slotBox_->setMinimumHeight(40);
    slotFlow_ = new FlowLayout(slotBox_, t.space.sm, t.space.sm);
    slotFlow_->setContentsMargins(theme::margins(t.space.sm));
    column->addWidget(slotBox_);
    practitionerInfoBox_ = new QWidget(body);
    HIS_LOCAL::flatColumn(practitionerInfoBox_);
    column->addWidget(practitionerInfoBox_);
    // The patient is given when the drawer is created, so this card is built once and has no
    // render step of its own.
    patientInfo_ = new FhirPatientInfo(holder_.patient(), holder_.base(), body);
    column->addWidget(patientInfo_);
    AppFormField::Options note;
    note.label = translate("Note");
    note.required = true;
    note.maxLines = 3;
    note.onChanged = [this](const QString& text) { holder_.setNote(text); };
    note_ = new AppFormField(std::move(note), form_, body);
    note_->setObjectName(QStringLiteral("fhirAppointmentNote"));
    column->addWidget(note_);
    book_ = new AppOutlinedButton(translate("Book_an_appointment"), [this] { (void)holder_.createAppointment(); }, body);
    book_->setObjectName(QStringLiteral("fhirBookAppointment"));
    column->addWidget(book_);
    column->addStretch(1);
    return body;
}

// Reads the chips from the layout instead of a separate list. Old chips leave the layout at once
// although their deletion is delayed, so they do not turn up here.
std::vector<FhirSlotWidget*> FhirCreateAppointmentDrawer::slotChips() const {
    std::vector<FhirSlotWidget*> chips;
    for (int i = 0; i < slotFlow_->count(); ++i)
        if (auto* chip = qobject_cast<FhirSlotWidget*>(slotFlow_->itemAt(i)->widget())) chips.push_back(chip);
    return chips;
}

// The form is valid when validate() comes back empty. A field that discard() has removed no longer
// takes part.
bool FhirCreateAppointmentDrawer::validateForm() { return form_->validate().isEmpty(); }

// Climbs to the nearest modal surface and leaves it with the result true. It returns after the
// first one, so a surface further out stays open. A drawer that stands in no such surface closes
// itself.
void FhirCreateAppointmentDrawer::closeDrawer() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* surface = qobject_cast<ModalSurface*>(w)) {
            surface->leave(QVariant(true));
            return;
        }
    close();
}

// Accepts null, so callers need no check. The field leaves the form first, while it is still a
// whole object, so validation does not reach a deleted input. Hiding and unparenting take it off
// the screen at once, and deleteLater covers a call that began in the widget's own signal.
void FhirCreateAppointmentDrawer::discard(QWidget* widget) {
    if (!widget) return;
    if (auto* input = dynamic_cast<IFormInput*>(widget)) form_->remove(input);
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void FhirCreateAppointmentDrawer::render() {
    renderPractitionerSearch();
    dayStrip_->sync(holder_.day());
    renderSlots();
    renderPractitionerInfo();
    // The loader exists while the provider is loading. Testing loader_ as well keeps repeated
    // changed signals during one load from stacking a second one on top.
    if (holder_.loading() && !loader_) {
        loader_ = new AppFullScreenLoader(this);
        loader_->setObjectName(QStringLiteral("fhirAppointmentLoader"));
        loader_->show();
    } else if (!holder_.loading() && loader_) {
        discard(loader_);
        loader_ = nullptr;
    }
}

void FhirCreateAppointmentDrawer::renderPractitionerSearch() {
    const auto& service = holder_.service();
    // No service gives no key, while a service without an id gives an empty one, so the field is
    // still built for it.
    const std::optional<std::string> key = service ? std::optional<std::string>(service->id.value_or("")) : std::nullopt;
    // The same service keeps the existing field, together with whatever the user has typed in it.
    if (key == practitionerSearchFor_ && practitionerSearchShown_ == key.has_value()) return;
    // Another service starts an empty practitioner field.
    practitionerSearchFor_ = key;
    practitionerSearchShown_ = key.has_value();
    // This also takes the old required field out of the form, which would otherwise go on being
    // checked after it has disappeared.
    discard(practitionerSearch_);
    practitionerSearch_ = nullptr;
    if (!key) return;
    AppAutoCompleteAsync::Options o;
    o.label = translate("Search_practitioner");
    o.hintText = o.label;
    o.required = true;
    o.search = [this](QString text) {
        return holder_.searchResources(std::move(text), FhirAppointmentRequestProvider::kPractitionerCollection);
    };
    o.onSelected = [this](const AutocompleteItem& item) { holder_.choosePractitioner(item); };
    practitionerSearch_ = new AppAutoCompleteAsync(std::move(o), form_, practitionerBox_);
    practitionerSearch_->setObjectName(QStringLiteral("fhirPractitionerSearch"));
    practitionerBox_->layout()->addWidget(practitionerSearch_);
}

void FhirCreateAppointmentDrawer::renderSlots() {
    const auto& chosen = holder_.chosenSlot();
    // The marker for "no slot chosen" differs from the empty text of a chosen slot without an id.
    // The key goes on with each slot's id, status and times, such as "s1|ACTIVE|09:00 - 09:30".
    // Choosing s1 changes the start of the key, so the chips are redrawn with the new look.
    std::string key = chosen ? chosen->id.value_or("") : std::string("\x1e");
    for (const FhirSlot& slot : holder_.daySlots())
        key += '\x1f' + slot.id.value_or("") + '|' + slot.status.value_or("") + '|' + HIS_LOCAL::slotText(slot).toStdString();
    if (key == shownSlots_) return;
    shownSlots_ = key;
    while (QLayoutItem* item = slotFlow_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so without hiding, the old chips would stay
            // visible among the new ones until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const std::optional<std::string> chosenId = chosen ? chosen->id : std::nullopt;
    for (const FhirSlot& slot : holder_.daySlots()) {
        auto* chip = new FhirSlotWidget(slot, chosenId, slotBox_);
        // The slot is copied into the lambda, because the provider's list may have been replaced
        // by the time of the click.
        connect(chip, &QAbstractButton::clicked, this, [this, slot] { holder_.tapSlot(slot); });
        slotFlow_->addWidget(chip);
        // A child created under a parent that is already on screen stays hidden until it is shown.
        chip->show();
    }
    // Tells the layout above that the box may need another height, since the number of chips has
    // changed.
    slotBox_->updateGeometry();
}

void FhirCreateAppointmentDrawer::renderPractitionerInfo() {
    const auto& practitioner = holder_.practitioner();
    // The whole record as text serves as the key, so a change in a field that toJson() writes
    // rebuilds the card. No practitioner gives an empty key, which no JSON text can equal.
    const std::string key = practitioner ? practitioner->toJson().dump() : std::string();
    if (key == shownPractitioner_) return;
    shownPractitioner_ = key;
    discard(practitionerInfo_);
    practitionerInfo_ = nullptr;
    if (!practitioner) return;
    practitionerInfo_ = new FhirPractitionerDoctorInfo(practitioner, practitionerInfoBox_);
    practitionerInfoBox_->layout()->addWidget(practitionerInfo_);
}

// ---- toolbar button

FhirCreateAppointmentRequestBtn::FhirCreateAppointmentRequestBtn(std::optional<FhirPatient> patient, QWidget* parent)
    : QAbstractButton(parent), patient_(std::move(patient)) {
    setObjectName(QStringLiteral("fhirAppointmentButton"));
    if (!patient_) {
        // Nothing without a patient: an empty box of no size.
        setFixedSize(0, 0);
        // Disabled as well as sized to nothing, so the keyboard cannot press it either. The early
        // return also leaves clicked unconnected.
        setEnabled(false);
        return;
    }
    setFixedSize(kIconSize, kIconSize);
    setToolTip(translate("Create_appointment_request"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &FhirCreateAppointmentRequestBtn::showCreateAppointment);
}

QSize FhirCreateAppointmentRequestBtn::sizeHint() const {
    return patient_ ? QSize(kIconSize, kIconSize) : QSize(0, 0);
}

void FhirCreateAppointmentRequestBtn::paintEvent(QPaintEvent*) {
    if (!patient_) return;
    QPainter p(this);
    // Drawn for the screen's pixel ratio, so the icon stays sharp on scaled displays. The tint is
    // read at each paint, so a new theme colour shows at the next repaint.
    p.drawPixmap(rect(), tintedSvgPixmap(QString::fromLatin1(kIconAsset), size(), theme::current().primaryTone,
                                         devicePixelRatioF()));
}

// Looks up the scope at the time of the click, so the hospital is the one chosen now and not the
// one from when the button was made. Without a scope or a link it logs a line and opens nothing.
void FhirCreateAppointmentRequestBtn::showCreateAppointment() {
    if (!patient_) return;
    const FhirTabContext* context = findContext<FhirTabContext>(this);
    if (!context || context->fhirLink.empty()) {
        diag::printError("Appointment request: no hospital with a FHIR link is chosen");
        return;
    }
    // The drawer takes its patient, link and hospital by value, so a later choice in the tab does
    // not alter a request that is already open.
    auto* drawer = new FhirCreateAppointmentDrawer(*patient_, context->fhirLink, context->hospital);
    // Not dismissible: only the close button or a booking closes it. The result is not awaited.
    (void)showModal(new DrawerSurface(window(), drawer, DrawerSurface::wideOnLargeWindows(), false));
}

} // namespace his

#include "moc_fhir_appointment_drawer.cpp"
