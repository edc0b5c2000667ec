/*
 * Draws one case of the emergency queue as a clickable card and keeps its texts in step with the
 * queue provider. The constructor builds the widgets and ends in refresh(), which writes the
 * case's own fields and then has renderChips() fill the rest from the provider's extras for the
 * visit. A left click hands the case to the provider, while the Triage button opens a form and,
 * once that is saved, asks the provider to load its data again. The provider is held by a
 * QPointer, and the tile copes with its absence by showing empty chips and ignoring clicks.
 */
#include "ui/emergency/emergency_patient_list_tile.h"

#include <chrono>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialog_key.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/date_extensions.h"
#include "core/emergency/emergency_triage.h"
#include "core/emergency/tew_score.h"
#include "core/store/color_tables.h"
#include "core/store/number_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/elided_label.h"
#include "ui/theme/emergency_queue_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace palette = theme::emergency_queue;
constexpr uint kArrivalGlyph = Glyph::arrivalDate;

// A missing value becomes an empty text, which the chips show as a blank.
QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// A light chip: blue text on the same blue at a fifth of its strength.
QLabel* lightChip(QWidget* parent) {
    QColor ground = QColor::fromRgba(palette::chip);
    ground.setAlphaF(0.2);
    return new ColorCard(QString(), ground, QColor::fromRgba(palette::chip), std::nullopt, parent);
}

// A small muted label: the captions and the arrival date.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The font and ink are read from theme::current() inside the callback, so each run picks up
    // the theme then in force.
    theme::follow(label, [label] {
        const auto& t = theme::current();
        label->setFont(theme::fontFor(t, t.labelSmall));
        theme::setDataInk(label, t.mutedText);
    });
    return label;
}

// A chip's text; an empty chip keeps its place.
void setChip(QLabel* chip, const QString& text) {
    chip->setText(text);
    // The tooltip repeats the text, so a value cut short by a narrow chip can still be read.
    chip->setToolTip(text);
}

} // namespace HIS_LOCAL
} // namespace

TriageStrip::TriageStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("triageStrip"));
    setFixedSize(kWidth, kHeight);
}

void TriageStrip::setLevel(const std::string& level) {
    level_ = level;
    update();
}

// A level with no entry in the colour table falls back to white.
QColor TriageStrip::color() const {
    return QColor::fromRgba(triageColorNumber().find(level_).value_or(material::kWhite));
}

// With a radius of 6 on a strip 6 wide, the curves take up the whole width. The path starts at (6,
// 0), bends through the corner to (0, 6), runs down to (0, 66) and bends out to (6, 72), so the
// right side stays square against the card.
void TriageStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF box(rect());
    const qreal r = 6;
    // Rounded on the start side only.
    path.moveTo(box.right(), box.top());
    path.lineTo(box.left() + r, box.top());
    path.quadTo(box.left(), box.top(), box.left(), box.top() + r);
    path.lineTo(box.left(), box.bottom() - r);
    path.quadTo(box.left(), box.bottom(), box.left() + r, box.bottom());
    path.lineTo(box.right(), box.bottom());
    path.closeSubpath();
    painter.fillPath(path, color());
    // The pen is set after the fill and no brush is set, so drawPath adds the outline only.
    painter.setPen(theme::current().cardBorder);
    painter.drawPath(path);
}

BadgedChip::BadgedChip(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // The 6 px above and 8 px to the right of the chip leave room for the badge to hang over its
    // corner.
    row->setContentsMargins(0, 6, 8, 0);
    chip_ = new QLabel(text, this);
    chip_->setObjectName(QStringLiteral("colorCard"));
    chip_->setAlignment(Qt::AlignCenter);
    chip_->setMargin(4);
    row->addWidget(chip_);
    // The badge is kept out of the layout, since it overlaps the chip; set() places it by hand.
    badge_ = new QLabel(this);
    badge_->setObjectName(QStringLiteral("chipBadge"));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setFixedSize(18, 18);
    set(QColor::fromRgba(HIS_LOCAL::palette::ordersOpen), 0);
}

