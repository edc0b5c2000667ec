/*
 * Shows a patient as a row of blocks that is thrown away and rebuilt on each change. The
 * PatientCardHolder keeps the patient, allergies, red flags and black-list state; its `changed`
 * signal runs render(), which builds a new row from the holder and `options_` and retires the old
 * one. The blocks do not update themselves, so new data shows only through another render, and a
 * pointer to a widget inside the row must not be kept across one. The buttons start dialogs, and
 * the blood group's answer goes back to the holder.
 */
#include "ui/common/profile/simple_profile_card.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/patient_dialogs.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/elided_label.h"
#include "ui/common/flow_layout.h"
#include "ui/common/modal_surface.h"
#include "ui/common/profile/blood_group_dialog.h"
#include "ui/common/profile/info_header.h"
#include "ui/common/screen_ports.h"
#include "ui/theme/patient_card_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kCardHeight = 60;  // one line of blocks
constexpr int kRuleHeight = 36;
// The cap on a chip area's width; chips that need more wrap onto further lines.
constexpr int kChipsWidth = 400;

// The thin rule between two blocks.
class BlockRule : public QWidget {
public:
    explicit BlockRule(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }
    QSize sizeHint() const override { return {1, kRuleHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // At the hinted height of 36 the line is 28 pixels tall, with 4 left clear at each end.
        p.fillRect(rect().adjusted(0, 4, 0, -4), theme::current().divider);
    }
};

// A missing value becomes an empty string, so a block keeps its place and shows only its label.
QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// Empty without a patient, without a gender, and for a gender the table has no label for.
QString genderText(const std::optional<Patient>& patient) {
    if (!patient || !patient->gender) return {};
    return genderMap().label(*patient->gender).value_or(QString());
}

// Empty when the patient carries no age.
QString ageText(const Patient& patient) {
    return patient.ageDuration ? QString::fromStdString(patient.ageDuration->getFullAge()) : QString();
}


} // namespace HIS_LOCAL
} // namespace

CardChip::CardChip(const QString& text, QColor color, const QString& tooltip, QWidget* parent)
    : QWidget(parent), text_(text), color_(color) {
    setObjectName(QStringLiteral("profileCardChip"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(tooltip);
    // The font is set on the widget itself, so sizeHint measures the text with the same font that
    // paintEvent draws it in.
    QFont f = font();
    f.setPixelSize(int(theme::current().bodyMedium.size));
    f.setWeight(QFont::Medium);
    setFont(f);
    setFixedHeight(18);
}

// The text's width and 2 pixels to spare; the height repeats the fixed 18 of the constructor and
// has to change with it.
QSize CardChip::sizeHint() const { return {fontMetrics().horizontalAdvance(text_) + 2, 18}; }

void CardChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(color_);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

CardAddButton::CardAddButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(18, 18);
}

void CardAddButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(theme::patientCard::addButtonFill));
    p.drawEllipse(rect());
    QPen pen(QColor::fromRgba(theme::patientCard::addButtonIcon), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    // Half of 11 less 1 is 4.5, so each stroke runs 9 pixels between its ends. The round caps of
    // the 1.6 pen add 0.8 at either end, which makes 10.6 and keeps the plus within the 11.
    const double arm = 11 / 2.0 - 1;  // the 11 px glyph
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
}

SimpleProfileCard::SimpleProfileCard(std::optional<Patient> patient, Options options, QWidget* parent)
    : QFrame(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("simpleProfileCard"));
    // One line of blocks where the width holds them, further lines where it does not: a block
    // shows its label and value whole.
    setMinimumHeight(HIS_LOCAL::kCardHeight);
    // paintEvent draws the background and the outline itself, so the stylesheet is not asked to
    // fill one.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(theme::current().space.sm, 0, theme::current().space.sm, 0);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("profileCardContent"));
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    layout->addWidget(content_);
    // The order matters from here on: `content_` and its layout exist already because render()
    // fills them, and the visit id and the connection are in place before setPatient, so whatever
    // it starts finds both. The render() at the end draws the first row even if setPatient has not
    // emitted `changed`.
    holder_.setVisitId(options_.visitId);
    connect(&holder_, &PatientCardHolder::changed, this, &SimpleProfileCard::render);
    holder_.setPatient(std::move(patient));
    render();
}

