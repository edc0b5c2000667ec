/*
 * Lays out two dialysis cards, ControlCard and TreatmentCard, on a shared base that makes the
 * fields and keeps what is entered. In DialysisCardForm, text lives in controllers found by key
 * and picked dates in a map found by name; text() and date() read them back under those same
 * strings. A field builder creates a widget and ties it to its entry, and row() then places one or
 * two such widgets in the column. The card constructors are therefore read from top to bottom: the
 * order of their row() and heading() calls is the order on screen.
 */
#include "ui/dialysis/dialysis_cards.h"

#include <utility>
#include <vector>

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/value_label_items.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Two fields of this width and the gap between them take 245 + 10 + 245 = 500.
constexpr int kHalfWidth = 245;
constexpr int kGap = 10;

// Whatever was typed: "<word> 1" to "<word> 4", ids "0" to "3".
QCoro::Task<std::vector<AutocompleteItem>> fourItems(QString word) {
    std::vector<AutocompleteItem> items;
    for (int i = 0; i < 4; ++i) items.push_back({word + QLatin1Char(' ') + QString::number(i + 1), QString::number(i)});
    // Nothing is awaited; co_return is there to deliver the list as the task that a field's search
    // has to return.
    co_return items;
}

// The key "sign" gives "dialysisCard_sign". Date fields use the prefix "dialysisCardDate_"
// instead, so the two kinds cannot share an object name.
QString fieldName(const QString& key) { return QStringLiteral("dialysisCard_") + key; }

} // namespace HIS_LOCAL
} // namespace

// Runs before the constructor of the derived card, so column_ is ready when the card adds its
// first row.
DialysisCardForm::DialysisCardForm(QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(HIS_LOCAL::kGap);
}

// An unknown key gives an empty string, just like an empty field, so a mistyped key goes
// unnoticed. find() is used because a lookup must not add an entry.
QString DialysisCardForm::text(const QString& key) const {
    const auto it = controllers_.find(key);
    return it == controllers_.end() ? QString() : it->second->text();
}

// Empty both for an unknown name and for a field without a date.
std::optional<DateTime> DialysisCardForm::date(const QString& name) const {
    const auto it = dates_.find(name);
    return it == dates_.end() ? std::nullopt : it->second;
}

// Creates the controller on first use and returns the same one afterwards, so two fields built
// with one key would share their text. Keys must therefore differ within a card. The form is the
// parent and destroys the controllers.
TextController* DialysisCardForm::controller(const QString& key) {
    auto& held = controllers_[key];
    if (!held) held = new TextController(QString(), this);
    return held;
}

// The fields arrive as children of the form and are moved under the new line here. C++ does not
// fix the order in which a caller's two builder calls run, so builders must not rely on each
// other; the parameter position alone decides left and right. Without a second field the first has
// the line to itself.
QWidget* DialysisCardForm::row(QWidget* first, QWidget* second) {
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(HIS_LOCAL::kGap);
    first->setParent(line);
    layout->addWidget(first, 1, Qt::AlignTop);
    if (second) {
        second->setParent(line);
        layout->addWidget(second, 1, Qt::AlignTop);
    }
    column_->addWidget(line);
    return line;
}

AppAutoCompleteAsync* DialysisCardForm::suggestion(const QString& label, const QString& key, const QString& hint,
                                                   const QString& word) {
    AppAutoCompleteAsync::Options o;
    o.label = label;
    o.hintText = hint;
    o.controller = controller(key);
    // The typed text is dropped, so a search offers the same four entries whatever was entered.
    // The word is copied because the search runs after this method has returned.
    o.search = [word](QString) { return HIS_LOCAL::fourItems(word); };
    // The chosen label is the field's text; the id is not kept.
    o.onSelected = [](const AutocompleteItem&) {};
    auto* field = new AppAutoCompleteAsync(std::move(o), nullptr, this);
    field->setObjectName(HIS_LOCAL::fieldName(key));
    return field;
}