// Recolours the chip and rewrites the count. The badge's place comes from the size hint, not the
// current width, so it can be worked out before a layout has sized the widget: a hint 50 wide puts
// the 18 px badge at x = 32.
void BadgedChip::set(const QColor& fill, int count) {
    fill_ = fill;
    theme::setDataColours(chip_, fill, QColor::fromRgba(HIS_LOCAL::palette::onOrders));
    badge_->setText(QString::number(count));
    theme::setDataColours(badge_, theme::current().badge, theme::current().onBadge);
    // At the chip's top end.
    badge_->move(sizeHint().width() - badge_->width(), 0);
    // Keeps the badge above the chip it overlaps.
    badge_->raise();
}

// The views are moved under a new box, so the parent they were made with is only temporary. A
// trailing stretch packs each row to the start; centred adds a leading one, and the two share the
// spare room. The top row is item 0 of the box's layout, which the tile's constructor relies on to
// reach it.
QWidget* columnRow(const std::vector<QWidget*>& top, const std::vector<QWidget*>& bottom, bool centred, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const auto* views : {&top, &bottom}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        if (centred) row->addStretch();
        for (QWidget* view : *views) {
            view->setParent(box);
            row->addWidget(view);
        }
        row->addStretch();
        column->addLayout(row);
    }
    return box;
}

void capDivider(QBoxLayout* row, QWidget* parent) {
    row->addSpacing(4);
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(TriageStrip::kHeight);
    row->addWidget(line);
    row->addSpacing(4);
}

EmergencyPatientListTile::EmergencyPatientListTile(const EmergencyCase& emergencyCase,
                                                   EmergencyPatientListProvider& queue, QWidget* parent)
    : QWidget(parent), case_(emergencyCase), queue_(&queue) {
    setObjectName(QStringLiteral("emergencyPatientListTile"));
    // The card's ground is drawn in paintEvent, not by a style sheet.
    setAttribute(Qt::WA_StyledBackground, false);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    strip_ = new TriageStrip(this);
    row->addWidget(strip_);

    // A case may come without a patient, so each use tests this pointer. It points into case_,
    // which refresh() overwrites, so it must not be kept beyond the constructor.
    const Patient* patient = case_.patient ? &*case_.patient : nullptr;
    AppCircleAvatar::Options avatar;
    avatar.size = 40;
    avatar.image = patient ? HIS_LOCAL::text(patient->imagePath) : QString();
    row->addWidget(new AppCircleAvatar(avatar, this));

    name_ = new ElidedLabel(QString(), this);
    name_->setObjectName(QStringLiteral("tileName"));
    QFont bold = name_->font();
    bold.setWeight(QFont::DemiBold);
    name_->setFont(bold);
    age_ = new QLabel(this);
    // The avatar, the arrival date and the national id are written here once; refresh() leaves
    // them alone.
    auto* arrival = HIS_LOCAL::caption(
        QString::fromStdString(DateTimeFormatting::toStringFormatted(case_.arrivalTime, "yyyy.MM.dd")), this);
    auto* national = HIS_LOCAL::lightChip(this);
    HIS_LOCAL::setChip(national, patient ? HIS_LOCAL::text(patient->nationalityId) : QString());
    diagnose_ = HIS_LOCAL::lightChip(this);
    QWidget* person = columnRow({name_, age_},
                                {new AppGlyph(HIS_LOCAL::kArrivalGlyph, 16, &theme::Tokens::mutedText, this), arrival,
                                 national, diagnose_},
                                false, this);
    // The name takes what its row leaves and gives way first.
    if (auto* top = qobject_cast<QBoxLayout*>(person->layout()->itemAt(0)->layout())) top->setStretchFactor(name_, 1);
    row->addWidget(person, 1);
    capDivider(row, this);

    spo2_ = HIS_LOCAL::lightChip(this);
    temp_ = HIS_LOCAL::lightChip(this);
    rr_ = HIS_LOCAL::lightChip(this);
    row->addWidget(columnRow({HIS_LOCAL::caption(translate("SPO2"), this), spo2_,
                              HIS_LOCAL::caption(translate("Temp"), this), temp_},
                             {HIS_LOCAL::caption(translate("RR"), this), rr_}, false, this));
    // Reaches the group just added as the row's last item, so this must come before capDivider,
    // which adds more items. The same holds for the countdown group below.
    row->itemAt(row->count() - 1)->widget()->setMinimumWidth(kVitalsWidth);
    capDivider(row, this);

    triage_ = new AppSolidButton(translate("Triage"), [this]() -> QCoro::Task<void> { co_await showTriageDialog(); }, this);
    triage_->setObjectName(QStringLiteral("tileTriage"));
    triage_->setColor(QColor::fromRgba(HIS_LOCAL::palette::action));
    triage_->setBox(std::nullopt, 25);
    countdown_ = new ColorCard(QString(), QColor::fromRgba(HIS_LOCAL::palette::countdown),
                               QColor::fromRgba(HIS_LOCAL::palette::onCountdown), std::nullopt, this);
    countdown_->setObjectName(QStringLiteral("tileCountdown"));
    // The button and the countdown share one place: renderChips() shows exactly one of them at a
    // time.
    row->addWidget(columnRow({HIS_LOCAL::caption(translate("Next_time"), this)}, {triage_, countdown_}, true, this));
    row->itemAt(row->count() - 1)->widget()->setMinimumWidth(kNextWidth);
    capDivider(row, this);

    lab_ = new BadgedChip(QStringLiteral("Lab"), this);
    lab_->setObjectName(QStringLiteral("tileLab"));
    row->addWidget(lab_);
    row->addSpacing(16);
    rad_ = new BadgedChip(QStringLiteral("Rad"), this);
    rad_->setObjectName(QStringLiteral("tileRad"));
    row->addWidget(rad_);
    row->addSpacing(8 + 30);

    setMinimumHeight(TriageStrip::kHeight);
    // Must stay last: refresh() and renderChips() use the labels, chips and buttons made above
    // without testing them for null.
    refresh(case_);
}

