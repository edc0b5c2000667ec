/*
 * Builds the input controls for text, coded and yes/no nodes of a template and writes what the
 * user enters into the template form's value map. A text input picks one control from the node's
 * value set type: a terminology search, a record search, a consent, a rich-text editor or a plain
 * field. A coded input picks from its first input's type and its coded text type, and for free
 * text it embeds a text input whose answers it turns into coded parts. Start values are read from
 * the provider while a control is built. Text inputs also remember the provider's refresh key and
 * stop writing once it has moved on.
 */
#include "ui/templates/dv_text_inputs.h"
#include "ui/templates/template_inputs.h"

#include <memory>
#include <utility>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/json_parse.h"
#include "core/emr/template_form_state.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/lookup/value_set_choices.h"
#include "core/orders/emd_repo.h"
#include "core/orders/emd_records.h"
#include "core/orders/solr_response.h"
#include "core/store/translator.h"
#include "core/templates/value_map.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/orders/diagnose_list_dialog.h"
#include "ui/common/flow_layout.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/text_controller.h"
#include "ui/patient/consent_form.h"
#include "ui/templates/dv_rich_inputs.h"
#include "ui/templates/label_with_txt_input.h"
#include "ui/theme/theme.h"

// Warnings and above are logged unless the logging rules say otherwise.
Q_LOGGING_CATEGORY(templateInputLog, "his.templates.inputs", QtWarningMsg)

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kHelpSize = 14;
constexpr const char* kExternal = "external";
constexpr const char* kTick = "\u2713 ";


// The text under the path, else under its "|value".
QString startText(const Json& values, const std::string& path) {
    const QString own = valueTextAt(values, path);
    return own.isEmpty() ? valueTextAt(values, path + "|value") : own;
}

// The pointer leads into the tile's own input list, so it may be used only as long as that tile
// exists and its list is unchanged.
const TemplateElementInput* firstInput(const FormTemplateInheritedWidget& tile) {
    return tile.input && !tile.input->inputs.empty() ? &tile.input->inputs.front() : nullptr;
}

// A JSON map from a suggestion's or a pick's JSON text; an empty map when it is none.
Json mapOf(const QString& text) {
    JsonParsed parsed = parseJsonLimited(text.toStdString());
    return parsed.ok() && parsed.value.is_object() ? std::move(parsed.value) : Json::object();
}

// Turns an exception from the document's reader into nullopt, so one document that does not fit
// costs its display text and not the whole choice.
template <class Doc> std::optional<Doc> readAs(const Json& document) {
    try {
        return Doc::fromJson(document);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The display text of a terminology document by the value set it comes from; none for a set
// without one.
std::optional<std::string> displayText(const std::string& link, const Json& document) {
    // Each value set has its own document type and its own label. A link other than these three,
    // or a document that does not read as the expected type, ends in nullopt, and the callers must
    // deal with that.
    if (link == "Drg8") {
        if (const auto drg = readAs<DrgDiagnose>(document)) return drg->getLabel();
    } else if (link == "ICDALL") {
        if (const auto icd = readAs<ICD10>(document)) return icd->getIcd10WithCode();
    } else if (link == "ICD9") {
        if (const auto icd = readAs<Icd9>(document)) return icd->getIcd9WithCode();
    }
    return std::nullopt;
}

// The insurance cost list of a chosen DRG group; nothing waits for it and nothing of it is shown.
QCoro::Task<void> requestHicsCost(DrgDiagnose drg) {
    // The group is taken by value because the coroutine goes on after its caller has returned; a
    // reference could then point at a destroyed object. Exceptions are caught inside, as no caller
    // awaits the task to receive them.
    try {
        const auto reply = co_await EmdRepoImpl::instance().getHicsCost(drg);
        if (!reply.isSuccess || !reply.result)
            qCWarning(templateInputLog) << "insurance cost list not read:" << reply.statusCode;
    } catch (const std::exception& e) {
        qCWarning(templateInputLog) << "insurance cost list not read:" << e.what();
    }
}

bool isTerminologySource(const std::optional<std::string>& type) { return type == "solr" || type == "snowed"; }

} // namespace HIS_LOCAL
} // namespace

