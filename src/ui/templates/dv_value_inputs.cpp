/*
 * Builds the input widgets for a template leaf's quantities, counts, proportions, dates, times,
 * durations, identifiers, ranges, media and links. Each constructor reads the stored text under
 * the leaf's path, or under the path plus a "|part" suffix, and shows it once. User edits travel
 * back through a handler wrapped by whileCurrent, which compares the form build number taken in
 * the DvValueInput constructor with the provider's present one. Values made of several parts are
 * first put together in a scratch Json object by ValueMap and then copied key by key into the form
 * state. Drawings, signatures and picked files go to the provider by separate calls instead of
 * through the values.
 */
#include "ui/templates/dv_value_inputs.h"

#include <type_traits>
#include <memory>
#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTime>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/emr/template_form_state.h"
#include "core/store/translator.h"
#include "core/templates/value_map.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/drawing/annotation_board.h"
#include "ui/common/drawing/signature_input.h"
#include "ui/common/file_input_card.h"
#include "ui/templates/app_duration_input.h"
#include "ui/templates/template_inputs.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kGap = 8;
// Wider than kGap, to set the two bounds of a reference range apart.
constexpr int kRangeGap = 24;
constexpr double kDateFontSize = 10;
constexpr const char* kSignature = "Signature";

// `handler` runs only while the form build it was made in is current: a write flushed while the
// input goes (or after the form was built afresh) is dropped. It holds no pointer to the input.
template <class... A>
std::function<void(A...)> whileCurrent(FormTemplateDialogProvider& provider, int built,
                                       std::type_identity_t<std::function<void(A...)>> handler) {
    // `provider` is captured by reference, so it must outlive the returned function. The argument
    // types have to be spelled out at the call: type_identity_t keeps `handler` out of deduction,
    // which is what lets a plain lambda convert to the std::function.
    return [&provider, built, handler = std::move(handler)](A... args) {
        // With `built` 3 and a refresh key that has moved on to 4, the call does nothing. The key
        // is compared at each call, not when the handler is made.
        if (provider.refreshKey() == built) handler(std::forward<A>(args)...);
    };
}

// Every entry of `written` through the state's one-value writer, in order.
void writeEach(FormTemplateDialogProvider& provider, const Json& written) {
    // Only the keys present in `written` are touched. A part stored by an earlier edit stays
    // unless the caller removes it, which is why the handlers pair this with removeValue or
    // removeParts.
    for (auto it = written.begin(); it != written.end(); ++it) provider.onSimpleValueChanged(it.key(), *it);
}

// The keys of `path` with these suffixes go.
void removeParts(FormTemplateDialogProvider& provider, const std::string& path,
                 std::initializer_list<const char*> suffixes) {
    // The bare path goes as well as the listed parts: for path "a/b" with "|magnitude" and
    // "|units", the keys removed are "a/b", "a/b|magnitude" and "a/b|units".
    provider.removeValue(path);
    for (const char* suffix : suffixes) provider.removeValue(path + suffix);
}

// The range a required leaf's number is checked against: its first input's.
std::optional<TemplateValidator> rangeOf(const FormTemplateInheritedWidget& tile) {
    // An optional leaf gets no range even when its input defines one, and the same holds for a
    // leaf whose input list is empty, where front() would be undefined behaviour.
    if (!tile.required || !tile.input || tile.input->inputs.empty()) return std::nullopt;
    return tile.input->inputs.front().range;
}

// Turns an absent stored text, which reads as empty, into "no value" for the option structs.
std::optional<QString> valueOrNone(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Passing `owner` to the constructor installs the layout on it. A QWidget holds one layout, so
// this is to be called once per widget; the signature branch of DvMultiMedia builds a column
// instead of calling it.
QHBoxLayout* row(QWidget* owner, int gap) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    return layout;
}

// Shared by the signature branches of DvMultiMedia and DvUri.
QLabel* signatureText(const FormTemplateInheritedWidget& tile, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(kSignature), parent);
    label->setObjectName(QStringLiteral("dvSignatureText"));
    label->setFont(theme::fontFor(theme::current(), templateLabelStyle(tile)));
    return label;
}

