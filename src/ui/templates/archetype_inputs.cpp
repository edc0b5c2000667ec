/*
 * Turns one repeat of a form element into an editable widget and keeps that widget and the form
 * state in step. makeArchTypeInput chooses the class from the element's type; link and select
 * inputs then branch again on `divType` or on the value set. Data flows in as JSON read from the
 * provider when a control is built or told to show the state, and flows out through control
 * callbacks. Simple values leave through store(), while pictures, files and coded choices go to
 * their own provider calls. Both routes first compare the form version with the one the input was
 * built under, so a widget left over from before a rebuild cannot write into the newer state.
 */
#include "ui/templates/archetype_inputs.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/emr/archetype_form_state.h"
#include "core/lookup/value_set_choices.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/orders/diagnose_list_dialog.h"
#include "ui/common/drawing/annotation_board.h"
#include "ui/common/drawing/signature_input.h"
#include "ui/common/file_input_card.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/text_controller.h"
#include "ui/patient/consent_form.h"
#include "ui/templates/app_duration_input.h"
#include "ui/templates/archetype_form.h"
#include "ui/templates/dv_rich_inputs.h"
#include "ui/templates/dv_text_inputs.h"
#include "ui/templates/dv_value_inputs.h"
#include "ui/templates/label_with_txt_input.h"
#include "ui/templates/template_inputs.h"
#include "ui/theme/template_form_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr double kFontSize = 12;
constexpr double kCheckboxLabelSize = 10;
// A factor on the font the yes/no group already has, not a size: 10 pt becomes 7 pt.
constexpr double kYesNoScale = 0.7;

// Text passes through as it is and null becomes empty. Other kinds are shown as their JSON text,
// so a stored number 5 reads "5" and true reads "true".
QString textOf(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

// Keeps "no code" apart from an empty code: none stays none, while an empty text becomes an empty
// string.
std::optional<std::string> codeText(const std::optional<QString>& code) {
    return code ? std::optional<std::string>(code->toStdString()) : std::nullopt;
}

// Works on a copy of the theme's style, so the smaller size stays with these inputs and the shared
// theme is not changed.
theme::TextStyle bodyText() {
    theme::TextStyle style = theme::current().bodyMedium;
    style.size = kFontSize;
    return style;
}

// The text field settings the text and address inputs share.
LabelWithTxtInput::Options fieldOptions(const ArchTypeElement& element, const Json& value, bool editable) {
    LabelWithTxtInput::Options options;
    options.value = textOf(value);
    options.labelTextStyle = bodyText();
    options.required = element.required.value_or(false);
    options.enabled = editable;
    options.inlineLabel = false;
    return options;
}

// Callers can look up keys without checking first: text that does not parse, or parses to
// something other than an object, gives an empty object.
Json mapOf(const QString& text) {
    JsonParsed parsed = parseJsonLimited(text.toStdString());
    return parsed.ok() && parsed.value.is_object() ? std::move(parsed.value) : Json::object();
}

// The stored date of a "TIME" element: an "HH:mm" text as today at that time, else an ISO text.
std::optional<DateTime> storedDate(const Json& value, bool timeOnly) {
    // The kind is tested before get(), which would throw on a number or an object. Such values,
    // null and the empty text all count as no date.
    if (!value.is_string() || value.get<std::string>().empty()) return std::nullopt;
    const std::string text = value.get<std::string>();
    // A text that is not a plain time falls through to the ISO reading below, so a time element
    // holding a full date and time can still be shown.
    if (timeOnly)
        if (std::optional<DateTime> time = DvTime::storedTime(QString::fromStdString(text))) return time;
    return DateTime::parseIsoToLocal(text);
}

// No date becomes JSON null rather than an empty text, so clearing a picker stores null.
Json formatted(const std::optional<DateTime>& at, std::string_view pattern) {
    return at ? Json(DateTimeFormatting::formatPattern(*at, pattern)) : Json();
}

// The nearest grid around `widget`; null outside one.
const ArchTypeElementsWidget* gridAround(const QWidget* widget) {
    // Starts at the parent and stops at the first grid met going up, so inside a nested group the
    // group's own grid is found and not the outer one.
    for (const QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (const auto* grid = qobject_cast<const ArchTypeElementsWidget*>(up)) return grid;
    return nullptr;
}

} // namespace HIS_LOCAL
} // namespace