// --- DvText

DvText::DvText(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
               OnChanged onChanged, QWidget* parent)
    : QWidget(parent), tile_(std::move(tile)), provider_(provider), onChanged_(std::move(onChanged)),
      builtUnder_(provider.refreshKey()) {
    setObjectName(QStringLiteral("dvText"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The control is chosen once, at construction. A tile without a node has no type and ends in
    // the plain field, as does any type not named below.
    const std::optional<std::string> type = tile_.node ? tile_.node->valueSetType : std::nullopt;
    // A search without a value set to search in is a plain field.
    if (HIS_LOCAL::isTerminologySource(type) && !link().empty()) {
        buildTerminology(form);
    } else if (type == "elasticsearch") {
        notice_ = new QLabel(translate("Elastic_search_not_implemented"), this);
        notice_->setObjectName(QStringLiteral("dvTextNotice"));
        QPalette palette = notice_->palette();
        palette.setColor(QPalette::WindowText, theme::current().danger);
        notice_->setPalette(palette);
        column->addWidget(notice_);
    } else if (type == "his") {
        buildRecordSearch(form);
    } else if (type == "consent") {
        // The consent gets the link but neither the tile's path nor the form, so it takes no part
        // in the writes of this class.
        consent_ = new PatientConsent(link(), {}, this);
        column->addWidget(consent_);
    } else {
        buildPlain(form);
    }
}

std::string DvText::link() const { return tile_.node ? tile_.node->valueSetLink.value_or("") : std::string(); }

// After a Clear or a loaded fill the form's fields were built afresh: this one writes nothing.
bool DvText::stillCurrent() const { return provider_.refreshKey() == builtUnder_; }

void DvText::buildTerminology(FormScope* form) {
    using namespace AutoCompleteFunctions;
    // The link decides where the search looks and how a suggestion is drawn. "ICDALL" and "ICD9"
    // must match exactly, "Drg8" may stand anywhere in the link, and any other link is passed on
    // to the SNOMED search as it is.
    const std::string link = this->link();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.xs);
    AppAutoCompleteAsync::Options options;
    // The field opens with the stored text, taken from the path itself or from its "|value" part.
    options.controller = new TextController(HIS_LOCAL::startText(provider_.values(), tile_.path), this);
    options.enabled = tile_.enabled;
    options.labelHint = templateDescription(tile_);
    options.required = tile_.required;
    if (link == "ICDALL") {
        options.search = [](QString text) { return searchICD10(std::move(text)); };
        options.itemBuilder = [](const QString& value, const QString& typed) { return new AsyncIcdListTile(value, typed); };
    } else if (link.find("Drg8") != std::string::npos) {
        options.search = [](QString text) { return searchDrgDiagnose(std::move(text)); };
        options.itemBuilder = [](const QString& value, const QString& typed) {
            return new AsyncDrgDiagnosisListTile(value, typed);
        };
    } else if (link == "ICD9") {
        options.search = [](QString text) { return searchICD9(std::move(text)); };
    } else {
        // The link is captured by value: the search runs long after this function's local variable
        // is gone.
        options.search = [link](QString text) { return searchSnoMed(link, std::move(text)); };
    }
    options.onSelected = [this](const AutocompleteItem& item) { chooseTerminology(item); };
    search_ = new AppAutoCompleteAsync(std::move(options), form, this);
    search_->setObjectName(QStringLiteral("dvTextSearch"));
    row->addWidget(search_, 1);
    // The node decides whether a list of diagnoses is offered beside the search; listButton_ is
    // not set here otherwise.
    if (tile_.node && tile_.node->canShowDiagnoseDialog()) {
        AppIconButton::Options icon;
        icon.tooltip = translate("Diagnoses");
        listButton_ = new AppIconButton(Glyph::patientList, [this, link] {
            // The dialog may report its pick after this input has been destroyed, so the callback
            // holds a guarded pointer and checks it first.
            const QPointer<DvText> self(this);
            (void)DiagnoseListDialog::open(window(), link, [self](const SolrDiagnose& picked) {
                if (self) self->pickDocument(picked.raw);
            });
        }, icon, this);
        listButton_->setObjectName(QStringLiteral("dvTextDiagnoseList"));
        listButton_->setEnabled(tile_.enabled);
        row->addWidget(listButton_, 0, Qt::AlignBottom);
    }
    // The cast relies on the constructor having installed a QVBoxLayout. It is needed because
    // addLayout() is not part of the QLayout base class.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void DvText::chooseTerminology(const AutocompleteItem& item) {
    // Turns the suggestion's JSON into the node's parts. Example: with link "ICDALL", path "p" and
    // a document whose id is "I10", "p|code" becomes "I10", "p|terminology" becomes "external" and
    // "p|value" the ICD label. With a handler, that handler gets {"code", "value"} instead and
    // nothing is written here.
    if (!stillCurrent()) return;
    const std::string link = this->link();
    const std::string& path = tile_.path;
    const Json document = HIS_LOCAL::mapOf(item.value);
    Json written = Json::object();
    // A document without an id gives a null code, and so does a suggestion that is not a JSON map.
    written[path + "|code"] = document.contains("id") ? document["id"] : Json();
    written[path + "|terminology"] = HIS_LOCAL::kExternal;
    if (const std::optional<std::string> shown = HIS_LOCAL::displayText(link, document)) {
        written[path + "|value"] = *shown;
        if (onChanged_) onChanged_(Json{{"code", written[path + "|code"]}, {"value", *shown}});
    } else if (onChanged_) {
        // Without a display text the handler gets the whole document and has to find the code and
        // text in it.
        onChanged_(document);
    }
    // Exactly one side stores the choice: the handler when there is one, else the provider.
    // Writing in both places would store the same answer twice.
    if (!onChanged_) provider_.onChangedMultipleValues(written);
    // Requested once the choice has been passed on and not awaited, so a slow or failed reply does
    // not hold up the form.
    if (link.find("Drg8") != std::string::npos)
        if (const auto drg = HIS_LOCAL::readAs<DrgDiagnose>(document)) (void)HIS_LOCAL::requestHicsCost(*drg);
}

void DvText::pickDocument(const Json& document) {
    // A pick from the list counts only when a handler was given and the document has a display
    // text; otherwise it changes nothing. The handler gets the same "code" and "value" pair as
    // from a chosen suggestion.
    if (!stillCurrent() || !onChanged_) return;
    const std::optional<std::string> shown = HIS_LOCAL::displayText(link(), document);
    if (!shown) return;
    onChanged_(Json{{"code", document.contains("id") ? document.at("id") : Json()}, {"value", *shown}});
}

void DvText::buildRecordSearch(FormScope* form) {
    AppAutoCompleteAsync::Options options;
    options.enabled = tile_.enabled;
    options.labelHint = templateDescription(tile_);
    options.required = tile_.required;
    // The link names the kind of record; ValueSets supplies the matching search function.
    options.search = ValueSets::recordSearch(link());
    options.onSelected = [this](const AutocompleteItem& item) { chooseRecord(item); };
    search_ = new AppAutoCompleteAsync(std::move(options), form, this);
    search_->setObjectName(QStringLiteral("dvTextRecordSearch"));
    layout()->addWidget(search_);
}

void DvText::chooseRecord(const AutocompleteItem& item) {
    if (!stillCurrent()) return;
    // A handler receives the whole record and decides itself what to keep. Without one, only the
    // record's id is stored under the path, and a record with no id or a null id leaves the stored
    // value as it was.
    const Json record = HIS_LOCAL::mapOf(item.value);
    if (onChanged_) {
        onChanged_(record);
        return;
    }
    const auto id = record.find("id");
    if (id == record.end() || id->is_null()) return;
    // The id is passed on as JSON, so a numeric id stays a number and a text id stays text.
    provider_.onSimpleValueChanged(tile_.path, *id);
}

void DvText::buildPlain(FormScope* form) {
    // The rich-text editor takes its path from the tile's context above it and writes to the
    // provider itself, so the change handler of this input is not involved.
    if (tile_.node && tile_.node->divType == "html") {
        quill_ = new DvQuill(provider_, form, this);
        layout()->addWidget(quill_);
        return;
    }
    LabelWithTxtInput::Options options;
    options.label = QString::fromStdString(tile_.label);
    options.labelTextStyle = templateLabelStyle(tile_);
    options.hideLabel = true;
    options.value = HIS_LOCAL::startText(provider_.values(), tile_.path);
    // A line count of 0 or below is raised to 1; without a count the field keeps its own default.
    if (tile_.node && tile_.node->textLineCount) options.maxLines = std::max(1, *tile_.node->textLineCount);
    options.required = tile_.required;
    options.enabled = tile_.enabled;
    options.labelHint = templateDescription(tile_);
    options.inlineLabel = false;
    // By value: a write flushed while the input goes must not reach into a gone one.
    options.onChanged = [&provider = provider_, path = tile_.path, handler = onChanged_,
                         built = builtUnder_](const QString& text) {
        // The refresh key is compared with the copy taken at construction, so a late write from a
        // field built before a Clear ends here.
        if (provider.refreshKey() != built) return;
        // A handler is told of emptied text as well. Without one, emptying the field removes the
        // key: after "ab" is typed and deleted, the path is absent from the map and does not hold
        // an empty string.
        if (handler) handler(Json(text.toStdString()));
        else if (!text.isEmpty()) provider.onSimpleValueChanged(path, text.toStdString());
        else provider.removeValue(path);
    };
    field_ = new LabelWithTxtInput(std::move(options), form, this);
    layout()->addWidget(field_);
}

// --- SegmentButtons

SegmentButtons::SegmentButtons(std::vector<DropdownItem> items, std::optional<QString> selected,
                               std::function<void(const QString&)> onChosen, bool enabled, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), selected_(std::move(selected)) {
    setObjectName(QStringLiteral("segmentButtons"));
    auto* flow = new FlowLayout(this, theme::current().space.xs, theme::current().space.xs);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(this);
    // In an exclusive group a tap on the checked segment leaves it checked, so a choice can be
    // changed but not taken back.
    group->setExclusive(true);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto* segment = new QToolButton(this);
        segment->setObjectName(QStringLiteral("segment"));
        segment->setCheckable(true);
        segment->setEnabled(enabled);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        group->addButton(segment, int(i));
        segments_.push_back(segment);
        flow->addWidget(segment);
        // The description is given twice, as the segment's own tip and on a help sign next to it.
        if (!items_[i].description.isEmpty()) {
            segment->setToolTip(items_[i].description);
            auto* help = new AppGlyph(Glyph::help, HIS_LOCAL::kHelpSize, &theme::Tokens::mutedText, this);
            help->setObjectName(QStringLiteral("segmentHelp"));
            help->setToolTip(items_[i].description);
            flow->addWidget(help);
        }
        connect(segment, &QToolButton::clicked, this, [this, i, onChosen] {
            // The choice is stored before the callback and drawn after it. An item without a value
            // is reported as empty text.
            selected_ = items_[i].value.value_or(QString());
            if (onChosen) onChosen(*selected_);
            render();
        });
    }
    render();
}

