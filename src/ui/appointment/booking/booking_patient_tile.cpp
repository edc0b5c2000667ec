/*
 * Four patient cards are drawn here, each from a state holder it owns as a member. A card builds
 * its child widgets once, connects the holder's changed signal to render(), and then feeds its
 * input to the holder. The public setters only forward to the holder, so the display follows when
 * changed is emitted, and render() rewrites texts, colours and visibility from the holder alone.
 * The patient tile also tells a single tap from a double one, with a timer and a flag shared by
 * its mouse handlers.
 */
#include "ui/appointment/booking/booking_patient_tile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/dialogs/patient_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/delay_timer.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/patient_card_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kInfoIcon = "assets/svg/appointments/info.svg";
constexpr const char* kWarningIcon = "assets/svg/appointments/warning.svg";

// A missing value and an empty one look the same: both give an empty string.
QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or(std::string())); }

QLabel* label(const QString& shown, const QString& name, QWidget* parent) {
    auto* out = new QLabel(shown, parent);
    out->setObjectName(name);
    return out;
}

// Changes one role on a copy of the palette and sets it back, so the other roles keep their
// colours. The top byte of argb is the alpha: 0x80FF0000 would be red at alpha 128.
void colour(QWidget* widget, QPalette::ColorRole role, std::uint32_t argb) {
    QPalette pal = widget->palette();
    pal.setColor(role, QColor::fromRgba(argb));
    widget->setPalette(pal);
}

// A box in `fill` with its text in `ink`.
void paintBox(QWidget* box, QLabel* text, std::uint32_t fill, std::uint32_t ink) {
    // A plain child widget does not paint its Window colour unless this is on, so the fill would
    // not show.
    box->setAutoFillBackground(true);
    colour(box, QPalette::Window, fill);
    colour(text, QPalette::WindowText, ink);
}

// Works on a copy of the label's own font, so family and size stay as they were.
void bold(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

QHBoxLayout* boxRow(QWidget* box) {
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    return row;
}

// The frame's one child box, the frame taking no room while the box is hidden.
QWidget* emptyWhenHidden(QFrame* frame) {
    // A layout gives a hidden child no room, and with zero margins nothing else is left to take
    // any. The frame itself is not hidden, only its content.
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(frame);
    // The name is built from the frame's, so the frame must be named before this call:
    // "emdInfoCard" gives "emdInfoCardBox".
    box->setObjectName(frame->objectName() + QStringLiteral("Box"));
    outer->addWidget(box);
    return box;
}

} // namespace HIS_LOCAL
} // namespace

// The patient tile.