// Takes a new copy of the case and rewrites what depends on it. The constructor passes case_
// itself, so the assignment has to bear being given its own object.
void EmergencyPatientListTile::refresh(const EmergencyCase& emergencyCase) {
    case_ = emergencyCase;
    strip_->setLevel(case_.triageLevel());
    strip_->setToolTip(QString::fromStdString(case_.triageValues()));
    const Patient* patient = case_.patient ? &*case_.patient : nullptr;
    QString name;
    if (patient) {
        name = QString::fromStdString(patient->fullName()) + QStringLiteral(" (") + HIS_LOCAL::text(patient->code) +
               QStringLiteral(")");
    } else {
        // Without a patient the name keeps its shape, with nothing before or inside the brackets.
        name = QStringLiteral(" ()");
    }
    name_->setWholeText(name);
    const std::optional<std::int64_t> years = patient ? patient->shownAge() : std::nullopt;
    // An unknown age fills the placeholder with an empty text, so the translated wording stays
    // without a number.
    age_->setText(translate("Age_in_years").arg(years ? QString::number(*years) : QString()));
    renderChips();
}

// Gives an empty text when there are no extras or no next triage time; renderChips() takes an
// empty text as the sign to offer the Triage button.
QString EmergencyPatientListTile::nextTriageText(const EmergencyVisitExtras* extras) {
    if (!extras || !extras->nextTriageSeconds) return {};
    return QString::fromStdString(DurationExt::getWithLabel(std::chrono::seconds(*extras->nextTriageSeconds))).trimmed();
}