// No render() here: the redraw comes through the holder's `changed`.
void SimpleProfileCard::setPatient(std::optional<Patient> patient) { holder_.setPatient(std::move(patient)); }

// The extra entries live in `options_`, outside the holder, so no `changed` announces them and the
// row is rebuilt directly.
void SimpleProfileCard::setExtraInfo(ExtraInfo extraInfo) {
    options_.extraInfo = std::move(extraInfo);
    render();
}

QColor SimpleProfileCard::borderColor() const {
    // Depends on the holder's current state, so it is asked again at each paint.
    return holder_.hasBlackListReason() ? QColor::fromRgba(theme::patientCard::blackListBorder) : QColor(Qt::transparent);
}

// Two colours only: caution has its own, and every other mark takes the criticalHigh one.
QColor SimpleProfileCard::allergyColor(const Allergy& allergy) {
    return QColor::fromRgba(PatientCardHolder::markOf(allergy) == AllergyMark::caution ? theme::patientCard::criticalLow
                                                                                        : theme::patientCard::criticalHigh);
}

void SimpleProfileCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = theme::current().radius.lg;
    QPainterPath path;
    // Inset by half a pixel so that the 1 pixel outline, which is centred on the path, falls on
    // whole pixels and is not cut off at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, theme::current().card);
    const QColor border = borderColor();
    // The transparent colour has alpha 0 and stands for no outline.
    if (border.alpha() > 0) {
        p.setPen(QPen(border, 1));
        p.drawPath(path);
    }
}

void SimpleProfileCard::render() {
    // The old row may be running the press that led here: it goes later, and it stays where it is
    // until then, since moving a styled tree styles it again.
    if (row_) {
        // Taken out of the layout at once, so that the old row claims no room beside the new one
        // while it waits for deletion.
        content_->layout()->removeWidget(row_);
        row_->hide();
        row_->deleteLater();
    }
    row_ = buildRow(content_);
    // First among its siblings, so that a search by name finds it before the old one.
    row_->lower();
    content_->layout()->addWidget(row_);
    // The outline is painted by the card, not by the row, so a changed black-list state needs the
    // card itself repainted.
    update();
}

// Returns nullptr on a card that is not editable; buildBlock and buildChipsBlock take that as a
// block without a button. The button starts without a parent and gets one when the block's layout
// takes it in.
QWidget* SimpleProfileCard::addButton(const QString& name, std::function<void()> onPressed) {
    if (!options_.editable) return nullptr;
    auto* button = new CardAddButton();
    button->setObjectName(QStringLiteral("profileCardAdd:") + name);
    // With the card as context the connection ends when the card is destroyed, so a press cannot
    // reach a callback whose `this` is gone.
    connect(button, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

// `label` goes through InfoHeader as a translation key, and a text without an entry shows as
// written, which lets the name block pass the patient's name here. `bold` becomes the header's
// highlighted look. A null `add` leaves the header alone in the block.
QWidget* SimpleProfileCard::buildBlock(QWidget* parent, const QString& label, const QString& value, QWidget* add,
                                       bool bold) {
    auto* block = new QWidget(parent);
    auto* layout = new QHBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.xs);
    auto* header = new InfoHeader(label, value, bold, block);
    layout->addWidget(header);
    if (add) layout->addWidget(add, 0, Qt::AlignTop);
    return block;
}

// A block with a title line, holding the optional button, above a wrapping area of chips. The
// chips arrive without a parent and belong to the chip area once they are added to its layout; an
// empty list leaves just the title line.
QWidget* SimpleProfileCard::buildChipsBlock(QWidget* parent, const QString& title, const QString& name, QWidget* add,
                                            QList<QWidget*> chips) {
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("profileCardBlock:") + name);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(theme::current().space.xs);
    auto* header = new InfoHeader(title, QString(), false, block);
    // The chips take the place of the value, so the header's empty value line is hidden and takes
    // no height.
    header->valueWidget()->hide();
    titleRow->addWidget(header);
    if (add) titleRow->addWidget(add);
    titleRow->addStretch();
    column->addLayout(titleRow);
    auto* chipBox = new QWidget(block);
    chipBox->setObjectName(QStringLiteral("profileCardChips"));
    chipBox->setMaximumWidth(HIS_LOCAL::kChipsWidth);
    auto* flow = new FlowLayout(chipBox, theme::current().space.s, theme::current().space.xxs);
    flow->setContentsMargins(0, 0, 0, 0);
    // Adds up the width of all chips on one line, with a gap counted after each, the last
    // included. Chips of 90 and 120 with a gap of 8 give 226, which becomes the area's minimum
    // width; chips of 300 and 150 give 466, which is cut to 400, so they wrap.
    int oneLine = 0;
    for (QWidget* chip : chips) {
        flow->addWidget(chip);
        oneLine += chip->sizeHint().width() + theme::current().space.s;
    }
    // One line while the chips fit in the cap, wrapping beyond it.
    chipBox->setMinimumWidth(std::min(HIS_LOCAL::kChipsWidth, oneLine));
    column->addWidget(chipBox);
    return block;
}