QWidget* DialysisCardForm::readOnlyText(const QString& label, const QString& key, const QString& hint,
                                        std::optional<int> width) {
    AppInputField::Options o;
    o.controller = controller(key);
    o.label = label;
    // What the user sees here is the hint: the controller starts empty, so text() returns an empty
    // string for this key until something fills the controller.
    o.hintText = hint;
    o.width = width;
    o.maxLines = 1;
    o.readOnly = true;
    auto* field = new AppInputField(std::move(o), nullptr, this);
    field->setObjectName(HIS_LOCAL::fieldName(key));
    return field;
}

QWidget* DialysisCardForm::editableText(const QString& label, const QString& key) {
    AppInputField::Options o;
    o.controller = controller(key);
    o.label = label;
    o.width = HIS_LOCAL::kHalfWidth;
    o.maxLines = 1;
    auto* field = new AppInputField(std::move(o), nullptr, this);
    field->setObjectName(HIS_LOCAL::fieldName(key));
    return field;
}

// Only the map entry holds the date, and the callback overwrites it on a change. The name must be
// unique within the card, because building a second field under it would clear and then share the
// entry.
AppDatePicker* DialysisCardForm::dateField(const QString& label, const QString& name) {
    dates_[name] = std::nullopt;
    AppDatePicker::Options o;
    o.label = label;
    // A dismissed picker hands over no date, which empties the field.
    o.onChange = [this, name](std::optional<DateTime> picked) { dates_[name] = std::move(picked); };
    auto* field = new AppDatePicker(std::move(o), nullptr, this);
    field->setObjectName(QStringLiteral("dialysisCardDate_") + name);
    return field;
}

// Adds itself to the column at once, unlike the field builders, which wait for row(). Font and
// colour are set inside the callback so that a run reads the theme current at that moment; the
// palette is copied, changed and set back to keep its other colours.
QWidget* DialysisCardForm::heading(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("dialysisCardHeading"));
    theme::follow(label, [label] {
        const auto& tokens = theme::current();
        label->setFont(theme::fontFor(tokens, {16, 600, 0}));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, tokens.primaryTone);
        label->setPalette(palette);
    });
    column_->addWidget(label);
    return label;
}

ControlCard::ControlCard(QWidget* parent) : DialysisCardForm(parent) {
    setObjectName(QStringLiteral("controlCard"));
    const int half = HIS_LOCAL::kHalfWidth;
    row(suggestion(translate("Patient_ID"), QStringLiteral("Patient_ID"), translate("Patient_ID"),
                   QStringLiteral("Patient ID")));
    column()->addSpacing(HIS_LOCAL::kGap);
    heading(QStringLiteral("Diagnostic Details"));
    // Read from Clock once, when the card is built, and shown as the hint of the diagnosis date.
    const QString today = QString::fromStdString(DateTimeFormatting::toStringFormatted(Clock::now(), "yyyy-MM-dd"));
    row(readOnlyText(QStringLiteral("Diagnosis"), QStringLiteral("Diagnosis"), QStringLiteral("I15"), half),
        readOnlyText(QStringLiteral("Diagnosis Date"), QStringLiteral("Diagnosis_date"), today, half));
    row(readOnlyText(QStringLiteral("Accompanying Diagnosis"), QStringLiteral("Accompanying_diagnosis"),
                     QStringLiteral("D13"), half),
        readOnlyText(QStringLiteral("Complications"), QStringLiteral("Complications"), QString(), half));
    // No fixed width, as this field has the row to itself.
    row(readOnlyText(QStringLiteral("Doctor Name"), QStringLiteral("Doctor_name"), QStringLiteral("Doctor Name 1"),
                     std::nullopt));
    heading(QStringLiteral("Clinical Details"));
    row(dateField(QStringLiteral("Kidney Transplant Date/Year"), QStringLiteral("kidneyTransplant")),
        dateField(translate("BAD Start Date"), QStringLiteral("badStart1")));
    // This row's date field has the same label as one in the row above; the names badStart1 and
    // badStart2 keep their dates apart.
    row(suggestion(QStringLiteral("Diagnosis Type"), QStringLiteral("type"), QStringLiteral("Diagnosis Type"),
                   QStringLiteral("Type")),
        dateField(translate("BAD Start Date"), QStringLiteral("badStart2")));
    row(dateField(QStringLiteral("AV Fistula Date"), QStringLiteral("avFistula")),
        editableText(QStringLiteral("Comment"), QStringLiteral("Comment")));
    row(suggestion(QStringLiteral("Attending Doctor Sign"), QStringLiteral("sign"), QString(), QStringLiteral("Sign")));
    // Takes up the spare height so the rows stay together at the top; rows added after it would
    // land at the bottom.
    column()->addStretch(1);
}