void SegmentButtons::render() {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        // The test for a selection comes first because two empty optionals compare equal: without
        // it, an item with no value would look chosen while nothing is.
        const bool chosen = selected_ && items_[i].value == selected_;
        segments_[i]->setChecked(chosen);
        // The text is built from the item's label each time, so ticks do not pile up and a segment
        // that loses the choice gets its plain label back.
        segments_[i]->setText(chosen ? QString::fromUtf8(HIS_LOCAL::kTick) + items_[i].label : items_[i].label);
    }
}

// --- DvCodedText

DvCodedText::DvCodedText(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                         bool multiple, QWidget* parent)
    : QWidget(parent), tile_(std::move(tile)), provider_(provider) {
    setObjectName(QStringLiteral("dvCodedText"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const TemplateElementInput* first = HIS_LOCAL::firstInput(tile_);
    const TemplateElementChild* node = tile_.node.get();
    // A first input of type "TEXT" means the answer is searched for or typed; otherwise the codes
    // of that input become the options.
    if (first && first->type == "TEXT") {
        control_ = node && node->isExternalMultiSelect() && multiple ? buildMultiSelect({}) : buildDvText(form);
    } else {
        std::vector<DropdownItem> items = buildDropdownItems();
        // The chosen code is stored under the path's "|code" part; it is nullopt when none is
        // there, and the control then opens without a choice.
        const std::optional<QString> selected = optionalValueTextAt(provider_.values(), tile_.path + "|code");
        const std::optional<CodedTextType> kind = node ? node->codedTextType : std::nullopt;
        // The order settles overlaps: a dropdown setting wins over an ordinal node's default of
        // buttons. Multiple choice needs the caller's consent as well, so a multi-select node
        // built without it shows radio buttons, as does a node with no setting.
        if (kind == CodedTextType::dropdown) control_ = buildDropdown(std::move(items), selected, form);
        else if (isButtonGroup()) control_ = buildButtonGroup(std::move(items), selected);
        else if (kind == CodedTextType::multiSelect && multiple) control_ = buildMultiSelect(std::move(items));
        else control_ = buildRadioGroup(std::move(items), selected, form);
    }
    // A button group without options yields no control, and the widget then stays empty.
    if (control_) column->addWidget(control_);
}

// Each of these accessors gives null when another kind of control was built, so callers have to
// test the result. The casts depend on control_ holding the control itself and not a wrapper
// around it.
AppRadioGroup* DvCodedText::radioGroup() const { return qobject_cast<AppRadioGroup*>(control_); }
AppDropdown* DvCodedText::dropdown() const { return qobject_cast<AppDropdown*>(control_); }
SegmentButtons* DvCodedText::segments() const { return qobject_cast<SegmentButtons*>(control_); }
DvMultiCodedText* DvCodedText::multiSelect() const { return qobject_cast<DvMultiCodedText*>(control_); }
DvText* DvCodedText::text() const { return qobject_cast<DvText*>(control_); }

std::vector<DropdownItem> DvCodedText::buildDropdownItems() const {
    std::vector<DropdownItem> items;
    const TemplateElementInput* first = HIS_LOCAL::firstInput(tile_);
    if (!first) return items;
    const auto* dialog = findContext<FormTemplateDialogInheritedWidget>(parentWidget());
    // In a form shown outside a dialog each label goes through the app's getInput() first; in a
    // dialog, or without app providers, the label is used as the template gives it.
    const bool asDialog = dialog && dialog->isDialog;
    AppProviders* providers = AppProviders::current();
    for (const TemplateElementInputCode& code : first->codes) {
        std::string label = code.getLabel().value_or("");
        if (!asDialog && providers) label = providers->app().getInput(label);
        // A code without a value keeps nullopt, which is different from an empty code.
        items.emplace_back(QString::fromStdString(label),
                           code.value ? std::optional<QString>(QString::fromStdString(*code.value)) : std::nullopt,
                           QString::fromStdString(code.getDescription().value_or("")));
    }
    return items;
}

bool DvCodedText::isButtonGroup() const {
    const TemplateElementChild* node = tile_.node.get();
    if (!node) return false;
    // Two ways lead to buttons: an ordinal node that names no coded text type, or any node that
    // asks for a button group. An ordinal node set to another type follows that type.
    return (node->type == "DV_ORDINAL" && !node->codedTextType) || node->codedTextType == CodedTextType::buttonGroup;
}

QWidget* DvCodedText::buildRadioGroup(std::vector<DropdownItem> items, std::optional<QString> selected,
                                      FormScope* form) {
    // The tile's label is handed over although it is hidden, along with the hint, style and
    // required mark the group can use.
    AppRadioGroup::Options options;
    options.hideLabel = true;
    options.label = QString::fromStdString(tile_.label);
    options.labelHint = templateDescription(tile_);
    options.labelTextStyle = templateLabelStyle(tile_);
    options.required = tile_.required;
    // A choice goes to chosen(), which stores it and sets it back on the group.
    auto* group = new AppRadioGroup(tile_.enabled, std::move(items),
                                    [this](const std::optional<QString>& code) { chosen(code); }, std::move(selected),
                                    options, form, this);
    group->setObjectName(QStringLiteral("dvCodedTextRadio"));
    return group;
}

QWidget* DvCodedText::buildDropdown(std::vector<DropdownItem> items, std::optional<QString> selected,
                                    FormScope* form) {
    AppDropdown::Options options;
    options.selectedValue = std::move(selected);
    options.enabled = tile_.enabled;
    options.required = tile_.required;
    options.label = QString::fromStdString(tile_.label);
    options.labelHint = templateDescription(tile_);
    options.labelTextStyle = templateLabelStyle(tile_);
    options.fontSize = 10;
    options.hideLabel = true;
    // Shares chosen() with the radio group, so both controls store a code in the same way.
    auto* box = new AppDropdown(std::move(items), [this](const std::optional<QString>& code) { chosen(code); },
                                std::move(options), form, this);
    box->setObjectName(QStringLiteral("dvCodedTextDropdown"));
    return box;
}

// Stores the choice first and then sets it on the control, so the control shows what was passed to
// the form. A disabled tile takes neither step.
void DvCodedText::chosen(const std::optional<QString>& code) {
    if (!tile_.enabled) return;
    const std::string& path = tile_.path;
    if (!code) {
        provider_.removeValue(path);
    } else {
        const TemplateInput input = tile_.input.value_or(TemplateInput{});
        // Ordinal nodes have their own write in the provider; the other coded nodes are stored as
        // coded text. Both get the tile's input description along with the code.
        if (tile_.node && tile_.node->type == "DV_ORDINAL") provider_.onOrdinalValueChanged(path, code->toStdString(), input);
        else provider_.onCodedTextChange(path, code->toStdString(), input);
    }
    // One control exists at a time, so at most one of the two pointers is set and the other line
    // does nothing.
    if (AppRadioGroup* group = radioGroup()) group->setValue(code);
    if (AppDropdown* box = dropdown()) box->setSelectedValue(code);
}

QWidget* DvCodedText::buildButtonGroup(std::vector<DropdownItem> items, std::optional<QString> selected) {
    // Null tells the constructor to add nothing to its layout.
    if (items.empty()) return nullptr;
    // The input description and the path are copied into the callback, so it does not depend on
    // this object's members.
    const TemplateInput input = tile_.input.value_or(TemplateInput{});
    auto* row = new SegmentButtons(std::move(items), std::move(selected),
                                   [&provider = provider_, path = tile_.path, input](const QString& code) {
                                       provider.onOrdinalValueChanged(path, code.toStdString(), input);
                                   },
                                   tile_.enabled, this);
    return row;
}

QWidget* DvCodedText::buildDvText(FormScope* form) {
    // Each answer becomes the node's coded parts, written at once.
    auto onAnswer = [&provider = provider_, path = tile_.path](const Json& answer) {
        // The shape of the answer shows its origin. A chosen suggestion comes as an object such as
        // {"code": "I10", "value": "..."} and is written as a value set choice marked "external";
        // typed text comes as a JSON string and is written as free text. Any other JSON is written
        // as its dumped text.
        Json written = Json::object();
        if (answer.is_object()) ValueMap::writeValueSetChoice(written, path, answer, HIS_LOCAL::kExternal);
        else ValueMap::writeFreeCoded(written, path, answer.is_string() ? answer.get<std::string>() : answer.dump());
        provider.onChangedMultipleValues(written);
    };
    // The inner input works on a copy of the same tile and so on the same path. Because it has a
    // handler, its search and its plain field leave the storing to that handler.
    return new DvText(tile_, provider_, form, std::move(onAnswer), this);
}

QWidget* DvCodedText::buildMultiSelect(std::vector<DropdownItem> items) {
    auto* choices = new DvMultiCodedText(std::move(items), provider_.values(), provider_, this);
    FormTemplateDialogProvider* provider = &provider_;
    // The boxes read the values again whenever the form reports a change. With the boxes as the
    // connection's context, Qt ends the connection when they are destroyed, so the captured
    // pointer is not used afterwards.
    connect(provider, &FormTemplateDialogProvider::changed, choices,
            [choices, provider] { choices->setValues(provider->values()); });
    return choices;
}

// --- DvBoolean

DvBoolean::DvBoolean(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                     QWidget* parent)
    : QWidget(parent), tile_(std::move(tile)), provider_(provider) {
    setObjectName(QStringLiteral("dvBoolean"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.sm, t.space.xs, t.space.sm, t.space.xs);
    row->setSpacing(t.space.sm);
    const QString stored = valueTextAt(provider_.values(), tile_.path);
    // The box knows two states: only a stored "true" ticks it, and a missing value looks the same
    // as "false". The Yes/No pair below keeps those two apart.
    if (tile_.node && tile_.node->divType == "checkBox") {
        AppCheckboxOptions options;
        options.enabled = tile_.enabled;
        checkbox_ = new AppCheckbox(stored == QStringLiteral("true"), [this](bool value) {
            if (!tile_.enabled) return;
            // Unticking stores "false" and does not remove the value. The box is reached through
            // the member when tapped, since it does not exist yet while this callback is being
            // made.
            provider_.onCheckboxChange(tile_.path, value ? "true" : "false");
            checkbox_->setValue(value);
        }, options, this);
        checkbox_->setObjectName(QStringLiteral("dvBooleanBox"));
        row->addWidget(checkbox_);
        auto* label = new QLabel(tile_.input ? QString::fromStdString(tile_.input->getLabel().value_or("")) : QString(), this);
        label->setObjectName(QStringLiteral("dvBooleanLabel"));
        label->setWordWrap(true);
        row->addWidget(label, 1);
        return;
    }
    std::optional<QString> value;
    // Anything other than the two exact texts leaves both buttons unchosen, which shows the
    // question as not answered.
    if (stored == QStringLiteral("true") || stored == QStringLiteral("false")) value = stored;
    AppRadioGroup::Options options;
    options.hideLabel = true;
    options.label = QString::fromStdString(tile_.label);
    yesNo_ = new AppRadioGroup(tile_.enabled,
                               {DropdownItem(translate("Yes"), QStringLiteral("true")),
                                DropdownItem(translate("No"), QStringLiteral("false"))},
                               [this](const std::optional<QString>& code) {
                                   if (!tile_.enabled) return;
                                   // Taking the choice back removes the key, so the form returns
                                   // to not answered and does not read as "No".
                                   if (code) provider_.onCheckboxChange(tile_.path, code->toStdString());
                                   else provider_.removeValue(tile_.path);
                                   yesNo_->setValue(code);
                               },
                               value, options, form, this);
    yesNo_->setObjectName(QStringLiteral("dvBooleanYesNo"));
    row->addWidget(yesNo_, 1);
}

// Draws only the frame, in the look for the enabled state; the box, label and buttons are child
// widgets and paint themselves.
void DvBoolean::paintEvent(QPaintEvent*) { paintInputFrame(*this, tile_.enabled); }

} // namespace his

#include "moc_dv_text_inputs.cpp"