// The drawing board of a "paint" leaf over the node's default picture; each drawing is kept
// with the state, to be uploaded when the form is saved.
AppImagePainter* drawingBoard(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider,
                              int built, QWidget* parent) {
    // A leaf without a node, or a node without a default value, gives an empty url.
    const QString url = QString::fromStdString(tile.node ? tile.node->defaultValue.value_or("") : std::string());
    // The path is copied because the handler lives on after the `tile` reference of this call. A
    // drawing that comes back as none is passed on as none, so the provider hears about that too.
    auto onDrawn = whileCurrent<std::optional<QByteArray>>(
        provider, built, [&provider, path = tile.path](std::optional<QByteArray> picture) {
            provider.onChangePainter(path, std::move(picture));
        });
    auto* board = new AppImagePainter(url, std::nullopt, std::move(onDrawn), parent);
    board->setObjectName(QStringLiteral("dvDrawingBoard"));
    board->setEnabled(tile.enabled);
    return board;
}

// A missing node or type gives an empty string. It matches neither "paint" nor "signature", so the
// callers fall through to their ordinary control.
std::string divTypeOf(const FormTemplateInheritedWidget& tile) {
    return tile.node ? tile.node->divType.value_or("") : std::string();
}

// A date or date-time picker of the leaf: the stored value shown, a choice written, a clearing removed.
template <class Picker>
Picker* datePicker(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider, int built,
                   void (*write)(Json&, std::string_view, const DateTime&), FormScope* form, QWidget* parent) {
    // `write` decides the stored form and must fit the Picker: DvDate pairs AppDatePicker with
    // writeDate, DvDateTime pairs AppFullDatePicker with writeDateTime. The path is copied so that
    // the handler does not depend on `tile`.
    const std::string path = tile.path;
    typename Picker::Options options;
    options.labelTextStyle = templateLabelStyle(tile);
    options.selectedDate = DateTime::parseIso(valueTextAt(provider.values(), path).toStdString());
    options.required = tile.required;
    options.enabled = tile.enabled;
    options.labelHint = templateDescription(tile);
    options.fontSize = kDateFontSize;
    options.onChange = whileCurrent<std::optional<DateTime>>(
        provider, built, [&provider, path, write](std::optional<DateTime> at) {
            // No date means the user cleared the field, so the key is removed instead of being
            // written empty. DvTime reads a missing answer differently, as a cancel.
            if (!at) {
                provider.removeValue(path);
                return;
            }
            // The writer fills an empty object, so that only the keys it produces for this leaf
            // reach the state.
            Json written = Json::object();
            write(written, path, *at);
            writeEach(provider, written);
        });
    return new Picker(std::move(options), form, parent);
}

} // namespace HIS_LOCAL
} // namespace

// --- DvValueInput

DvValueInput::DvValueInput(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, QWidget* parent)
    : QWidget(parent), tile_(std::move(tile)), provider_(provider), builtUnder_(provider.refreshKey()) {}

// Common starting point of the text fields here: one line, label above rather than inline, with
// the leaf's style, hint and flags. Callers adjust the returned copy afterwards, for example by
// adding a range, a suffix or a hint text.
LabelWithTxtInput::Options DvValueInput::fieldOptions(std::optional<QString> value) const {
    LabelWithTxtInput::Options options;
    options.value = std::move(value);
    options.labelTextStyle = templateLabelStyle(tile_);
    options.required = tile_.required;
    options.enabled = tile_.enabled;
    options.labelHint = templateDescription(tile_);
    options.inlineLabel = false;
    options.hideLabel = false;
    options.maxLines = 1;
    return options;
}

// Wraps `onText` in whileCurrent with the build number of this input, so subclasses pass a bare
// handler. An onChanged already set in `options` is overwritten.
LabelWithTxtInput* DvValueInput::textField(LabelWithTxtInput::Options options,
                                           std::function<void(const QString&)> onText, FormScope* form,
                                           QWidget* parent) {
    options.onChanged = HIS_LOCAL::whileCurrent<const QString&>(provider_, builtUnder_, std::move(onText));
    return new LabelWithTxtInput(std::move(options), form, parent);
}

// --- DvQuantity

