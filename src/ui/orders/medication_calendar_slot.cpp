/*
 * Builds one card per administration and stacks the cards in the order of the given list. A card
 * reads its usage only in the constructor, so a changed administration needs a new card. The
 * status goes through two parallel mappings, one to the property word set on the card and one to
 * the ARGB value behind cardColor(); a new status has to be added to both.
 */
#include "ui/orders/medication_calendar_slot.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/inpatient/medication_calendar.h"
#include "core/store/translator.h"
#include "ui/theme/medication_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QLabel* line(const QString& text, const char* name, QWidget* parent, const theme::TextStyle& style, bool bold = false) {
    const auto& t = theme::current();
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = theme::fontFor(t, style);
    if (bold) font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    // Works on a copy of the label's own palette, so that only the text role changes and the other
    // colours stay.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, t.ink);
    label->setPalette(palette);
    return label;
}

// The status as the slot's "medicationStatus" property names it.
QString statusWord(const std::optional<std::string>& status) {
    // A missing status is treated as Unknown, which leaves the switch and ends as "other". With no
    // default label, a compiler can warn when an enumerator is added but not handled here.
    switch (status ? fromWire<MedicationStatus>(*status) : MedicationStatus::Unknown) {
    case MedicationStatus::Active: return QStringLiteral("active");
    case MedicationStatus::Given: return QStringLiteral("given");
    case MedicationStatus::Skipped: return QStringLiteral("skipped");
    case MedicationStatus::Refused: return QStringLiteral("refused");
    case MedicationStatus::Unknown: break;
    }
    return QStringLiteral("other");
}

} // namespace HIS_LOCAL
} // namespace

std::uint32_t medicationStatusColor(const std::optional<std::string>& status) {
    namespace palette = theme::medication;
    switch (status ? fromWire<MedicationStatus>(*status) : MedicationStatus::Unknown) {
    case MedicationStatus::Active: return palette::active;
    case MedicationStatus::Given: return palette::given;
    case MedicationStatus::Skipped: return palette::skipped;
    case MedicationStatus::Refused: return palette::refused;
    case MedicationStatus::Unknown: break;
    }
    return palette::otherStatus;
}

MedicationCalendarSlotItem::MedicationCalendarSlotItem(const ProductUsage& usage, bool showTitle, QWidget* parent)
    : QFrame(parent), color_(QColor::fromRgba(medicationStatusColor(usage.status))) {
    setObjectName(QStringLiteral("medicationSlotItem"));
    // The status's fill is the application stylesheet's, so that it follows a theme switch.
    setProperty("medicationStatus", HIS_LOCAL::statusWord(usage.status));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.sm, t.space.sm, t.space.sm, t.space.sm);
    column->setSpacing(2);
    if (showTitle) {
        // A usage without a service, or a service without a name, still gets a title label, with
        // empty text. With showTitle off, title_ stays null.
        const QString name = usage.service ? QString::fromStdString(usage.service->name.value_or("")) : QString();
        title_ = HIS_LOCAL::line(name, "medicationSlotTitle", this, t.bodyMedium, true);
        column->addWidget(title_);
    }
    time_ = HIS_LOCAL::line(medicationTimeText(usage), "medicationSlotTime", this, t.bodySmall);
    column->addWidget(time_);
    status_ = HIS_LOCAL::line(translate("Status") + QStringLiteral(": ") + medicationStatusText(usage.status),
                              "medicationSlotStatus", this, t.bodySmall);
    column->addWidget(status_);
    // Only these two kinds get a reason line, even when the note is empty; for the others reason_
    // stays null, so callers of reasonLabel() must check it.
    const MedicationStatus kind = medicationStatus(usage);
    if (kind == MedicationStatus::Skipped || kind == MedicationStatus::Refused) {
        reason_ = HIS_LOCAL::line(translate("Reason") + QStringLiteral(": ") + QString::fromStdString(usage.note.value_or("")),
                                  "medicationSlotReason", this, t.bodySmall);
        column->addWidget(reason_);
    }
}

MedicationCalendarSlot::MedicationCalendarSlot(const std::vector<ProductUsage>& usages, bool showTitle, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("medicationCalendarSlot"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    for (const ProductUsage& usage : usages) column->addWidget(new MedicationCalendarSlotItem(usage, showTitle, this));
    // The stretch takes the spare height, which keeps the cards at the top instead of spreading
    // them over the cell.
    column->addStretch(1);
}

// Asks Qt for the direct children rather than keeping a list, so nested widgets are not searched
// and a deleted card drops out by itself.
std::vector<MedicationCalendarSlotItem*> MedicationCalendarSlot::items() const {
    const auto found = findChildren<MedicationCalendarSlotItem*>(QString(), Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

} // namespace his

#include "moc_medication_calendar_slot.cpp"