// One order that is not confirmed decides the colour: with two orders, one confirmed and one
// without a specimen, the result is ordersOpen. A missing specimen, status or name counts as not
// confirmed. An empty list would give ordersDone, but renderChips() calls this only when there are
// orders.
Argb EmergencyPatientListTile::labColor(const std::vector<LabMainOrder>& orders) {
    for (const LabMainOrder& order : orders) {
        const auto* status = order.specimen && order.specimen->status ? &*order.specimen->status : nullptr;
        // Lowercased as a QString because the name is Cyrillic, which a bytewise conversion of the
        // UTF-8 string would not handle.
        if (!status || QString::fromStdString(status->nameMn.value_or("")).toLower() != QStringLiteral("баталгаажсан"))
            return HIS_LOCAL::palette::ordersOpen;
    }
    return HIS_LOCAL::palette::ordersDone;
}

// Rewrites what comes from the visit's extras. The pointer is looked up on each call and not kept.
// When the provider is gone or has no extras for the visit, the vital signs and the diagnosis go
// blank, Triage is offered, and Lab and Rad are hidden.
void EmergencyPatientListTile::renderChips() {
    const EmergencyVisitExtras* extras = queue_ ? queue_->extrasOf(case_.visitId.value_or("")) : nullptr;
    HIS_LOCAL::setChip(spo2_, extras ? HIS_LOCAL::text(extras->spo2) : QString());
    HIS_LOCAL::setChip(temp_, extras ? HIS_LOCAL::text(extras->temp) : QString());
    HIS_LOCAL::setChip(rr_, extras ? tew_score::shownChoice(HIS_LOCAL::text(extras->rr)) : QString());
    HIS_LOCAL::setChip(diagnose_, extras ? HIS_LOCAL::text(extras->diagnose) : QString());
    const QString next = nextTriageText(extras);
    countdown_->setText(next);
    countdown_->setVisible(!next.isEmpty());
    triage_->setVisible(next.isEmpty());
    // The list may be absent or present but empty; both hide the chip, so its badge is not shown
    // with a zero.
    const bool hasLab = extras && extras->lab && !extras->lab->empty();
    lab_->setVisible(hasLab);
    if (hasLab) lab_->set(QColor::fromRgba(labColor(*extras->lab)), int(extras->lab->size()));
    const bool hasRad = extras && extras->rad && !extras->rad->empty();
    rad_->setVisible(hasRad);
    // Unlike Lab, the fill does not depend on the state of the orders; only the count changes.
    if (hasRad) rad_->set(QColor::fromRgba(HIS_LOCAL::palette::ordersOpen), int(extras->rad->size()));
}

// Opens the triage form for this patient and visit and waits for it to close. The tile may be
// destroyed meanwhile, so the provider is copied into a local guarded pointer and no member is
// read after the wait. Without a saved result nothing is loaded again.
QCoro::Task<void> EmergencyPatientListTile::showTriageDialog() {
    const Json arguments = templates_dialogs::createFormArguments(case_.patientId.value_or(""), case_.visitId.value_or(""),
                                                                  emergency_triage::kTriageFormId);
    const QPointer<EmergencyPatientListProvider> queue = queue_;
    const std::optional<Json> saved = co_await openDialogFrom(this, templates_dialogs::kFormTemplate, arguments);
    // The new level and a countdown started again from the saved form.
    if (saved && queue) co_await queue->getOpenEhrData();
}

// Accepting a left press keeps it from passing on to the parent widget; other buttons get the
// default handling.
void EmergencyPatientListTile::mousePressEvent(QMouseEvent* event) {
    // The press on any of the card's texts is the card's.
    if (event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
}

void EmergencyPatientListTile::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // The case is chosen on release and only inside the card, so dragging off before letting go
    // cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !queue_) return;
    queue_->selectTriage(case_);
}

void EmergencyPatientListTile::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in on each side puts the one-pixel outline on pixel centres: a tile of 800 by
    // 72 is drawn from 0.5 to 799.5 and from 0.5 to 71.5, so the edges are not clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, t.card);
    painter.setPen(t.cardBorder);
    painter.drawPath(path);
}

} // namespace his

#include "moc_emergency_patient_list_tile.cpp"