DvQuantity::DvQuantity(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                       QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvQuantity"));
    // The constructor parameter `tile` has been moved into the base by now; only tile_ may be read
    // in this body. The same goes for the other inputs below.
    const std::string path = tile_.path;
    // The number of units decides the shape: none gives a lone number field, one gives a fixed
    // text behind the number, two or more give a dropdown beside it.
    const std::vector<DropdownItem> units =
        tile_.input ? provider_.getQuantityUnits(*tile_.input) : std::vector<DropdownItem>{};
    std::vector<std::string> offered;
    // A unit without a value is kept as an empty entry, so `offered` has as many entries as
    // `units`. writeMagnitude gets this list to decide about the unit.
    for (const DropdownItem& unit : units) offered.push_back(unit.value.value_or(QString()).toStdString());
    QHBoxLayout* layout = HIS_LOCAL::row(this, HIS_LOCAL::kGap);

    LabelWithTxtInput::Options options = fieldOptions(HIS_LOCAL::valueOrNone(valueTextAt(provider_.values(), path + "|magnitude")));
    options.range = HIS_LOCAL::rangeOf(tile_);
    // A single unit leaves nothing to choose, so it is shown as the field's suffix, and its key
    // can only be written along with the number.
    if (units.size() == 1) {
        suffix_ = new QLabel(units.front().label, this);
        suffix_->setObjectName(QStringLiteral("dvQuantityUnit"));
        suffix_->setProperty("role", QStringLiteral("unitText"));
        QFont small = suffix_->font();
        small.setPointSizeF(10);
        suffix_->setFont(small);
        options.suffix = suffix_;
    }
    // The handler captures copies of `path` and `offered`, both locals of this constructor, and a
    // reference to the provider instead of `this`, so it never reaches into the widget.
    magnitude_ = textField(
        std::move(options),
        [&provider = provider_, path, offered](const QString& text) {
            // Emptying the number also drops the stored unit, so no unit stays behind from the
            // number that was removed.
            if (text.isEmpty()) {
                HIS_LOCAL::removeParts(provider, path, {"|magnitude", "|units"});
                return;
            }
            Json written = Json::object();
            // With several units offered the dropdown writes the unit.
            ValueMap::writeMagnitude(written, path, text.toStdString(), offered);
            HIS_LOCAL::writeEach(provider, written);
        },
        form, this);
    magnitude_->setObjectName(QStringLiteral("dvQuantityMagnitude"));
    layout->addWidget(magnitude_, 3, Qt::AlignBottom);
    // Must follow the adding of the number field, which is needed in every case. units_ is
    // assigned only past this point, so code using it has to expect no dropdown for leaves with
    // fewer than two units.
    if (units.size() < 2) return;
    AppDropdown::Options unitOptions;
    unitOptions.selectedValue = HIS_LOCAL::valueOrNone(valueTextAt(provider_.values(), path + "|units"));
    unitOptions.label = translate("Unit");
    unitOptions.labelTextStyle = templateLabelStyle(tile_);
    unitOptions.required = tile_.required;
    unitOptions.enabled = tile_.enabled;
    auto onUnit = HIS_LOCAL::whileCurrent<const std::optional<QString>&>(
        provider_, builtUnder_, [&provider = provider_, path](const std::optional<QString>& code) {
            // Clearing the unit leaves the number and the bare path as they are; only the number
            // field removes the whole quantity.
            if (!code) {
                provider.removeValue(path + "|units");
                return;
            }
            Json written = Json::object();
            ValueMap::writeUnits(written, path, code->toStdString());
            HIS_LOCAL::writeEach(provider, written);
        });
    units_ = new AppDropdown(units, std::move(onUnit), std::move(unitOptions), form, this);
    units_->setObjectName(QStringLiteral("dvQuantityUnits"));
    layout->addWidget(units_, 1, Qt::AlignBottom);
}

// --- DvCount

DvCount::DvCount(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                 QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvCount"));
    const std::string path = tile_.path;
    LabelWithTxtInput::Options options = fieldOptions(HIS_LOCAL::valueOrNone(valueTextAt(provider_.values(), path)));
    options.range = HIS_LOCAL::rangeOf(tile_);
    field_ = textField(
        std::move(options),
        [&provider = provider_, path](const QString& text) {
            // The typed text is stored as it is, without conversion to a number here: "12" goes in
            // as the text "12". An emptied field removes the key.
            if (text.isEmpty()) provider.removeValue(path);
            else provider.onSimpleValueChanged(path, text.toStdString());
        },
        form, this);
    HIS_LOCAL::row(this, 0)->addWidget(field_);
}

// --- DvProportion