// The keys "type", "Comment" and "sign" also occur in ControlCard without clashing, since a card
// has its own controllers.
TreatmentCard::TreatmentCard(QWidget* parent) : DialysisCardForm(parent) {
    setObjectName(QStringLiteral("treatmentCard"));
    row(suggestion(QStringLiteral("Dialysis Type"), QStringLiteral("type"), QStringLiteral("Dialysis Type"),
                   QStringLiteral("Type")),
        suggestion(QStringLiteral("Dialysis Frequency"), QStringLiteral("Frequency"),
                   QStringLiteral("Dialysis Frequency"), QStringLiteral("Frequency")));
    row(suggestion(QStringLiteral("Dialysis Duration"), QStringLiteral("Duration"), QStringLiteral("Dialysis Duration"),
                   QStringLiteral("Duration")),
        suggestion(QStringLiteral("Connections"), QStringLiteral("Connections"), QStringLiteral("Connections"),
                   QStringLiteral("Connections")));
    heading(QStringLiteral("Details"));
    row(dateField(QStringLiteral("Dialysis Date"), QStringLiteral("dialysis")),
        dateField(QStringLiteral("Dialysis Start Date"), QStringLiteral("dialysisStart")));
    row(dateField(QStringLiteral("Dialysis End Date"), QStringLiteral("dialysisEnd")),
        suggestion(QStringLiteral("Dialyzer"), QStringLiteral("Dialyzer"), QStringLiteral("Dialyzer"),
                   QStringLiteral("Dialyzer")));
    // The last argument sets the wording of the entries, apart from label and hint: the first
    // field offers "DialyzerFrequency 1" to "DialyzerFrequency 4".
    row(suggestion(QStringLiteral("Frequency of Use of Dialyzer"), QStringLiteral("Dialyzer_frequency"),
                   QStringLiteral("Dialyzer Frequency"), QStringLiteral("DialyzerFrequency")),
        suggestion(QStringLiteral("Dialyzer g/wt"), QStringLiteral("gwt"), QStringLiteral("Dialyzer g/wt"),
                   QStringLiteral("Gwt")));
    row(suggestion(QStringLiteral("Added/Weight"), QStringLiteral("Weight"), QStringLiteral("Added/Weight"),
                   QStringLiteral("Weight")),
        editableText(QStringLiteral("UV(kg) / IUF(kg)"), QStringLiteral("kg")));
    row(suggestion(QStringLiteral("Heparin"), QStringLiteral("heparin"), QStringLiteral("heparin"),
                   QStringLiteral("Heparin")),
        editableText(QStringLiteral("Comment"), QStringLiteral("Comment")));
    row(suggestion(QStringLiteral("Attending Doctor Sign"), QStringLiteral("sign"), QString(), QStringLiteral("Sign")));
    // Has to stay the last call, as in ControlCard.
    column()->addStretch(1);
}

} // namespace his

#include "moc_dialysis_cards.cpp"
