/*
 * Implements the dashboard's widgets and the texts of its rows. The widgets build their children
 * in the constructor, and the owner then feeds them through setters that may run again and again:
 * PatientsWaiting and BedBox turn plain numbers into text and hand it to their TextNumber
 * children. Captions are translated inside those setters, so calling them again is what applies a
 * new language. Colours of labels and glyphs are set in theme::follow callbacks, while TriageBox
 * has no child widgets and reads the theme each time it paints.
 */
#include "ui/emergency/emergency_dashboard_widgets.h"

#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/store/clinical_vocabularies.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/elided_label.h"
#include "ui/theme/emergency_dashboard_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace palette = theme::emergency_dashboard;

// A label in the figures' blue at the given weight, following theme switches.
QLabel* figureLabel(const char* objectName, int pointSize, int weight, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    // The palette colour is looked up inside the callback, so each run takes the value that holds
    // then, not the one from construction.
    theme::follow(label, [label] { theme::setDataInk(label, QColor::fromRgba(palette::figure)); });
    return label;
}

// These overloads turn an absent person or speciality into an empty string, so the line builders
// below need no checks of their own.
std::string nameOf(const std::optional<Patient>& patient) { return patient ? patient->fullName() : std::string(); }
std::string nameOf(const std::optional<Practitioner>& practitioner) {
    return practitioner ? practitioner->fullName() : std::string();
}
std::string nameOf(const std::optional<Specialty>& speciality) {
    // Two things can be absent here, the speciality and its name; both end as an empty string.
    return speciality ? speciality->name.value_or("") : std::string();
}

// The parts sit at fixed places and an empty one leaves its caption and spaces standing. With
// English captions, patient "Ann", no doctor, speciality "ENT" and last part "2" give "Patient:
// Ann Doctor:  ENT 2", with two spaces after "Doctor:".
QString observationText(const std::string& patient, const std::string& doctor, const std::string& speciality,
                        const std::string& last) {
    return translate("Patient") + QStringLiteral(": ") + QString::fromStdString(patient) + QLatin1Char(' ') +
           translate("Doctor") + QStringLiteral(": ") + QString::fromStdString(doctor) + QLatin1Char(' ') +
           QString::fromStdString(speciality) + QLatin1Char(' ') + QString::fromStdString(last);
}

} // namespace HIS_LOCAL
} // namespace

namespace emergency_dashboard_text {

// Without a name the row starts with the separating space.
QString waitingRow(const std::string& name, std::int64_t minutes) {
    return QString::fromStdString(name) + QLatin1Char(' ') + translate("Waiting_more_than") + QLatin1Char(' ') +
           QString::number(minutes) + QLatin1Char(' ') + translate("minute");
}

// The date is shown as the text stored in the appointment, with no reformatting; without one the
// line ends in a space.
QString observationLine(const Appointment& appointment) {
    return HIS_LOCAL::observationText(HIS_LOCAL::nameOf(appointment.patient), HIS_LOCAL::nameOf(appointment.practitioner),
                                      HIS_LOCAL::nameOf(appointment.speciality), appointment.dateTime.value_or(""));
}

QString observationLine(const QueueEntry& entry) {
    // Tests whether a priority is present, not its value, so a priority of 0 is still shown as
    // "0".
    return HIS_LOCAL::observationText(HIS_LOCAL::nameOf(entry.patient), HIS_LOCAL::nameOf(entry.practitioner),
                                      HIS_LOCAL::nameOf(entry.speciality),
                                      entry.priority ? std::to_string(*entry.priority) : std::string());
}

} // namespace emergency_dashboard_text

