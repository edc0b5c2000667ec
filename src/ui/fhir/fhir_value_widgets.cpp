/*
 * Turns optional parts of FHIR records into small read-only widgets. Missing dates and texts
 * become empty strings, participants and codings become disabled form lines built by one shared
 * helper, and labelled values become pairs of labels in a row the caller supplies. A coding line
 * also reacts to a left click by handing its system to the link opener. The poll notice stays
 * hidden until it is told that the poll stopped, and it keeps the last error so that its text can
 * be built again in another language.
 */
#include "ui/fhir/fhir_value_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/fhir/fhir_links.h"
#include "core/fhir/fhir_record_texts.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/language_follow.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kParticipantGap = 8;

// The kinds of actor a participant names, as their translation keys.
constexpr const char* kParticipantKindTextKeys[] = {
    "Practitioner", "PractitionerRole", "Patient", "RelatedPerson", "Device",
    "HealthcareService", "Location", "CareTeam", "Group",
};

// Only kinds in the table are translated; another one is shown as it stands in the reference, so
// an unexpected kind stays visible instead of being dropped.
QString kindText(const std::string& kind) {
    for (const char* key : kParticipantKindTextKeys)
        if (kind == key) return translate(key);
    return QString::fromStdString(kind);
}

AppFormField* disabledLine(const QString& label, const QString& value, std::optional<int> lines, QWidget* parent) {
    AppFormField::Options options;
    options.label = label;
    options.initialValue = value;
    options.enabled = false;
    options.maxLines = lines;
    return new AppFormField(std::move(options), nullptr, parent);
}

} // namespace HIS_LOCAL
} // namespace

QString fhirDateText(const std::optional<DateTime>& value) {
    return value ? QString::fromStdString(fhirShownDateTime(*value)) : QString();
}

QString fhirText(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

QLabel* addFhirLabelledValue(QHBoxLayout* row, const QString& label, const QString& value, const QString& name,
                             QWidget* parent) {
    const auto& t = theme::current();
    auto* caption = new QLabel(label + QLatin1Char(':'), parent);
    caption->setObjectName(QStringLiteral("fhirLabel:") + name);
    caption->setFont(theme::fontFor(t, t.titleSmall));
    auto* shown = new QLabel(value, parent);
    shown->setObjectName(QStringLiteral("fhirValue:") + name);
    shown->setFont(theme::fontFor(t, t.bodySmall));
    // QLabel would otherwise guess the format, and a record's value that looks like markup, such
    // as "<b>5</b>", would be rendered instead of shown as written.
    shown->setTextFormat(Qt::PlainText);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(caption);
    row->addSpacing(t.space.xs);
    row->addWidget(shown);
    return shown;
}

// ---- participants

QString FhirParticipantWidget::rowText(const FhirParticipant& participant) {
    // A participant without an actor still gets its row from the constructor, with an empty text.
    if (!participant.actor) return {};
    const std::string reference = participant.actor->reference.value_or("");
    // "Practitioner/12" gives "Practitioner". Without a slash find returns npos, so substr takes
    // the whole reference; an empty reference gives an empty kind, and the line is then the
    // display alone, without a colon.
    const std::string kind = reference.substr(0, reference.find('/'));
    const QString display = fhirText(participant.actor->display);
    if (kind.empty()) return display;
    return HIS_LOCAL::kindText(kind) + QStringLiteral(": ") + display;
}

FhirParticipantWidget::FhirParticipantWidget(const std::vector<FhirParticipant>& participants, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("fhirParticipants"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(HIS_LOCAL::kParticipantGap);
    for (const FhirParticipant& participant : participants) {
        // rows_ is still empty only on the first pass, as each row is pushed after it is made, so
        // "Participants" heads the first line and the others get an empty label.
        AppFormField* row =
            HIS_LOCAL::disabledLine(rows_.empty() ? translate("Participants") : QString(), rowText(participant), 1, this);
        row->setObjectName(QStringLiteral("fhirParticipantRow"));
        column->addWidget(row);
        rows_.push_back(row);
    }
    // An explicitly hidden widget takes no space in its parent's layout, so an empty list leaves
    // no gap there.
    if (participants.empty()) hide();
}

// ---- codings

FhirCodeEntry::FhirCodeEntry(const FhirCoding& coding, const QString& label, QWidget* parent)
    : QWidget(parent), system_(coding.system) {
    setObjectName(QStringLiteral("fhirCodeEntry"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    field_ = HIS_LOCAL::disabledLine(label, fhirText(coding.display), 1, this);
    column->addWidget(field_);
    if (system_) setCursor(Qt::PointingHandCursor);
}

// The disabled field passes its presses on to the entry.
void FhirCodeEntry::mousePressEvent(QMouseEvent* event) { event->accept(); }

// The link opens on release, and only if the pointer is still inside the entry, so dragging off
// cancels the click. The press handler has to accept the press, since Qt sends the release to the
// widget that accepted the press.
void FhirCodeEntry::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (system_) openFhirLink(*system_);
}

FhirCodeWidget::FhirCodeWidget(const FhirCode& code, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fhirCodeWidget"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    const QString label = fhirText(code.text);
    for (const FhirCoding& coding : code.coding) {
        auto* entry = new FhirCodeEntry(coding, label, this);
        // The same stretch of 1 for each entry is what shares the width equally. All entries carry
        // the concept's text as their label and differ in the coding's display.
        row->addWidget(entry, 1);
        entries_.push_back(entry);
    }
}

FhirPollStopped::FhirPollStopped(std::function<void()> retry, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fhirPollStopped"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("fhirPollStoppedText"));
    text_->setFont(theme::fontFor(t, t.bodySmall));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    retry_ = new AppOutlinedButton(translate("Retry"), std::move(retry), this);
    retry_->setObjectName(QStringLiteral("fhirPollRetry"));
    row->addWidget(retry_, 0, Qt::AlignVCenter);
    // The callback writes to text_, so the label has to exist before it is registered. Its two
    // arguments are not needed, because showText looks the translation up afresh.
    followLanguage(this, [this](const QString&, const QString&) { showText(); });
    setVisible(false);
}

// The text is set before the widget is shown, so the notice never appears with the error of an
// earlier stop. Passing false hides it but still replaces the stored error.
void FhirPollStopped::setStopped(bool stopped, const QString& error) {
    error_ = error;
    showText();
    setVisible(stopped);
}

// arg() puts the error in place of the translation's numbered marker, such as %1, so each
// language's "Poll_stopped" text needs one for the error to appear.
void FhirPollStopped::showText() { text_->setText(translate("Poll_stopped").arg(error_)); }

} // namespace his

#include "moc_fhir_value_widgets.cpp"