BookAppointmentPatientListTile::BookAppointmentPatientListTile(const Patient& patient,
                                                               std::function<void(const Patient&)> onChangePatient,
                                                               QWidget* parent)
    : QFrame(parent), state_(std::move(onChangePatient), this), tap_(new DelayTimer(this)) {
    setObjectName(QStringLiteral("bookAppointmentPatientListTile"));
    tap_->setSingleShot(true);
    // The wait equals the platform's double-click time, so a single tap is acted on only once a
    // second press would no longer count as a double click.
    tap_->setInterval(std::chrono::milliseconds(QApplication::doubleClickInterval()));
    connect(tap_, &DelayTimer::timeout, this, [this] { (void)state_.onTap(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(16);

    auto* left = new QVBoxLayout;
    AppCircleAvatar::Options look;
    look.size = 56;
    avatar_ = new AppCircleAvatar(look, this);
    avatar_->setObjectName(QStringLiteral("tilePicture"));
    left->addWidget(avatar_, 0, Qt::AlignHCenter);
    view_ = new AppOutlinedButton(translate("View"), [this] {
        // The id is read at the press, so the button follows the patient the holder has at that
        // moment. A missing or empty id opens nothing.
        const auto& id = state_.localPatient().id;
        if (id && !id->empty()) (void)openDialog(patient_dialogs::kBlackList, PatientIdArgs{*id});
    }, this);
    view_->setObjectName(QStringLiteral("tileBlackListView"));
    view_->setPadding(QMargins(8, 2, 8, 2));
    left->addWidget(view_, 0, Qt::AlignHCenter);
    left->addStretch(1);
    row->addLayout(left);

    auto* identity = new QVBoxLayout;
    // item() files each value label under the key given here, and render() looks it up by the same
    // key. A key changed in only one of the two places leaves its value blank.
    identity->addWidget(item("Name", this));
    identity->addWidget(item("Patient_id", this));
    identity->addWidget(item("Registration_number", this));
    identity->addStretch(1);
    row->addLayout(identity, 1);

    auto* contacts = new QVBoxLayout;
    contacts->addWidget(item("Phone", this));
    contacts->addWidget(item("Email", this));
    contacts->addWidget(item("Address", this));
    contacts->addStretch(1);
    row->addLayout(contacts, 1);

    auto* flags = new QVBoxLayout;
    auto* heading = new QHBoxLayout;
    heading->addWidget(HIS_LOCAL::label(translate("Red_flags"), QStringLiteral("tileRedFlagsHeading"), this));
    AppIconButton::Options small;
    small.iconSize = 14;
    small.width = 24;
    small.height = 24;
    small.colorRole = &theme::Tokens::primaryTone;
    addFlag_ = new AppIconButton(Glyph::plus, [this] { (void)state_.showTemplateDialog(); }, small, this);
    addFlag_->setObjectName(QStringLiteral("tileRedFlagAdd"));
    heading->addWidget(addFlag_);
    heading->addStretch(1);
    flags->addLayout(heading);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tileRedFlagBox"));
    scroll->setFixedHeight(100);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll->viewport());
    flagList_ = new QVBoxLayout(list);
    flagList_->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last and pushes the flags to the top; render() inserts the labels in front
    // of it.
    flagList_->addStretch(1);
    // QScrollArea needs the widget's layout to be in place before setWidget, so this comes after
    // flagList_ is made.
    scroll->setWidget(list);
    flags->addWidget(scroll);
    row->addLayout(flags, 1);

    quick_ = new AppGlyph(Glyph::flag, 24, QColor::fromRgba(theme::appointment::warningText), this);
    quick_->setObjectName(QStringLiteral("tileQuickPatient"));
    quick_->setToolTip(translate("Quick_patient"));
    row->addWidget(quick_, 0, Qt::AlignTop);

    connect(&state_, &BookingPatientTileState::changed, this, [this] { render(); });
    state_.setPatient(patient);
    // Drawn directly as well, so the first display does not depend on setPatient emitting changed.
    render();
}

// Makes a caption with an empty value label under it and records that label in values_, the list
// that itemValue() searches. The caller places the returned box in a layout.
QWidget* BookAppointmentPatientListTile::item(const char* labelKey, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(2);
    // The untranslated key serves for lookup and object names, so neither depends on the language.
    // "Phone" gives "tileItemLabel:Phone" for the caption and "tileItem:Phone" for the value.
    const QString key = QString::fromLatin1(labelKey);
    column->addWidget(HIS_LOCAL::label(translate(key) + QStringLiteral(":"), QStringLiteral("tileItemLabel:") + key, box));
    QLabel* value = HIS_LOCAL::label(QString(), QStringLiteral("tileItem:") + key, box);
    HIS_LOCAL::bold(value);
    value->setWordWrap(true);
    column->addWidget(value);
    values_.emplace_back(key, value);
    return box;
}

void BookAppointmentPatientListTile::setPatient(const Patient& patient) { state_.setPatient(patient); }

// Only the presence of a reason counts, so an empty but present reason also draws the border.
bool BookAppointmentPatientListTile::highlighted() const { return state_.localPatient().blackListReason.has_value(); }

QLabel* BookAppointmentPatientListTile::itemValue(const QString& labelKey) const {
    // Returns null for a key that item() never recorded, so callers have to test the result.
    for (const auto& [key, value] : values_)
        if (key == labelKey) return value;
    return nullptr;
}

std::vector<QLabel*> BookAppointmentPatientListTile::redFlagLabels() const {
    std::vector<QLabel*> out;
    // The layout also holds the trailing stretch, whose widget() is null; the cast turns that into
    // null again and it is skipped.
    for (int i = 0; i < flagList_->count(); ++i)
        if (auto* shown = qobject_cast<QLabel*>(flagList_->itemAt(i)->widget())) out.push_back(shown);
    return out;
}

void BookAppointmentPatientListTile::render() {
    const Patient& p = state_.localPatient();
    // These keys must match the ones passed to item() in the constructor.
    const std::pair<const char*, QString> texts[] = {
        {"Name", QString::fromStdString(p.fullName())},
        {"Patient_id", HIS_LOCAL::text(p.code)},
        {"Registration_number", HIS_LOCAL::text(p.nationalityId)},
        {"Phone", QString::fromStdString(p.getPhoneNumber())},
        {"Email", QString::fromStdString(p.getEmail())},
        {"Address", QString::fromStdString(p.getAddress())},
    };
    for (const auto& [key, shown] : texts)
        if (QLabel* value = itemValue(QString::fromLatin1(key))) value->setText(shown);
    avatar_->setImage(HIS_LOCAL::text(p.imagePath));

    // redFlagLabels() returns a separate vector, so taking labels out of the layout does not
    // disturb this loop.
    for (QLabel* old : redFlagLabels()) {
        // Taken out of the layout at once, because deleteLater() only destroys the label when
        // control is back in the event loop. Until then it would still be counted among the flags.
        flagList_->removeWidget(old);
        old->deleteLater();
    }
    // Counting up from 0 keeps the holder's order and leaves the stretch at the end: two flags go
    // in at 0 and 1, and the stretch moves to 2.
    int at = 0;
    for (const std::string& flag : state_.redFlags()) {
        QLabel* shown = HIS_LOCAL::label(QString::fromStdString(flag), QStringLiteral("tileRedFlag"), flagList_->parentWidget());
        HIS_LOCAL::bold(shown);
        HIS_LOCAL::colour(shown, QPalette::WindowText, theme::patientCard::criticalHigh);
        flagList_->insertWidget(at++, shown);
    }
    quick_->setVisible(state_.isQuickPatient());
    // The border is painted by paintEvent() from the holder and belongs to no child widget, so the
    // frame has to be asked to repaint.
    update();
}

void BookAppointmentPatientListTile::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!highlighted()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(theme::patientCard::blackListBorder), 2));
    // The 2-pixel pen is centred on its path, so the path is moved in by 1. On a tile 200 wide it
    // runs from 1 to 199 and the stroke covers 0 to 200; without the inset, half of it would be
    // cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

void BookAppointmentPatientListTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // Qt sends a double click as press, release, double click, release. This is the closing
    // release; without the flag it would start the timer again and a single tap would follow the
    // double one.
    if (afterDoubleTap_) {
        afterDoubleTap_ = false;
        return;
    }
    // A tap waits for a second one, which makes it a double tap.
    tap_->start();
}

void BookAppointmentPatientListTile::mouseDoubleClickEvent(QMouseEvent* event) {
    QFrame::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // The first release of the pair has already started the timer; stopping it keeps onTap() from
    // running besides the health summary.
    tap_->stop();
    // Set before the id is tested, since the closing release comes whether or not a summary opens.
    afterDoubleTap_ = true;
    const auto& id = state_.localPatient().id;
    if (id && !id->empty()) (void)PopupFactory::showHealthSummary(this, *id);
}

// The duplicate warning.

DuplicatedAppointmentInfo::DuplicatedAppointmentInfo(std::optional<std::string> patientId,
                                                     std::optional<AppointmentSlot> slot, QWidget* parent)
    : QFrame(parent), state_(this) {
    setObjectName(QStringLiteral("duplicatedAppointmentInfo"));
    // Needs the object name set above, from which the box takes its own.
    box_ = HIS_LOCAL::emptyWhenHidden(this);
    auto* row = HIS_LOCAL::boxRow(box_);
    text_ = HIS_LOCAL::label(QString(), QStringLiteral("duplicatedAppointmentText"), box_);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    auto* icon = new AppSvg(QString::fromLatin1(HIS_LOCAL::kWarningIcon), 20, 20, QColor::fromRgba(theme::appointment::warningText), box_);
    icon->setObjectName(QStringLiteral("duplicatedAppointmentIcon"));
    row->addWidget(icon);
    HIS_LOCAL::paintBox(box_, text_, theme::appointment::warningBox, theme::appointment::warningText);
    connect(&state_, &DuplicatedAppointmentState::changed, this, [this] { render(); });
    // Puts the box in line with the holder's starting state, so its visibility is right even if
    // setInput() emits no change.
    render();
    setInput(std::move(patientId), std::move(slot));
}

void DuplicatedAppointmentInfo::setInput(std::optional<std::string> patientId, std::optional<AppointmentSlot> slot) {
    state_.setInput(std::move(patientId), std::move(slot));
}

void DuplicatedAppointmentInfo::render() {
    text_->setText(state_.warningText());
    // Only the inner box is hidden; the frame stays in the drawer's layout and the holder keeps
    // taking input.
    box_->setHidden(!state_.duplicate().has_value());
}

// The care-service card.