// `plainNumber` picks the lighter look, 12 point at weight 400, instead of 14 point at 500. The
// stretches above and below the labels centre them within the fixed height.
TextNumber::TextNumber(QString number, QString caption, bool plainNumber, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("textNumber"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* divider = new AppVerticalDivider(0, this);
    divider->setFixedWidth(2);
    row->addWidget(divider);
    row->addSpacing(15);
    auto* column = new QVBoxLayout();
    column->setSpacing(10);
    column->addStretch(1);
    number_ = HIS_LOCAL::figureLabel("textNumberValue", plainNumber ? 12 : 14, plainNumber ? 400 : 500, this);
    caption_ = HIS_LOCAL::figureLabel("textNumberCaption", 10, 300, this);
    caption_->setWordWrap(true);
    column->addWidget(number_);
    column->addWidget(caption_);
    column->addStretch(1);
    row->addLayout(column);
    row->addSpacing(15);
    // Goes through the setter used for later updates, which needs both labels to exist by now.
    setTexts(number, caption);
}

// A text that has not changed is not set again, so frequent renders leave the labels alone.
void TextNumber::setTexts(const QString& number, const QString& caption) {
    if (number_->text() != number) number_->setText(number);
    if (caption_->text() != caption) caption_->setText(caption);
}

QString TextNumber::number() const { return number_->text(); }
QString TextNumber::caption() const { return caption_->text(); }

TriageBox::TriageBox(QString category, std::optional<std::int64_t> count, QWidget* parent)
    : QWidget(parent), category_(std::move(category)), count_(count) {
    setObjectName(QStringLiteral("triageBox"));
    setFixedSize(kWidth, kHeight);
    // label() reads category_, which the initializer list has already filled; the parameter itself
    // has been moved from. The tooltip gives the label in full even where the narrow box cuts it
    // off.
    setToolTip(label());
}

QString TriageBox::label() const {
    // A category without an entry in the table counts as 0 minutes.
    const int minutes = categoryTime().find(category_.toStdString()).value_or(0);
    return category_ + QStringLiteral(" (") + translatePlural("Minutes_short", minutes) + QStringLiteral(")");
}

// A known count of zero shows "0"; the dash is kept for a missing count.
QString TriageBox::countText() const { return count_ ? QString::number(*count_) : QStringLiteral("—"); }

void TriageBox::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A category without a colour of its own is painted white.
    const QColor fill = QColor::fromRgba(triageColorNumber().find(category_.toStdString()).value_or(material::kWhite));
    QPainterPath box;
    // The half-pixel inset puts a one-pixel outline on the pixel centres and keeps it inside the
    // widget, where it would otherwise be cut at the edges.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.sm, t.radius.sm);
    painter.fillPath(box, fill);
    painter.setPen(t.border);
    // The painter has no brush set, so this draws the outline only and leaves the fill intact.
    painter.drawPath(box);
    // The label in whichever of the light and the dark ink reads on the category's colour (the
    // white and yellow boxes would lose a white label).
    const QColor ground = theme::over(fill, t.card);
    const QColor paper = QColor::fromRgba(HIS_LOCAL::palette::pill);
    // Compares both inks on the same ground and takes the stronger; a tie goes to the light one.
    const QColor label = theme::contrastRatio(paper, ground) >= theme::contrastRatio(t.ink, ground) ? paper : t.ink;
    painter.setFont(theme::fontFor(t, t.titleSmall));
    painter.setPen(label);
    // The label takes y 6 to 28 and the pill below it 34 to 56, which leaves 8 px to the bottom of
    // the 64 px box.
    painter.drawText(QRect(0, 6, width(), 22), Qt::AlignCenter, this->label());
    // The count on a small white pill, in the category's colour where that reads on white.
    const QRectF pill(width() / 2.0 - 24, 34, 48, 22);
    QPainterPath pillPath;
    pillPath.addRoundedRect(pill, 11, 11);
    painter.fillPath(pillPath, paper);
    // The category's colour needs a contrast of at least 3 against the pill. A white category on
    // the white pill has a contrast of 1, so its count takes the onPill ink instead.
    const QColor countInk =
        theme::contrastRatio(ground, paper) >= 3.0 ? ground : QColor::fromRgba(HIS_LOCAL::palette::onPill);
    painter.setPen(countInk);
    painter.setFont(theme::fontFor(t, t.titleSmall));
    painter.drawText(pill, Qt::AlignCenter, countText());
}