// Builds the complete row from the holder and `options_`, without storing anything in the card.
// Without a patient the fixed blocks are still made, with empty values, while the black-list block
// is left out.
QWidget* SimpleProfileCard::buildRow(QWidget* parent) {
    const auto& t = theme::current();
    const std::optional<Patient>& patient = holder_.patient();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("profileCardRow"));
    row->setAutoFillBackground(false);
    // Narrow gaps beside the rules leave the blocks more of a narrow window's width.
    auto* layout = new FlowLayout(row, t.space.sm, t.space.xs);
    layout->setContentsMargins(0, t.space.xs, 0, t.space.xs);
    bool first = true;
    // Sets a rule before every block but the first. A block that already has an object name keeps
    // it, as the photo and the chip blocks do; the others are named after `name`, such as
    // "profileCardBlock:Gender".
    const auto place = [&](QWidget* block, const QString& name) {
        if (!first) layout->addWidget(new HIS_LOCAL::BlockRule(row));
        first = false;
        if (block->objectName().isEmpty()) block->setObjectName(QStringLiteral("profileCardBlock:") + name);
        layout->addWidget(block);
    };

    auto* photo = new AppCircleAvatar({.image = patient ? HIS_LOCAL::text(patient->imagePath) : QString(),
                                       .borderColor = QColor::fromRgba(theme::patientCard::photoBorder),
                                       .borderWidth = 1,
                                       .size = 36},
                                      row);
    photo->setObjectName(QStringLiteral("profileCardPhoto"));
    place(photo, QStringLiteral("photo"));
    // The patient's name stands in the label's place and the age in the value's, both in the
    // heavier weight.
    place(buildBlock(row, patient ? QString::fromStdString(patient->fullName()) : QString(),
                     patient ? HIS_LOCAL::ageText(*patient) : QString(), nullptr, true),
          QStringLiteral("name"));
    place(buildBlock(row, QStringLiteral("Gender"), HIS_LOCAL::genderText(patient)), QStringLiteral("Gender"));
    place(buildBlock(row, QStringLiteral("Patient_Id"), patient ? HIS_LOCAL::text(patient->code) : QString()),
          QStringLiteral("Patient_Id"));
    place(buildBlock(row, QStringLiteral("National_id"), patient ? HIS_LOCAL::text(patient->nationalityId) : QString()),
          QStringLiteral("National_id"));
    place(buildBlock(row, QStringLiteral("Contact"), patient ? QString::fromStdString(patient->getPhoneNumber()) : QString()),
          QStringLiteral("Contact"));
    place(buildBlock(row, QStringLiteral("Membership"), QString()), QStringLiteral("Membership"));
    // The task is not awaited: it runs on after the press returns and guards itself against the
    // card's end.
    place(buildBlock(row, QStringLiteral("Blood_group"), holder_.bloodGroupText(),
                     addButton(QStringLiteral("Blood_group"), [this] { (void)showBloodGroupInput(); })),
          QStringLiteral("Blood_group"));

    QList<QWidget*> allergyChips;
    for (const Allergy& a : holder_.allergies())
        allergyChips.append(new CardChip(HIS_LOCAL::text(a.name), allergyColor(a), HIS_LOCAL::text(a.reaction)));
    // A failed load leaves a mark among the allergy chips; without it the block would look the
    // same as that of a patient who has no allergies.
    if (holder_.loadFailed()) {
        auto* mark = new QLabel(QStringLiteral("!"));
        mark->setObjectName(QStringLiteral("profileCardLoadError"));
        mark->setToolTip(translate("Patient_warnings_not_loaded"));
        QPalette pal = mark->palette();
        pal.setColor(QPalette::WindowText, t.danger);
        mark->setPalette(pal);
        allergyChips.append(mark);
    }
    place(buildChipsBlock(row, QStringLiteral("Allergies"), QStringLiteral("Allergies"),
                          addButton(QStringLiteral("Allergies"), [this] { showTemplateDialog(true); }), allergyChips),
          QStringLiteral("Allergies"));
    // Red flags share one colour and pass an empty tooltip, as they are plain texts without a
    // reaction.
    QList<QWidget*> flagChips;
    for (const std::string& flag : holder_.redFlags())
        flagChips.append(new CardChip(QString::fromStdString(flag), QColor::fromRgba(theme::patientCard::criticalHigh), QString()));
    place(buildChipsBlock(row, QStringLiteral("Red_flags"), QStringLiteral("Red_flags"),
                          addButton(QStringLiteral("Red_flags"), [this] { showTemplateDialog(false); }), flagChips),
          QStringLiteral("Red_flags"));

    // View does not come from addButton, so it is there on a card that is not editable too; only
    // the "+" depends on `editable`.
    if (patient) {
        auto* view = new AppOutlinedButton(translate("View"), [this] { showBlackList(); });
        view->setObjectName(QStringLiteral("profileCardBlackListView"));
        view->setPadding(QMargins(t.space.sm, 0, t.space.sm, 0));
        view->setFixedHeight(20);
        QList<QWidget*> body{view};
        place(buildChipsBlock(row, QStringLiteral("BL"), QStringLiteral("BL"),
                              addButton(QStringLiteral("BL"), [this] { showBlackListReasonInput(); }), body),
              QStringLiteral("BL"));
    }
    // In the caller's order. Two entries with the same key make two blocks with the same object
    // name.
    for (const auto& [key, value] : options_.extraInfo)
        place(buildBlock(row, key, value.value_or(QString())), QStringLiteral("extra:") + key);
    return row;
}