// --- ArchTypeInput

ArchTypeInput::ArchTypeInput(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable,
                             QWidget* parent)
    : QWidget(parent), provider_(provider), element_(std::move(element)), index_(index), editable_(editable),
      builtUnder_(provider.formVersion()) {}

// Read from the provider at each call and not kept here, so callers see what is stored now,
// including changes made elsewhere in the form.
Json ArchTypeInput::value() const { return provider_.getValue(element_, index_); }

// False for good once the form version has moved past the one seen at construction. Such an input
// may live a little longer, for instance with a typing pause still pending or a dialog open.
bool ArchTypeInput::current() const { return provider_.formVersion() == builtUnder_; }

// The common way out for simple values. A write from an outdated input is dropped silently, since
// it would put an old value back into a state that has since been replaced.
void ArchTypeInput::store(Json value, bool notify) {
    if (current()) provider_.onSimpleValueChanged(element_, std::move(value), index_, notify);
}

// --- ArchTypeText

ArchTypeText::ArchTypeText(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable,
                           FormScope* form, QWidget* parent)
    : ArchTypeInput(provider, std::move(element), index, editable, parent) {
    setObjectName(QStringLiteral("archTypeText"));
    // From here on only `element_` may be read: the `element` parameter was moved into the base
    // class and its contents are gone. The same holds in the other constructors.
    LabelWithTxtInput::Options options = HIS_LOCAL::fieldOptions(element_, value(), editable_);
    options.hideLabel = true;
    if (element_.unit && !element_.unit->empty()) {
        auto* unit = new QLabel(QString::fromStdString(*element_.unit), this);
        unit->setObjectName(QStringLiteral("archTypeTextUnit"));
        unit->setFont(theme::fontFor(theme::current(), HIS_LOCAL::bodyText()));
        QPalette palette = unit->palette();
        palette.setColor(QPalette::WindowText, theme::current().grey);
        unit->setPalette(palette);
        options.suffix = unit;
    }
    // By value: a write flushed while the input goes must not reach into a gone one.
    const QPointer<ArchTypeText> self(this);
    options.onChanged = [self](const QString& text) {
        if (self) self->store(Json(text.toStdString()));
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    field_ = new LabelWithTxtInput(std::move(options), form, this);
    column->addWidget(field_);
}

// The order matters. Flushing first lets pending typing reach the state, so the comparison below
// uses the newest text; reading the state first would overwrite what the user had just typed. If
// the flush is dropped because the input is outdated, the stored text wins.
void ArchTypeText::showState() {
    field_->save();  // what was typed inside the field's pause is stored first
    const QString stored = HIS_LOCAL::textOf(value());
    if (field_->text() != stored) field_->setValue(stored);
}

// --- ArchTypeDate

ArchTypeDate::ArchTypeDate(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable,
                           FormScope* form, QWidget* parent)
    : ArchTypeInput(provider, std::move(element), index, editable, parent) {
    setObjectName(QStringLiteral("archTypeDate"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const bool required = element_.required.value_or(false);
    const QPointer<ArchTypeDate> self(this);
    // Makes the change callback for one storage pattern. The callback keeps only a view of the
    // pattern, so it must be given string literals, which live as long as the program; a temporary
    // string would dangle by the time a date is picked.
    const auto writer = [self](std::string_view pattern) {
        return [self, pattern](std::optional<DateTime> at) {
            if (self) self->store(HIS_LOCAL::formatted(at, pattern));
        };
    };
    // Only two kinds are named. Any other `divType`, a missing one included, gets the plain day
    // picker in the last branch.
    const std::string divType = element_.divType.value_or("");
    if (divType == "FULL_DATE") {
        AppFullDatePicker::Options options;
        options.selectedDate = HIS_LOCAL::storedDate(value(), false);
        options.required = required;
        options.enabled = editable_;
        options.fontSize = HIS_LOCAL::kFontSize;
        options.onChange = writer("yyyy-MM-ddTHH:mm:ss");
        picker_ = new AppFullDatePicker(std::move(options), form, this);
    } else if (divType == "TIME") {
        AppTimePicker::Options options;
        options.selectedTime = HIS_LOCAL::storedDate(value(), true);
        options.required = required;
        options.fontSize = HIS_LOCAL::kFontSize;
        // Only hours and minutes are stored, for example "08:30", and storedDate() with its time
        // flag set turns that back into today at 08:30 for the picker.
        options.onChange = writer("HH:mm");
        picker_ = new AppTimePicker(std::move(options), form, this);
    } else {
        AppDatePicker::Options options;
        options.selectedDate = HIS_LOCAL::storedDate(value(), false);
        options.required = required;
        options.enabled = editable_;
        options.fontSize = HIS_LOCAL::kFontSize;
        options.onChange = writer("yyyy-MM-dd");
        picker_ = new AppDatePicker(std::move(options), form, this);
    }
    column->addWidget(picker_);
}

// `picker_` holds one of three types and the cast tells which. Each branch must read the state the
// way the constructor did, with the time flag set for the time picker only, and it sets the picker
// only when the two differ.
void ArchTypeDate::showState() {
    if (auto* full = qobject_cast<AppFullDatePicker*>(picker_)) {
        const std::optional<DateTime> stored = HIS_LOCAL::storedDate(value(), false);
        if (full->selectedDate() != stored) full->setSelectedDate(stored);
    } else if (auto* time = qobject_cast<AppTimePicker*>(picker_)) {
        const std::optional<DateTime> stored = HIS_LOCAL::storedDate(value(), true);
        if (time->selectedTime() != stored) time->setSelectedTime(stored);
    } else if (auto* day = qobject_cast<AppDatePicker*>(picker_)) {
        const std::optional<DateTime> stored = HIS_LOCAL::storedDate(value(), false);
        if (day->selectedDate() != stored) day->setSelectedDate(stored);
    }
}

// --- ArchTypeBoolean

ArchTypeBoolean::ArchTypeBoolean(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable,
                                 FormScope* form, QWidget* parent)
    : ArchTypeInput(provider, std::move(element), index, editable, parent) {
    setObjectName(QStringLiteral("archTypeBoolean"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.sm, t.space.xs, t.space.sm, t.space.xs);
    row->setSpacing(t.space.sm);
    const Json stored = value();
    if (element_.divType == "CHECKBOX") {
        AppCheckboxOptions options;
        options.enabled = editable_;
        // The box takes taps in view mode too; it only looks read-only.
        checkbox_ = new AppCheckbox(stored.is_boolean() && stored.get<bool>(), [this](bool next) {
            // The box is told its new state here, before the value is stored. Capturing plain
            // `this` works because the box is a child and is destroyed together with this input.
            // The explicit notify makes the grids lay themselves out again, so elements whose
            // show-if depends on this answer appear or vanish at once.
            checkbox_->setValue(next);
            store(Json(next), true);
        }, options, this);
        checkbox_->setObjectName(QStringLiteral("archTypeBooleanBox"));
        row->addWidget(checkbox_);
        auto* label = new QLabel(QString::fromStdString(element_.label.value_or("")), this);
        label->setObjectName(QStringLiteral("archTypeBooleanLabel"));
        label->setWordWrap(true);
        theme::TextStyle style = t.labelSmall;
        style.size = HIS_LOCAL::kCheckboxLabelSize;
        label->setFont(theme::fontFor(t, style));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(theme::templateForm::repeatIcon));
        label->setPalette(palette);
        row->addWidget(label, 1);
        return;
    }
    // Neither is chosen while nothing is stored.
    std::optional<QString> shown;
    // The radio group deals in text codes while the state holds a real boolean, so the two are
    // translated here and back in the callback: stored false selects the item coded "false", and
    // choosing "true" stores the boolean true.
    if (stored.is_boolean()) shown = stored.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    AppRadioGroup::Options options;
    options.hideLabel = true;
    yesNo_ = new AppRadioGroup(true,
                               {DropdownItem(translate("Yes"), QStringLiteral("true")),
                                DropdownItem(translate("No"), QStringLiteral("false"))},
                               [this](const std::optional<QString>& code) {
                                   yesNo_->setValue(code);
                                   store(Json(code == QStringLiteral("true")), true);
                               },
                               shown, options, form, this);
    yesNo_->setObjectName(QStringLiteral("archTypeBooleanYesNo"));
    QFont small = yesNo_->font();
    small.setPointSizeF(small.pointSizeF() * HIS_LOCAL::kYesNoScale);
    yesNo_->setFont(small);
    row->addWidget(yesNo_, 1);
}

// Follows the same reading as the constructor. A value that is not a boolean leaves the box
// unticked, but leaves the yes/no group with neither answer, so only the group can tell "no" from
// "not answered".
void ArchTypeBoolean::showState() {
    const Json stored = value();
    if (checkbox_) {
        const bool on = stored.is_boolean() && stored.get<bool>();
        if (checkbox_->value() != on) checkbox_->setValue(on);
        return;
    }
    std::optional<QString> shown;
    if (stored.is_boolean()) shown = stored.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (yesNo_) yesNo_->setValue(shown);
}

// Only the frame is painted here; the box, label and radio buttons are child widgets that Qt
// paints on top of it.
void ArchTypeBoolean::paintEvent(QPaintEvent*) { paintInputFrame(*this, editable_); }

// --- ArchTypeDuration

ArchTypeDuration::ArchTypeDuration(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable,
                                   QWidget* parent)
    : ArchTypeInput(provider, std::move(element), index, editable, parent) {
    setObjectName(QStringLiteral("archTypeDuration"));
    AppDurationInput::Options options;
    // The duration is held as text and not parsed on this side: what the input reports is stored
    // unchanged and handed back the next time it is built. Null opens as an empty input.
    options.value = HIS_LOCAL::textOf(value());
    options.enabled = editable_;
    const QPointer<ArchTypeDuration> self(this);
    options.onChanged = [self](const QString& text) {
        if (self) self->store(Json(text.toStdString()));
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    input_ = new AppDurationInput(std::move(options), this);
    column->addWidget(input_);
}

// --- ArchTypeLink

ArchTypeLink::ArchTypeLink(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable,
                           FormScope* form, QWidget* parent)
    : ArchTypeInput(provider, std::move(element), index, editable, parent) {
    setObjectName(QStringLiteral("archTypeLink"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const std::string code = element_.code.value_or("");
    const std::string divType = element_.divType.value_or("");
    if (divType == "PAINT") {
        // The layout has to be in place before this call, because buildPainter() adds the board
        // through layout().
        buildPainter(painterWidth());
        // The board follows its grid's unit until something is drawn on it.
        if (const ArchTypeElementsWidget* grid = HIS_LOCAL::gridAround(this))
            connect(grid, &ArchTypeElementsWidget::unitWidthChanged, this, [this] {
                // A new width means a new board, which would lose a drawing, so this happens only
                // while the board is empty. The comparison is in whole pixels because
                // QWidget::width() is an int: a wanted 291.6 counts as 291, and a board 291 wide
                // is left alone.
                if (painter_->canvas()->contentCount() == 0 && painter_->width() != int(painterWidth()))
                    buildPainter(painterWidth());
            });
        return;
    }
    if (divType == "SIGNATURE") {
        signature_ = new SignatureInput(QString::fromStdString(code), this);
        signature_->setMinimumHeight(kSignatureHeight);
        signature_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(signature_);
        SignatureInputProvider* signed_ = signature_->provider();
        // `code` is copied into the slot because the local ends with the constructor. Passing
        // `this` as context cuts the connection when the input is destroyed.
        connect(signed_, &SignatureInputProvider::changed, this, [this, signed_, code] {
            // Pictures are reported by element code and bypass store(), so the version check has
            // to be made here. An emptied signature is sent as none rather than as a picture of a
            // blank area.
            if (current())
                provider_.onChangePainter(code, signed_->hasSignature() ? std::optional<QByteArray>(signed_->png())
                                                                        : std::nullopt);
        });
        return;
    }
    if (divType == "FILE") {
        const QPointer<ArchTypeLink> self(this);
        // Files are kept under the element's code with no repeat index. The callback hands over
        // the list it is given as a whole, and checks the version itself because store() is not
        // involved.
        files_ = new MultipleFileInputCard([self, code](const QList<PickedFile>& files) {
            if (self && self->current())
                self->provider_.onChangeFiles(code, std::vector<PickedFile>(files.begin(), files.end()));
        }, element_.repeatable.value_or(false), this);
        // The provider outlives a rebuild of the widgets, so files chosen earlier are put back
        // into the new card; otherwise it would look empty while the state still held them.
        const auto chosen = provider_.files().find(code);
        if (chosen != provider_.files().end())
            files_->setFiles(QList<PickedFile>(chosen->second.begin(), chosen->second.end()));
        column->addWidget(files_);
        return;
    }
    // Any other `divType` ends here as a one-line address field, stored like ordinary text.
    LabelWithTxtInput::Options options = HIS_LOCAL::fieldOptions(element_, value(), editable_);
    options.hintText = QStringLiteral("http://");
    options.maxLines = 1;
    const QPointer<ArchTypeLink> self(this);
    options.onChanged = [self](const QString& text) {
        if (self) self->store(Json(text.toStdString()));
    };
    field_ = new LabelWithTxtInput(std::move(options), form, this);
    column->addWidget(field_);
}

// The board fills its cell less the margin. With a grid 1000 wide the unit is 1000 / 8 − 4 = 121,
// so a span of 3 gives 363 minus kCellMargin. A missing, zero or negative span counts as 1. Before
// the grid is laid out its unit is 0, and the outer max keeps the result from going negative.
double ArchTypeLink::painterWidth() const {
    const ArchTypeElementsWidget* grid = HIS_LOCAL::gridAround(this);
    if (!grid) return kOutsideGridWidth;
    const double span = double(std::max<std::int64_t>(1, element_.columnSpan.value_or(1)));
    return std::max(0.0, grid->unitWidth() * span - kCellMargin);
}

void ArchTypeLink::buildPainter(double width) {
    // deleteLater() leaves the old board alive until control returns to the event loop, so a call
    // still running inside it can finish. `painter_` points to the new board from the next
    // assignment on.
    if (painter_) painter_->deleteLater();
    const std::string code = element_.code.value_or("");
    const QPointer<ArchTypeLink> self(this);
    painter_ = new AppImagePainter(QString::fromStdString(element_.defaultValue.value_or("")), width,
                                   [self, code](std::optional<QByteArray> picture) {
                                       if (self && self->current()) self->provider_.onChangePainter(code, std::move(picture));
                                   },
                                   this);
    painter_->setObjectName(QStringLiteral("archTypeDrawingBoard"));
    layout()->addWidget(painter_);
}

// --- ArchTypeSelectValueSet

ArchTypeSelectValueSet::ArchTypeSelectValueSet(ArchTypeProvider& provider, ArchTypeElement element, int index,
                                               bool editable, FormScope* form, QWidget* parent)
    : ArchTypeInput(provider, std::move(element), index, editable, parent) {
    setObjectName(QStringLiteral("archTypeSelectValueSet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The set's type alone decides what is built, and at most one kind of control is made. With no
    // known kind the widget stays empty, so `search_` must not be assumed to exist elsewhere.
    switch (ValueSets::kindOf(element_.valueSetType)) {
    case ValueSets::ValueSetKind::terminology:
        buildTerminology(form);
        break;
    case ValueSets::ValueSetKind::elasticsearch: {
        notice_ = new QLabel(translate("Elastic_search_not_implemented"), this);
        notice_->setObjectName(QStringLiteral("archTypeValueSetNotice"));
        QPalette palette = notice_->palette();
        palette.setColor(QPalette::WindowText, theme::current().danger);
        notice_->setPalette(palette);
        column->addWidget(notice_);
        break;
    }
    case ValueSets::ValueSetKind::records:
        buildRecordSearch(form);
        break;
    case ValueSets::ValueSetKind::consent:
        consent_ = new PatientConsent(link(), {}, this);
        column->addWidget(consent_);
        break;
    case ValueSets::ValueSetKind::none:
        break;
    }
}

std::string ArchTypeSelectValueSet::link() const { return element_.valueSetLink.value_or(""); }

// Choices are stored as objects whose "value" is the readable part: {"code": "A1", "value":
// "Example"} shows "Example". Anything that is not an object, or lacks that key, shows as empty.
QString ArchTypeSelectValueSet::storedLabel() const {
    const Json stored = value();
    const auto shown = stored.is_object() ? stored.find("value") : stored.end();
    return stored.is_object() && shown != stored.end() ? HIS_LOCAL::textOf(*shown) : QString();
}

void ArchTypeSelectValueSet::buildTerminology(FormScope* form) {
    const std::string link = this->link();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.xs);
    AppAutoCompleteAsync::Options options;
    options.controller = new TextController(storedLabel(), this);
    options.enabled = editable_;
    options.required = element_.required.value_or(false);
    options.search = ValueSets::archTypeTerminologySearch(link, ValueSets::drgServiceIds(provider_.setup().encounterType));
    // The DRG test comes first, so a link that also contains "ICDALL" still gets the DRG tile.
    // Links matching neither keep the field's default items.
    if (ValueSets::isDrgLink(link))
        options.itemBuilder = [](const QString& value, const QString& typed) { return new AsyncDrgDiagnosisListTile(value, typed); };
    else if (link.find("ICDALL") != std::string::npos)
        options.itemBuilder = [](const QString& value, const QString& typed) { return new AsyncIcdListTile(value, typed); };
    const QPointer<ArchTypeSelectValueSet> self(this);
    options.onSelected = [self](const AutocompleteItem& item) {
        // The task is not awaited. The coroutine goes on without its handle, which is why
        // chooseTerminology() must find out for itself whether this input still exists.
        if (self) (void)self->chooseTerminology(item);
    };
    search_ = new AppAutoCompleteAsync(std::move(options), form, this);
    search_->setObjectName(QStringLiteral("archTypeValueSetSearch"));
    row->addWidget(search_, 1);
    if (element_.canShowDiagnoseDialog()) {
        AppIconButton::Options icon;
        icon.tooltip = translate("Diagnoses");
        // The list can stay open while the form is rebuilt or closed, so the pointer is tested
        // both on the click and again when a diagnosis is picked.
        listButton_ = new AppIconButton(Glyph::patientList, [self, link] {
            if (!self) return;
            (void)DiagnoseListDialog::open(self->window(), link, [self](const SolrDiagnose& picked) {
                if (self) self->pickDocument(picked.raw);
            });
        }, icon, this);
        listButton_->setObjectName(QStringLiteral("archTypeValueSetList"));
        listButton_->setEnabled(editable_);
        row->addWidget(listButton_, 0, Qt::AlignBottom);
    }
    // The constructor installed a QVBoxLayout, and the cast relies on that: the base QLayout
    // offers no addLayout().
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// The item is taken by value because a coroutine copies such parameters into its own frame; a
// reference could point to a destroyed suggestion once the cost check suspends.
QCoro::Task<void> ArchTypeSelectValueSet::chooseTerminology(AutocompleteItem item) {
    const std::string link = this->link();
    const Json document = HIS_LOCAL::mapOf(item.value);
    if (ValueSets::needsCostCheck(link)) {
        const QPointer<ArchTypeSelectValueSet> self(this);
        const bool allowed = co_await ValueSets::hicsCostAllows(document);
        // During the wait the widget may have been destroyed or the form rebuilt. `self` lives in
        // the coroutine frame and must be tested first, since current() reads members. Nothing has
        // been stored yet, so leaving here has no effect on the state.
        if (!self || !current()) co_return;
        if (!allowed) {
            // The field shows what is stored, not the abandoned suggestion.
            search_->controller()->setText(storedLabel());
            co_return;
        }
    }
    store(ValueSets::archTypeTerminologyChoice(link, document));
}

// The choice came from the list and not from typing, so the field's text has to be set by hand.
// That must happen before store(), which moves `chosen` away. The version is checked up front so
// that an outdated field is not changed either.
void ArchTypeSelectValueSet::pickDocument(const Json& document) {
    if (!current()) return;
    Json chosen = ValueSets::archTypeTerminologyChoice(link(), document);
    if (search_) search_->controller()->setText(chosen.contains("value") ? HIS_LOCAL::textOf(chosen["value"]) : QString());
    store(std::move(chosen), true);
}

void ArchTypeSelectValueSet::buildRecordSearch(FormScope* form) {
    AppAutoCompleteAsync::Options options;
    options.enabled = editable_;
    options.required = element_.required.value_or(false);
    options.search = ValueSets::recordSearch(link());
    const QPointer<ArchTypeSelectValueSet> self(this);
    options.onSelected = [self](const AutocompleteItem& item) {
        if (self) self->chooseRecord(item);
    };
    search_ = new AppAutoCompleteAsync(std::move(options), form, this);
    search_->setObjectName(QStringLiteral("archTypeRecordSearch"));
    layout()->addWidget(search_);
}

void ArchTypeSelectValueSet::chooseRecord(const AutocompleteItem& item) {
    // The suggestion's value is the record as JSON text and its label is what the user saw; both
    // are needed to form the stored choice. An unreadable record is passed on as an empty object.
    store(ValueSets::archTypeRecordChoice(link(), HIS_LOCAL::mapOf(item.value), item.label));
}

// --- ArchTypeSelect

ArchTypeSelect::Variant ArchTypeSelect::variantOf(const ArchTypeElement& element) {
    // The first match wins. A value set needs both its link and its type: with a link but no type,
    // a "RADIO" element still becomes a radio group. "MULTISELECT" counts only on a repeatable
    // element; otherwise it ends as a dropdown, as does any unknown `divType`.
    if (!element.valueSetLink.value_or("").empty() && !element.valueSetType.value_or("").empty()) return Variant::valueSet;
    const std::string divType = element.divType.value_or("");
    if (divType == "BUTTONGROUP") return Variant::buttonGroup;
    if (divType == "MULTISELECT" && element.repeatable.value_or(false)) return Variant::multiple;
    if (divType == "RADIO") return Variant::radio;
    return Variant::dropdown;
}

ArchTypeSelect::ArchTypeSelect(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable,
                               FormScope* form, QWidget* parent)
    : ArchTypeInput(provider, std::move(element), index, editable, parent), variant_(variantOf(element_)) {
    setObjectName(QStringLiteral("archTypeSelect"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const bool required = element_.required.value_or(false);
    std::vector<DropdownItem> items = element_.dropdownItems();
    const QPointer<ArchTypeSelect> self(this);
    switch (variant_) {
    case Variant::valueSet:
        // The value set input is a complete input of its own for the same element and repeat. It
        // reads and writes the provider directly, so nothing is relayed through this widget.
        control_ = new ArchTypeSelectValueSet(provider_, element_, index_, editable_, form, this);
        break;
    case Variant::dropdown: {
        AppDropdown::Options options;
        options.selectedValue = selectedCode();
        options.required = required;
        options.enabled = editable_;
        options.hideLabel = true;
        options.fontSize = HIS_LOCAL::kFontSize;
        control_ = new AppDropdown(std::move(items), [self](const std::optional<QString>& code) {
            if (self) self->choose(code);
        }, std::move(options), form, this);
        break;
    }
    case Variant::radio: {
        AppRadioGroup::Options options;
        options.required = required;
        options.hideLabel = true;
        control_ = new AppRadioGroup(editable_, std::move(items), [self](const std::optional<QString>& code) {
            if (!self) return;
            // The group is looked up when the callback runs, because `control_` is not yet
            // assigned while the lambda is being made. It shows the choice first and the state is
            // told afterwards.
            self->radioGroup()->setValue(code);
            self->choose(code);
        }, selectedCode(), options, form, this);
        break;
    }
    case Variant::buttonGroup:
        // With nothing to choose from no control is made, and the check at the end then leaves the
        // column empty.
        if (items.empty()) break;
        control_ = new SegmentButtons(std::move(items), selectedCode(), [self](const QString& code) {
            if (self) self->choose(code);
        }, true, this);
        break;
    case Variant::multiple: {
        std::vector<DropdownItem> chosen;
        // Reads everything stored under the code instead of this repeat's value, since one control
        // stands for all the repeats. Stored codes without a matching item are left out: with
        // items a and b, a stored [{"code": "a"}, {"code": "x"}] shows only a. The matches are
        // copied because they point into `items`, which is moved away right after.
        const Json stored = provider_.values().value(element_.code.value_or(""), Json());
        if (stored.is_array())
            for (const Json& one : stored)
                if (one.is_object() && one.contains("code"))
                    if (const DropdownItem* item = findDropdownItem(items, HIS_LOCAL::textOf(one["code"]))) chosen.push_back(*item);
        control_ = new DvMultiCodedText(std::move(items), std::move(chosen), QString(), editable_,
                                        [self](const std::vector<DropdownItem>& now) {
                                            if (!self || !self->current()) return;
                                            std::vector<std::string> codes;
                                            for (const DropdownItem& item : now)
                                                if (item.value) codes.push_back(item.value->toStdString());
                                            // Sends the full set of codes now chosen, not just the
                                            // change, so an empty list means that nothing is
                                            // selected.
                                            self->provider_.onChangedChoices(self->element_, codes);
                                        },
                                        this);
        break;
    }
    }
    if (control_) column->addWidget(control_);
}

void ArchTypeSelect::showState() {
    if (AppDropdown* box = dropdown()) box->setSelectedValue(selectedCode());
    else if (AppRadioGroup* group = radioGroup()) group->setValue(selectedCode());
}

// These double as tests of the variant: qobject_cast gives null for a control of another type and
// also when no control was made, so callers must check the result.
AppDropdown* ArchTypeSelect::dropdown() const { return qobject_cast<AppDropdown*>(control_); }
AppRadioGroup* ArchTypeSelect::radioGroup() const { return qobject_cast<AppRadioGroup*>(control_); }
SegmentButtons* ArchTypeSelect::segments() const { return qobject_cast<SegmentButtons*>(control_); }
DvMultiCodedText* ArchTypeSelect::multiple() const { return qobject_cast<DvMultiCodedText*>(control_); }
ArchTypeSelectValueSet* ArchTypeSelect::valueSet() const { return qobject_cast<ArchTypeSelectValueSet*>(control_); }

// Accepts both stored shapes: {"code": "M"} and the plain text "M" each give "M". An object whose
// code is missing or not text gives none, and a number is not turned into text here.
std::optional<QString> ArchTypeSelect::selectedCode() const {
    const Json stored = value();
    if (stored.is_object()) {
        const auto code = stored.find("code");
        if (code != stored.end() && code->is_string()) return QString::fromStdString(code->get<std::string>());
        return std::nullopt;
    }
    if (stored.is_string()) return QString::fromStdString(stored.get<std::string>());
    return std::nullopt;
}

// Passes on the code alone, with none for a cleared choice, and goes straight to the provider's
// coded-text call, hence its own version check.
void ArchTypeSelect::choose(const std::optional<QString>& code) {
    if (current()) provider_.onCodedTextChange(element_, HIS_LOCAL::codeText(code), index_);
}

// --- The input of a type

ArchTypeInput* makeArchTypeInput(ArchTypeProvider& provider, const ArchTypeElement& element, int index, bool editable,
                                 FormScope* form, QWidget* parent) {
    // Types match exactly, in capitals. A missing or unknown type gives null, which the caller has
    // to handle; otherwise the new input belongs to `parent` by Qt's ownership rules.
    const std::string type = element.type.value_or("");
    if (type == "TEXT") return new ArchTypeText(provider, element, index, editable, form, parent);
    if (type == "DATE") return new ArchTypeDate(provider, element, index, editable, form, parent);
    if (type == "BOOLEAN") return new ArchTypeBoolean(provider, element, index, editable, form, parent);
    if (type == "SELECT") return new ArchTypeSelect(provider, element, index, editable, form, parent);
    if (type == "LINK") return new ArchTypeLink(provider, element, index, editable, form, parent);
    if (type == "DURATION") return new ArchTypeDuration(provider, element, index, editable, parent);
    return nullptr;
}

} // namespace his

#include "moc_archetype_inputs.cpp"