PatientWaitingSmall::PatientWaitingSmall(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("patientWaitingSmall"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(theme::current().space.sm);
    auto* alarm = new AppGlyph(Glyph::alarm, 18, QColor::fromRgba(HIS_LOCAL::palette::alarm), this);
    theme::follow(alarm, [alarm] { alarm->setColor(QColor::fromRgba(HIS_LOCAL::palette::alarm)); });
    row->addWidget(alarm);
    text_ = new ElidedLabel(text, this);
    text_->setObjectName(QStringLiteral("patientWaitingText"));
    // The stretch gives the text all the width beside the alarm, so it is shortened only when the
    // row is too narrow.
    row->addWidget(text_, 1);
}

// Returns the full text even while the label shows a shortened one.
QString PatientWaitingSmall::text() const { return text_->wholeText(); }

// Keeps the `titleKey` pointer and translates it on each setFigures(), so the key must outlive the
// block, as a string literal does. The optional parts are decided here for good: perHour_ and
// average_ stay null without waiting time, list_ and listColumn_ stay null for Rows::none, and the
// setters check for that.
PatientsWaiting::PatientsWaiting(const char* titleKey, theme::ThemedArgb badge, bool withWaitingTime, Rows rows,
                                 QWidget* parent)
    : QWidget(parent), titleKey_(titleKey), badgeColour_(badge), rows_(rows) {
    setObjectName(QStringLiteral("patientsWaiting"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* top = new QHBoxLayout();
    top->setSpacing(0);
    badge_ = new QLabel(QStringLiteral("0%"), this);
    badge_->setObjectName(QStringLiteral("patientsWaitingBadge"));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setMinimumWidth(40);
    // The callback captures the label and the colour by value, so it does not depend on the block
    // itself.
    auto* badgeLabel = badge_;
    theme::follow(badgeLabel, [badgeLabel, badge] {
        theme::setDataColours(badgeLabel, QColor::fromRgba(badge), QColor::fromRgba(HIS_LOCAL::palette::onBadge));
    });
    top->addWidget(badge_);
    top->addSpacing(t.space.sm);
    // The title stays whole; a caption without room goes onto a second line.
    title_ = HIS_LOCAL::figureLabel("patientsWaitingTitle", 13, 600, this);
    title_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    top->addWidget(title_);
    top->addStretch(1);
    patients_ = new TextNumber(QStringLiteral("0"), QString(), true, this);
    patients_->setObjectName(QStringLiteral("figurePatient"));
    top->addWidget(patients_);
    if (withWaitingTime) {
        perHour_ = new TextNumber(QStringLiteral("0"), QString(), true, this);
        perHour_->setObjectName(QStringLiteral("figurePatientPerHour"));
        top->addWidget(perHour_);
        average_ = new TextNumber(QStringLiteral("0"), QString(), true, this);
        average_->setObjectName(QStringLiteral("figureAvgWaitTime"));
        top->addWidget(average_);
    }
    column->addLayout(top);
    if (rows_ != Rows::none) {
        list_ = new QScrollArea(this);
        list_->setObjectName(QStringLiteral("patientsWaitingList"));
        // The height is fixed, so a long list scrolls within the block instead of pushing the
        // blocks below it down.
        list_->setFixedHeight(kListHeight);
        list_->setWidgetResizable(true);
        list_->setFrameShape(QFrame::NoFrame);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* holder = new QWidget(list_->viewport());
        listColumn_ = new QVBoxLayout(holder);
        listColumn_->setContentsMargins(0, 0, 0, 0);
        listColumn_->setSpacing(2);
        // This stretch stays the last item and keeps a few rows at the top; setRows() counts on it
        // being there.
        listColumn_->addStretch(1);
        list_->setWidget(holder);
        column->addWidget(list_);
    }
    // Fills in the title and the captions, which were created empty, so the block is complete
    // before any data arrives.
    setFigures(0, 0);
}

// `hours` matters only to the two optional figures, which are computed from records and hours
// together; a block without them ignores it.
void PatientsWaiting::setFigures(std::int64_t records, std::int64_t hours) {
    const QString title = translate(titleKey_);
    if (title_->text() != title) title_->setText(title);
    patients_->setTexts(QString::number(records), translate("Patients"));
    if (perHour_)
        perHour_->setTexts(QString::fromStdString(emergency_dashboard::patientsPerHour(records, hours)),
                           translate("Patient/Hour"));
    if (average_)
        average_->setTexts(QString::fromStdString(emergency_dashboard::averageWait(records, hours)),
                           translate("Avg_wait_time"));
}

void PatientsWaiting::setRows(const std::vector<QString>& texts) {
    // Returns early for a block without a list, and for unchanged texts, which keeps the existing
    // row widgets. Waiting rows contain minutes and translated words, so a later render or another
    // language usually does lead to a rebuild.
    if (!listColumn_ || texts == rowTexts_) return;
    rowTexts_ = texts;
    // Removes everything but the final stretch: with 3 rows the layout holds 4 items, and three
    // passes leave one.
    while (listColumn_->count() > 1) {
        QLayoutItem* item = listColumn_->takeAt(0);
        // takeAt() hands over the layout item but does not delete the widget in it, so both are
        // disposed of here. The widget goes later, from the event loop.
        if (QWidget* row = item->widget()) row->deleteLater();
        delete item;
    }
    QWidget* holder = list_->widget();
    for (const QString& text : texts) {
        QWidget* row = nullptr;
        if (rows_ == Rows::alarm) {
            row = new PatientWaitingSmall(text, holder);
        } else {
            auto* line = new ElidedLabel(text, holder);
            line->setObjectName(QStringLiteral("observationLine"));
            row = line;
        }
        // Inserting just before the stretch keeps the order of the texts: the first row lands at
        // index 0, the second at 1, and the stretch moves on behind them.
        listColumn_->insertWidget(listColumn_->count() - 1, row);
    }
}

QString PatientsWaiting::title() const { return title_->text(); }

// The figures use the heavier number style, and their captions stay empty until setStats() runs.
BedBox::BedBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bedBox"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    name_ = new ElidedLabel(QString(), this);
    name_->setObjectName(QStringLiteral("bedBoxName"));
    QFont font = name_->font();
    font.setWeight(QFont::DemiBold);
    name_->setFont(font);
    auto* name = name_;
    theme::follow(name, [name] { theme::setDataInk(name, QColor::fromRgba(HIS_LOCAL::palette::figure)); });
    // The name gets the spare width and is shortened when there is too little, while the three
    // figures take no stretch.
    row->addWidget(name_, 1);
    total_ = new TextNumber(QStringLiteral("0"), QString(), false, this);
    total_->setObjectName(QStringLiteral("bedTotal"));
    occupied_ = new TextNumber(QStringLiteral("0"), QString(), false, this);
    occupied_->setObjectName(QStringLiteral("bedOccupied"));
    available_ = new TextNumber(QStringLiteral("0"), QString(), false, this);
    available_->setObjectName(QStringLiteral("bedAvailable"));
    row->addWidget(total_);
    row->addWidget(occupied_);
    row->addWidget(available_);
}

// May be called again with another location's statistics, since the screen reuses boxes. The three
// numbers are shown as given; the available beds are not worked out from the other two.
void BedBox::setStats(const BedStats& stats) {
    const QString name = QString::fromStdString(stats.locationName);
    if (name_->wholeText() != name) name_->setWholeText(name);
    total_->setTexts(QString::number(stats.total), translate("Total"));
    occupied_->setTexts(QString::number(stats.occupied), translate("Occupied"));
    available_->setTexts(QString::number(stats.available), translate("Available"));
}

QString BedBox::name() const { return name_->wholeText(); }

} // namespace his

#include "moc_emergency_dashboard_widgets.cpp"