DvProportion::DvProportion(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                           QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvProportion"));
    const std::string path = tile_.path;
    // This key keeps the text exactly as typed, next to the fraction parts derived from it, so a
    // rebuilt form can show what the user entered instead of a recomputed value.
    const std::string front = path + "|" + std::string(ValueMap::kFrontKey);
    // The typed text; a stored proportion without it shows its numerator.
    QString shown = valueTextAt(provider_.values(), front);
    if (shown.isEmpty()) shown = valueTextAt(provider_.values(), path + "|numerator");
    // Last resort for a value stored only under the bare path. The first non-empty text of the
    // three wins.
    if (shown.isEmpty()) shown = valueTextAt(provider_.values(), path);
    LabelWithTxtInput::Options options = fieldOptions(HIS_LOCAL::valueOrNone(shown));
    options.range = HIS_LOCAL::rangeOf(tile_);
    field_ = textField(
        std::move(options),
        [&provider = provider_, path, front](const QString& text) {
            const std::initializer_list<const char*> parts{"|type", "|numerator", "|denominator"};
            if (text.isEmpty()) {
                HIS_LOCAL::removeParts(provider, path, parts);
                // The typed text is not among `parts` and needs its own removal. Were it left, the
                // next build of the form would show the old text again, since it is looked up
                // first.
                provider.removeValue(front);
                return;
            }
            // Whether the text counted as a number is read from the result: writeProportion puts
            // the bare path into `written` only then. Otherwise the old fraction is removed first,
            // and whatever is in `written` is stored afterwards.
            Json written = Json::object();
            ValueMap::writeProportion(written, path, text.toStdString());
            // A text that is no number leaves no fraction behind.
            if (!written.contains(path)) HIS_LOCAL::removeParts(provider, path, parts);
            HIS_LOCAL::writeEach(provider, written);
        },
        form, this);
    HIS_LOCAL::row(this, 0)->addWidget(field_);
}

// --- DvDate

DvDate::DvDate(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
               QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvDate"));
    // Passes the member tile_, never the moved-from parameter. The picker comes back with its
    // write and clear handling already attached.
    picker_ = HIS_LOCAL::datePicker<AppDatePicker>(tile_, provider_, builtUnder_, &ValueMap::writeDate, form, this);
    HIS_LOCAL::row(this, 0)->addWidget(picker_);
}

// --- DvDateTime

DvDateTime::DvDateTime(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                       QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvDateTime"));
    picker_ = HIS_LOCAL::datePicker<AppFullDatePicker>(tile_, provider_, builtUnder_, &ValueMap::writeDateTime, form,
                                                       this);
    HIS_LOCAL::row(this, 0)->addWidget(picker_);
}

// --- DvTime

std::optional<DateTime> DvTime::storedTime(const QString& text) {
    // The text must match hours and minutes exactly. An empty text or one such as "25:10" gives an
    // invalid QTime and therefore no time.
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!time.isValid()) return std::nullopt;
    // The date is only a carrier, because the picker works on a DateTime: "09:30" becomes 09:30 of
    // the current day. Nothing may rely on the day part.
    const DateTime today = Clock::today();
    return DateTime::local(today.year(), today.month(), today.day(), time.hour(), time.minute());
}

DvTime::DvTime(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
               QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvTime"));
    const std::string path = tile_.path;
    AppTimePicker::Options options;
    options.label = QString();
    options.labelTextStyle = templateLabelStyle(tile_);
    options.selectedTime = storedTime(valueTextAt(provider_.values(), path));
    options.required = tile_.required;
    options.labelHint = templateDescription(tile_);
    options.enabled = tile_.enabled;
    options.fontSize = HIS_LOCAL::kDateFontSize;
    // The picker is made after its handler, which shows the stored time again after a cancel.
    auto picker = std::make_shared<QPointer<AppTimePicker>>();
    // The handler shares a holder with a QPointer in it rather than the picker itself. The picker
    // does not exist yet at this point, and since a QPointer does not own its target, the handler
    // stored in the picker's options does not keep the picker alive.
    options.onChange = HIS_LOCAL::whileCurrent<std::optional<DateTime>>(
        provider_, builtUnder_, [&provider = provider_, path, picker](std::optional<DateTime> at) {
            // No answer is a cancel here, so nothing is removed or written and the stored time
            // stays.
            if (at) {
                Json written = Json::object();
                ValueMap::writeTime(written, path, at);
                HIS_LOCAL::writeEach(provider, written);
            }
            // After the picker has shown its answer: the stored time (kept after a cancel).
            const std::optional<DateTime> shown = at ? at : storedTime(valueTextAt(provider.values(), path));
            // Empty until the constructor has filled the holder, and empty again once the picker
            // is destroyed; in both cases there is nothing to update.
            QPointer<AppTimePicker> field = *picker;
            if (!field) return;
            // Queued so that it runs from the event loop, after the picker has finished with its
            // own answer; a direct call would be overwritten by it. With "09:30" stored and the
            // dialog cancelled, `shown` is 09:30 of today and is put back. `field` is also the
            // context object, so Qt drops the call if the picker is destroyed first.
            QMetaObject::invokeMethod(field, [field, shown] {
                if (field) field->setSelectedTime(shown);
            }, Qt::QueuedConnection);
        });
    // The holder has to be filled right after this, otherwise the handler would find no picker and
    // skip showing the time again.
    picker_ = new AppTimePicker(std::move(options), form, this);
    *picker = picker_;
    HIS_LOCAL::row(this, 0)->addWidget(picker_);
}