QCoro::Task<void> SimpleProfileCard::showBloodGroupInput() {
    // The card may be destroyed while either the options or the dialog are awaited, so `self` is
    // tested after both before a member is touched. The last wait needs no test, since nothing
    // follows it.
    QPointer<SimpleProfileCard> self(this);
    std::optional<std::vector<DropdownItem>> items = co_await holder_.bloodGroupOptions();
    // Without options no dialog opens; without an answer, below, nothing is saved.
    if (!self || !items) co_return;
    const std::optional<QVariant> answer = co_await showModal(new BloodGroupDialog(this, std::move(*items)));
    if (!self || !answer) co_return;
    co_await holder_.saveBloodGroup(answer->toString().toStdString());
}

// True opens the dialog for allergies, false the one for red flags.
void SimpleProfileCard::showTemplateDialog(bool allergy) { (void)holder_.showTemplateDialog(allergy); }

void SimpleProfileCard::showBlackListReasonInput() {
    const auto& patient = holder_.patient();
    // The dialog is opened by patient id, so a patient without one makes the press do nothing.
    if (!patient || !patient->id) return;
    (void)DialogRegistry::instance().openOver(this, patient_dialogs::kBlackListReason, PatientIdArgs{*patient->id});
}

// Opens the list under the same condition as the reason dialog: a patient with an id.
void SimpleProfileCard::showBlackList() {
    const auto& patient = holder_.patient();
    if (!patient || !patient->id) return;
    (void)DialogRegistry::instance().openOver(this, patient_dialogs::kBlackList, PatientIdArgs{*patient->id});
}

} // namespace his

#include "moc_simple_profile_card.cpp"