EmdInfoCard::EmdInfoCard(std::optional<Patient> patient, QWidget* parent) : QFrame(parent), state_(this) {
    setObjectName(QStringLiteral("emdInfoCard"));
    // Set on the whole frame because the frame, not the box, handles the tap.
    setCursor(Qt::PointingHandCursor);
    box_ = HIS_LOCAL::emptyWhenHidden(this);
    auto* row = HIS_LOCAL::boxRow(box_);
    text_ = HIS_LOCAL::label(QString(), QStringLiteral("emdInfoText"), box_);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    spinner_ = new AppLoadingAnimation(20, 20, box_);
    spinner_->setObjectName(QStringLiteral("emdInfoSpinner"));
    row->addWidget(spinner_);
    // Both icons are placed in the row once; render() then shows exactly one of the two.
    info_ = new AppSvg(QString::fromLatin1(HIS_LOCAL::kInfoIcon), 20, 20, QColor::fromRgba(theme::appointment::noteText), box_);
    info_->setObjectName(QStringLiteral("emdInfoIcon"));
    row->addWidget(info_);
    error_ = new AppGlyph(Glyph::errorFilled, 20, QColor::fromRgba(theme::appointment::warningText), box_);
    error_->setObjectName(QStringLiteral("emdErrorIcon"));
    row->addWidget(error_);
    connect(&state_, &EmdInfoState::changed, this, [this] { render(); });
    render();
    setPatient(std::move(patient));
}

void EmdInfoCard::setPatient(std::optional<Patient> patient) { state_.setPatient(std::move(patient)); }

// Reads back the fill last set by paintBox(), which is there even while the box is hidden.
QColor EmdInfoCard::boxColor() const { return box_->palette().color(QPalette::Window); }

void EmdInfoCard::render() {
    box_->setHidden(!state_.shown());
    // This one answer picks both the icon and the colours, so they cannot disagree. The spinner
    // follows loading on its own and can stand beside either icon.
    const bool none = state_.noOpenService();
    text_->setText(state_.info().value_or(QString()));
    spinner_->setVisible(state_.isLoading());
    info_->setVisible(none);
    error_->setVisible(!none);
    if (none)
        HIS_LOCAL::paintBox(box_, text_, theme::appointment::noteBox, theme::appointment::noteText);
    else
        HIS_LOCAL::paintBox(box_, text_, theme::appointment::warningBox, theme::appointment::warningText);
}

void EmdInfoCard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // The shown() test must come before the next line, which dereferences the patient: shown() has
    // to be true only while the holder has one.
    if (event->button() != Qt::LeftButton || !state_.shown()) return;
    const Patient& patient = *state_.patient();
    Json args = Json::object();
    args["patient"] = patient.toJson();
    // A patient without an id still gets the key, with a default-constructed Json as its value.
    args["patientId"] = patient.id ? Json(*patient.id) : Json();
    args["dismissible"] = true;
    (void)openDialog(orders_dialogs::kEmdPatientInfo, args);
}

// The coverage card.

InsuranceInfoCard::InsuranceInfoCard(std::optional<std::string> nationalityId, std::function<void(bool)> onResult,
                                     QWidget* parent)
    : QFrame(parent), state_(std::move(onResult), this) {
    setObjectName(QStringLiteral("insuranceInfoCard"));
    // The row sits directly on the frame, with no inner box, since render() does not hide this
    // card.
    auto* row = HIS_LOCAL::boxRow(this);
    text_ = HIS_LOCAL::label(QString(), QStringLiteral("insuranceInfoText"), this);
    row->addWidget(text_, 1);
    icon_ = new AppSvg(QString::fromLatin1(HIS_LOCAL::kWarningIcon), 20, 20, QColor::fromRgba(theme::appointment::warningText), this);
    icon_->setObjectName(QStringLiteral("insuranceWarningIcon"));
    row->addWidget(icon_);
    connect(&state_, &InsuranceInfoState::changed, this, [this] { render(); });
    render();
    setNationalityId(std::move(nationalityId));
}

void InsuranceInfoCard::setNationalityId(std::optional<std::string> nationalityId) {
    state_.setNationalityId(std::move(nationalityId));
}

// The frame itself is what paintBox() fills here, so its own palette holds the colour.
QColor InsuranceInfoCard::boxColor() const { return palette().color(QPalette::Window); }

void InsuranceInfoCard::render() {
    // The holder's answer is a plain bool, so the card has two looks and no separate one for a
    // pending answer.
    const bool insured = state_.hasInsurance();
    text_->setText(translate(insured ? "Has_insurance" : "No_insurance"));
    icon_->setVisible(!insured);
    if (insured)
        HIS_LOCAL::paintBox(this, text_, theme::appointment::noteBox, theme::appointment::noteText);
    else
        HIS_LOCAL::paintBox(this, text_, theme::appointment::warningBox, theme::appointment::warningText);
}

} // namespace his

#include "moc_booking_patient_tile.cpp"