// --- DvDuration

DvDuration::DvDuration(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvDuration"));
    const std::string path = tile_.path;
    AppDurationInput::Options options;
    options.labelHint = templateDescription(tile_);
    options.enabled = tile_.enabled;
    options.value = HIS_LOCAL::valueOrNone(valueTextAt(provider_.values(), path));
    options.onChanged = HIS_LOCAL::whileCurrent<const QString&>(
        provider_, builtUnder_, [&provider = provider_, path](const QString& duration) {
            // An empty duration removes the leaf's value; any other text goes through
            // writeDuration, which decides the keys.
            if (duration.isEmpty()) {
                provider.removeValue(path);
                return;
            }
            Json written = Json::object();
            ValueMap::writeDuration(written, path, duration.toStdString());
            HIS_LOCAL::writeEach(provider, written);
        });
    input_ = new AppDurationInput(std::move(options), this);
    HIS_LOCAL::row(this, 0)->addWidget(input_);
}

// --- DvIdentifier

DvIdentifier::DvIdentifier(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                           QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvIdentifier"));
    // Hints and suffixes are matched by index, and the same index picks the slot in fields_. A
    // change of order must be made in both arrays and in the part numbering.
    static constexpr std::array<const char*, partCount> kHints{"ID", "Type", "Issuer", "Assigner"};
    static constexpr std::array<const char*, partCount> kSuffixes{"|id", "|type", "|issuer", "|assigner"};
    QHBoxLayout* layout = HIS_LOCAL::row(this, HIS_LOCAL::kGap);
    for (int i = 0; i < partCount; ++i) {
        // Each part has a key of its own: path "p" gives "p|id", "p|type", "p|issuer" and
        // "p|assigner". The parts are read and written independently of each other.
        const std::string key = tile_.path + kSuffixes[i];
        LabelWithTxtInput::Options options = fieldOptions(HIS_LOCAL::valueOrNone(valueTextAt(provider_.values(), key)));
        options.hintText = QString::fromLatin1(kHints[i]);
        // Clears the leaf's description set by fieldOptions, which would otherwise be repeated at
        // each of the four fields.
        options.labelHint.clear();
        options.required = i != id && tile_.required;
        // `key` is a local of the loop and is copied into the handler. An emptied part is written
        // as an empty text; its key is not removed, unlike in the count and duration inputs.
        fields_[i] = textField(
            std::move(options),
            [&provider = provider_, key](const QString& text) { provider.onSimpleValueChanged(key, text.toStdString()); },
            form, this);
        fields_[i]->setObjectName(QStringLiteral("dvIdentifierPart%1").arg(i));
        layout->addWidget(fields_[i], 1);
    }
}

// --- DvReferenceRange

DvReferenceRange::DvReferenceRange(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider,
                                   FormScope* form, QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvReferenceRange"));
    QHBoxLayout* layout = HIS_LOCAL::row(this, HIS_LOCAL::kRangeGap);
    // Builds one bound and adds it to the row, so the order of the two calls below is the order on
    // screen. It captures by reference and is used only inside this constructor; the handler it
    // creates outlives it and therefore copies `key`.
    const auto bound = [&](const char* label, const char* suffix) {
        const std::string key = tile_.path + suffix;
        LabelWithTxtInput::Options options = fieldOptions(HIS_LOCAL::valueOrNone(valueTextAt(provider_.values(), key)));
        options.label = QString::fromLatin1(label);
        LabelWithTxtInput* field = textField(
            std::move(options),
            [&provider = provider_, key](const QString& text) { provider.onSimpleValueChanged(key, text.toStdString()); },
            form, this);
        layout->addWidget(field, 1);
        return field;
    };
    lower_ = bound("MIN", "|lower");
    higher_ = bound("MAX", "|higher");
    lower_->setObjectName(QStringLiteral("dvRangeLower"));
    higher_->setObjectName(QStringLiteral("dvRangeHigher"));
}

// --- DvMultiMedia

DvMultiMedia::DvMultiMedia(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvMultiMedia"));
    const std::string path = tile_.path;
    // The node's type picks exactly one control: a drawing board, a signature or a file card. Only
    // the matching member among painter_, signature_ and files_ is assigned, so users of these
    // pointers have to check them.
    const std::string divType = HIS_LOCAL::divTypeOf(tile_);
    if (divType == "paint") {
        painter_ = HIS_LOCAL::drawingBoard(tile_, provider_, builtUnder_, this);
        HIS_LOCAL::row(this, 0)->addWidget(painter_);
        return;
    }
    if (divType == "signature") {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(HIS_LOCAL::signatureText(tile_, this));
        signature_ = new SignatureInput(QString::fromStdString(tile_.label), this);
        signature_->setEnabled(tile_.enabled);
        column->addWidget(signature_, 0, Qt::AlignLeft);
        // Holds the state of the signature input; it is both the sender of the change signal and
        // the source of the picture.
        SignatureInputProvider* signed_ = signature_->provider();
        // The picture is read when the signal arrives, not when the handler is made. An erased
        // signature is reported as none, not as an empty picture.
        auto onSigned = HIS_LOCAL::whileCurrent<>(provider_, builtUnder_, [&provider = provider_, path, signed_] {
            provider.onChangePainter(path, signed_->hasSignature() ? std::optional<QByteArray>(signed_->png())
                                                                   : std::nullopt);
        });
        // With `this` as the context object, Qt ends the connection when either this input or the
        // sender is destroyed, so the raw `signed_` pointer is used only from the sender's own
        // signal.
        connect(signed_, &SignatureInputProvider::changed, this, std::move(onSigned));
        return;
    }
    QHBoxLayout* layout = HIS_LOCAL::row(this, HIS_LOCAL::kGap);
    // The file card takes no label hint, so the description gets an icon of its own, if there is
    // one to show.
    if (QWidget* help = templateHelpIcon(templateDescription(tile_), this)) layout->addWidget(help);
    // The list is copied into a vector, the form in which the provider keeps files. It is the
    // complete list given by the card, sent under the leaf's path.
    auto onFiles = HIS_LOCAL::whileCurrent<const QList<PickedFile>&>(
        provider_, builtUnder_, [&provider = provider_, path](const QList<PickedFile>& files) {
            provider.onChangeFiles(path, std::vector<PickedFile>(files.begin(), files.end()));
        });
    files_ = new MultipleFileInputCard(std::move(onFiles), false, this);
    // Picked files live in the provider, not among the text values, so they are put back from
    // there after the form has been rebuilt. Without this the card would look empty although files
    // are still chosen.
    const auto chosen = provider_.files().find(path);
    if (chosen != provider_.files().end())
        files_->setFiles(QList<PickedFile>(chosen->second.begin(), chosen->second.end()));
    files_->setEnabled(tile_.enabled);
    layout->addWidget(files_, 1);
}

// --- DvUri

DvUri::DvUri(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
             QWidget* parent)
    : DvValueInput(std::move(tile), provider, parent) {
    setObjectName(QStringLiteral("dvUri"));
    const std::string path = tile_.path;
    const std::string divType = HIS_LOCAL::divTypeOf(tile_);
    // Made before the branches because each of them adds its one widget to this same row.
    QHBoxLayout* layout = HIS_LOCAL::row(this, 0);
    if (divType == "paint") {
        painter_ = HIS_LOCAL::drawingBoard(tile_, provider_, builtUnder_, this);
        layout->addWidget(painter_);
        return;
    }
    // A signature leaf of this type shows the text alone: no input is made and field_ is not
    // assigned.
    if (divType == "signature") {
        layout->addWidget(HIS_LOCAL::signatureText(tile_, this));
        return;
    }
    LabelWithTxtInput::Options options = fieldOptions(HIS_LOCAL::valueOrNone(valueTextAt(provider_.values(), path)));
    // Only a placeholder; it is not put in front of the typed text, which is stored unchanged.
    options.hintText = QStringLiteral("http://");
    field_ = textField(
        std::move(options),
        [&provider = provider_, path](const QString& text) { provider.onSimpleValueChanged(path, text.toStdString()); },
        form, this);
    layout->addWidget(field_);
}

} // namespace his

#include "moc_dv_value_inputs.cpp"
