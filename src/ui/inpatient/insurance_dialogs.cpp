/*
 * Shows and edits the insurance claim of a stay, looks up a person's service history with the
 * insurer and lists referral approvals. A painted button shows the claim's seal state and opens
 * the claim dialog, then has its provider read the claim again. Each dialog owns a state object
 * that does the loading and announces changes; the dialog answers by copying the state into its
 * widgets or sending its table back to the first page. Widgets therefore have to exist before the
 * signal is connected and the first load starts. The registration at the end opens the dialogs by
 * name from JSON arguments.
 */
#include "ui/inpatient/insurance_dialogs.h"

#include <exception>
#include <string>
#include <utility>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/money.h"
#include "core/base/notifier.h"
#include "core/inpatient/ipd_patient_details_provider.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/number_extensions.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/screen_ports.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/table/app_table.h"
#include "ui/common/text_controller.h"
#include "ui/orders/diagnose_list_dialog.h"
#include "ui/theme/insurance_seal_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kRowGap = 8;

// Absent and unreadable records both come back as no value, but only the unreadable one is logged.
// Callers decide on the fallback, such as an empty Patient.
template <class R> std::optional<R> recordAt(const Json& arguments, const char* key) {
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_object()) return std::nullopt;
    try {
        return R::fromJson(arguments[key]);
    } catch (const std::exception& e) {
        diag::print(std::string("insurance dialog: ") + key + ": " + e.what());
        return std::nullopt;
    }
}

// A suggestion carries its whole record as JSON text in its value. Text that does not parse gives
// no value and a log line instead of an exception inside a selection callback.
template <class R> std::optional<R> decoded(const QString& value) {
    try {
        return R::fromJson(parseJsonOrThrow(value.toStdString()));
    } catch (const std::exception& e) {
        diag::print(std::string("insurance dialog: the chosen suggestion does not read: ") + e.what());
        return std::nullopt;
    }
}

// The order is part of the contract: ICD-10, ICD-9, then the sub-type looked up by its code. The
// first two take the same kind of argument, so swapping them would still compile.
InsuranceCodeSources codeSources() {
    return {
        [](QString code) { return AutoCompleteFunctions::searchICD10(std::move(code)); },
        [](QString code) { return AutoCompleteFunctions::searchICD9(std::move(code)); },
        [](std::string code) { return AutoCompleteFunctions::searchHsTypeSubTypeCode(QString(), std::move(code)); },
    };
}

// An unknown amount shows as an empty field, not as zero.
QString money(const std::optional<Money>& amount) {
    return amount ? QString::fromStdString(CurrencyFormatting::toCurrency(*amount, "₮")) : QString();
}

// The object names of the dialog's buttons.
const char* actionName(const std::string& key) {
    // The names returned here are plain ASCII, which lets render build object names from them with
    // fromLatin1. A key not listed falls through to approvalList, so a new button needs its own
    // line here.
    if (key == "Заалт үүсгэх") return "approval";
    if (key == "Битүүмж үүсгэх") return "seal";
    if (key == "Битүүмж цуцлах") return "cancelSeal";
    return "approvalList";
}

// A finished task with an empty list, so that quietFor returns the same type whether or not it
// really searches.
QCoro::Task<std::vector<AutocompleteItem>> noSuggestions() { co_return std::vector<AutocompleteItem>(); }

// A field's search that stays quiet for the text the dialog put there itself, and while the
// inputs are locked.
AutocompleteSearch quietFor(const QPointer<IpdInsuranceInfoDialog>& dialog, const QString* shown, AutocompleteSearch search) {
    // The order of the tests matters: shown points at a member of the dialog, so it may be read
    // only after the QPointer has proved the dialog alive. It is a pointer and not a copy because
    // the text the dialog last set changes with time.
    return [dialog, shown, search = std::move(search)](QString typed) {
        if (!dialog || !dialog->state().inputsEnabled() || typed == *shown) return noSuggestions();
        return search(std::move(typed));
    };
}

QHBoxLayout* rowIn(QVBoxLayout* column) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowGap);
    column->addLayout(row);
    return row;
}

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// The half-transparent layer with the spinner over a loading form.
class LoadingLayer final : public QWidget {
public:
    // The layer is a child of the form but sits in no layout, so its size has to be set by
    // placeLayer. Without a system background the form stays visible through the veil painted
    // below.
    explicit LoadingLayer(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("ipdInsuranceLoadingLayer"));
        setAttribute(Qt::WA_NoSystemBackground);
        auto* column = new QVBoxLayout(this);
        column->setAlignment(Qt::AlignCenter);
        column->addWidget(new AppLoading(EnumLoading::svg, QString(), nullptr, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), theme::current().veil);
    }
};

TableRows approvalRows(const std::vector<EmdApproval>& approvals) {
    TableRows rows;
    for (const EmdApproval& approval : approvals) rows.push_back(TableRow::of(approval));
    return rows;
}

TableRows detailRows(const std::vector<EmdPatientDetail>& details) {
    TableRows rows;
    for (const EmdPatientDetail& detail : details) rows.push_back(TableRow::of(detail));
    return rows;
}

// One examination line: five read-only one-line fields; only the first line is labelled.
QWidget* examLine(const ListExamCode& exam, bool labelled, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowGap);
    const std::pair<const char*, QString> fields[] = {
        {"Date", text(exam.inDate)}, {"Name", text(exam.examName)}, {"Code", text(exam.examCode)},
        {"ICD", text(exam.icd10)}, {"Result", text(exam.examResult)},
    };
    for (const auto& [label, value] : fields) {
        AppFormField::Options options;
        if (labelled) options.label = translate(label);
        // The controller is parented to the line, so it goes away together with the fields it
        // feeds.
        options.controller = new TextController(value, line);
        options.readOnly = true;
        options.maxLines = 1;
        auto* field = new AppFormField(std::move(options), nullptr, line);
        if (QWidget* clear = field->clearButton()) clear->setVisible(false);
        // The label is compared as a string, since two char pointers would compare addresses. The
        // name gets stretch 2 and the other four get 1, so it takes about two sixths of the width.
        row->addWidget(field, label == std::string("Name") ? 2 : 1);
    }
    return line;
}

// Built without a parent, so whoever receives the widget has to take ownership of it. An empty
// examination list gives an empty box.
QWidget* examLines(const EmdPatientDetail& detail) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("emdPatientInfoExamLines"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(kRowGap, kRowGap / 2, kRowGap, kRowGap / 2);
    column->setSpacing(kRowGap / 2);
    bool first = true;
    for (const ListExamCode& exam : detail.listExamCode) {
        column->addWidget(examLine(exam, first, box));
        first = false;
    }
    return box;
}

} // namespace HIS_LOCAL
} // namespace

// The seal card.

IpdInsuranceCard::IpdInsuranceCard(IPDPatientDetailsProvider& provider, QWidget* parent)
    : QPushButton(parent), provider_(&provider) {
    // Both a press and the provider's changed signal are wired before the first render, which sets
    // the label and width for the claim line already held.
    setObjectName(QStringLiteral("ipdInsuranceCard"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    QFont small = font();
    small.setPointSizeF(9);
    setFont(small);
    connect(this, &QPushButton::clicked, this, [this] { (void)openDialog(); });
    connect(&provider, &IPDPatientDetailsProvider::changed, this, &IpdInsuranceCard::render);
    render();
}

// The parent service number decides whether there is a seal at all; the completion flag only
// counts beside it. A line marked complete but with an empty number is therefore none, while a
// number without the flag is sealed.
IpdInsuranceCard::SealState IpdInsuranceCard::sealStateOf(const std::optional<EmdDiagnosis>& line) {
    if (!line || !line->parentServiceNumber || line->parentServiceNumber->empty()) return SealState::none;
    return line->isComplete ? SealState::complete : SealState::sealed;
}

// Returns translation keys, not finished text. The switch has no default, so compilers can warn
// when a state is added; the last return only serves a value outside the enum.
const char* IpdInsuranceCard::labelOf(SealState state) {
    switch (state) {
    case SealState::none: return "Битүүмж үүсгэх";
    case SealState::sealed: return "Битүүмж үүссэн";
    case SealState::complete: return "Битүүмж хаагдсан";
    }
    return "";
}

// Sealed and complete share one colour and differ only in their label.
QColor IpdInsuranceCard::fillColor() const {
    return QColor::fromRgba(state_ == SealState::none ? theme::insuranceSeal::unsealed : theme::insuranceSeal::sealed);
}

// The state is set first because the label depends on it, and the width is measured from the
// translated text. The 24 extra pixels are side room: a text 100 wide gives a minimum of 124.
void IpdInsuranceCard::render() {
    state_ = provider_ ? sealStateOf(provider_->emdDiagnosis()) : SealState::none;
    setText(translate(labelOf(state_)));
    const int width = fontMetrics().horizontalAdvance(text()) + 24;
    setMinimumWidth(width);
    update();
}

// Draws the button entirely by itself instead of calling the base class, so the native style
// cannot cover the seal colour. The pressed look has to be made here too, by darkening the fill.
void IpdInsuranceCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = fillColor();
    if (isDown()) fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), 4, 4);
    painter.setPen(QColor::fromRgba(theme::insuranceSeal::label));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// Does nothing until the provider has an admission. The dialog is parented to the window rather
// than to this small button. The card may be destroyed while the dialog is open, so self is tested
// before the provider is used again.
QCoro::Task<void> IpdInsuranceCard::openDialog() {
    if (!provider_ || !provider_->admission()) co_return;
    const QPointer<IpdInsuranceCard> self(this);
    co_await showModal(new IpdInsuranceInfoDialog(window(), *provider_->admission(), provider_->emdDiagnosis()));
    // Whatever the dialog did, the claim line is read again.
    if (!self || !self->provider_) co_return;
    co_await self->provider_->getEmdDiagnosis();
}

// The stay's insurance.

IpdInsuranceInfoDialog::IpdInsuranceInfoDialog(QWidget* parent, Admission admission,
                                               std::optional<EmdDiagnosis> emdDiagnosis)
    : DivavEduvAlertDialog(parent, translate("Insurance")),
      state_(std::move(admission), std::move(emdDiagnosis), HIS_LOCAL::codeSources()) {
    setObjectName(QStringLiteral("ipdInsuranceInfoDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(0.7);
    // Fitting waits for the next turn of the event loop, by which time the constructor has built
    // the form it measures.
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
    // The state reports messages, asks for notes and closes the dialog through this view, so it
    // has to be set before initState runs.
    state_.setView(this);
    // render dereferences the widgets made here, so the form has to be built before the signal is
    // connected and render is called.
    buildForm();
    connect(&state_, &IpdInsuranceInfoState::changed, this, &IpdInsuranceInfoDialog::render);
    render();
    (void)state_.initState();
}

// Creates a field the user cannot edit and records its controller under the label key. render
// finds it by that same key, so the key here and the one in render's value table must match
// exactly, or the field stays empty.
QWidget* IpdInsuranceInfoDialog::readOnlyField(const char* labelKey, bool required, QWidget* parent) {
    auto* controller = new TextController(QString(), this);
    AppFormField::Options options;
    options.label = translate(labelKey);
    options.required = required;
    options.controller = controller;
    options.readOnly = true;
    auto* field = new AppFormField(std::move(options), nullptr, parent);
    field->setObjectName(QStringLiteral("ipdInsuranceText:") + QString::fromUtf8(labelKey));
    // Nothing to clear in a shown value.
    if (QWidget* clear = field->clearButton()) clear->setVisible(false);
    // The key is kept as passed and compared by content later; callers give string literals, which
    // live as long as the program.
    texts_.emplace_back(labelKey, controller);
    return field;
}

// Builds the rows once from the state at construction. The seal number and the description exist
// only if the stay is sealed at that moment; render walks the fields that were really made, so a
// value without a field is simply not shown.
void IpdInsuranceInfoDialog::buildForm() {
    const bool sealed = state_.isSealed();
    const bool enabled = state_.inputsEnabled();
    builtEnabled_ = enabled;
    form_ = new QWidget(body());
    form_->setObjectName(QStringLiteral("ipdInsuranceForm"));
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(HIS_LOCAL::kRowGap);

    // 1: insured, category, DRG and the DRG list.
    QHBoxLayout* first = HIS_LOCAL::rowIn(column);
    auto* insuredBox = new QWidget(form_);
    auto* insuredRow = new QHBoxLayout(insuredBox);
    insuredRow->setContentsMargins(0, 16, 0, 0);
    insuredRow->setSpacing(6);
    AppCheckbox::Options checkbox;
    // A sealed stay shows the box ticked in a muted colour and ignores presses; it is never
    // disabled.
    if (sealed) checkbox.color = theme::current().mutedText;
    insured_ = new AppCheckbox(state_.isInsured(), [this](bool value) { state_.setInsured(value); }, checkbox, insuredBox);
    insured_->setObjectName(QStringLiteral("ipdInsuranceInsured"));
    insuredRow->addWidget(insured_);
    insuredRow->addWidget(new QLabel(translate("Даатгалтай эсэх"), insuredBox));
    first->addWidget(insuredBox);
    AppDropdown::Options category;
    category.label = translate("Даатгалын төрөл");
    category.required = true;
    category.selectedValue = state_.insuranceType();
    category.enabled = enabled;
    category.width = 250;
    category_ = new AppDropdown(insuranceTypes(), [this](const std::optional<QString>& value) {
        state_.setInsuranceType(value);
    }, std::move(category), nullptr, form_);
    category_->setObjectName(QStringLiteral("ipdInsuranceCategory"));
    first->addWidget(category_, 1);
    AppAutoCompleteAsync::Options drg;
    drg.label = translate("Drg");
    drg.controller = new TextController(QString(), this);
    const QPointer<IpdInsuranceInfoDialog> self(this);
    // drgSet_ is passed by address, so the search compares against the text most recently put
    // there by the dialog itself.
    drg.search = HIS_LOCAL::quietFor(self, &drgSet_, [](QString typed) {
        return AutoCompleteFunctions::searchDrgDiagnose(std::move(typed));
    });
    drg.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncDrgDiagnosisListTile(value, typed);
    };
    // The suggestion list may take half of the usable screen height, for example 520 on a screen
    // with 1040 available. primaryScreen can return null, hence the fixed 400.
    const QScreen* screen = QGuiApplication::primaryScreen();
    drg.maxHeight = screen ? screen->availableGeometry().height() / 2 : 400;
    // The suggestion's JSON value goes to the state as it is; getHicsCost also receives this form
    // of text from onShowModal.
    drg.onSelected = [this](const AutocompleteItem& item) { (void)state_.getHicsCost(item.value); };
    drg.onClear = [this] { state_.clearDrg(); };
    drg_ = new AppAutoCompleteAsync(std::move(drg), nullptr, form_);
    drg_->setObjectName(QStringLiteral("ipdInsuranceDrg"));
    first->addWidget(drg_, 2);
    AppIconButton::Options list;
    list.colorRole = &theme::Tokens::primaryTone;
    auto* listButton = new AppIconButton(Glyph::bedList, [this] { (void)onShowModal(); }, list, form_);
    listButton->setObjectName(QStringLiteral("ipdInsuranceDrgList"));
    drgList_ = listButton;
    first->addWidget(listButton, 0, Qt::AlignBottom);

    // 2: the two sub-types and the service type.
    QHBoxLayout* second = HIS_LOCAL::rowIn(column);
    // One builder serves both sub-type fields. The flag picks the remembered text, the setter and
    // the object name together, and is captured by value because the selection callback outlives
    // this function.
    const auto subTypeField = [this, self](bool from) {
        AppAutoCompleteAsync::Options options;
        options.label = translate("Тусламж үйлчилээний дэд төрөл");
        options.controller = new TextController(QString(), this);
        options.search = HIS_LOCAL::quietFor(self, from ? &fromSet_ : &toSet_, [](QString typed) {
            return AutoCompleteFunctions::searchHsTypeSubTypeCode(std::move(typed));
        });
        options.onSelected = [this, from](const AutocompleteItem& item) {
            // A suggestion that cannot be decoded is passed on as no value, so the state does not
            // keep an older choice beside the newly picked text.
            auto chosen = HIS_LOCAL::decoded<HsSubType>(item.value);
            if (from) state_.setHsType(std::move(chosen));
            else state_.setHsSubType(std::move(chosen));
        };
        auto* field = new AppAutoCompleteAsync(std::move(options), nullptr, form_);
        field->setObjectName(from ? QStringLiteral("ipdInsuranceFromSubType") : QStringLiteral("ipdInsuranceToSubType"));
        return field;
    };
    fromSubType_ = subTypeField(true);
    toSubType_ = subTypeField(false);
    second->addWidget(fromSubType_, 1);
    second->addWidget(toSubType_, 1);
    second->addWidget(readOnlyField("Үйлчилээний төрөл", true, form_), 1);

    // 3: the service type, ICD-10 and ICD-9.
    QHBoxLayout* third = HIS_LOCAL::rowIn(column);
    third->addWidget(readOnlyField("Тусламж үйлчилээний төрөл", true, form_), 1);
    third->addWidget(readOnlyField("ICD 10", false, form_), 1);
    third->addWidget(readOnlyField("ICD 9", false, form_), 1);

    // 4: complexity, the two shares and the seal number.
    QHBoxLayout* fourth = HIS_LOCAL::rowIn(column);
    AppDropdown::Options complexity;
    complexity.label = translate("Хүндрэлийн зэрэг");
    complexity.selectedValue = state_.complexityGrade();
    complexity.enabled = enabled;
    complexity.width = 160;
    complexity_ = new AppDropdown(IpdInsuranceInfoState::complexityGrades(), [this](const std::optional<QString>& value) {
        state_.setComplexityGrade(value);
    }, std::move(complexity), nullptr, form_);
    complexity_->setObjectName(QStringLiteral("ipdInsuranceComplexity"));
    fourth->addWidget(complexity_, 1);
    fourth->addWidget(readOnlyField("Даатгалаас", false, form_), 1);
    fourth->addWidget(readOnlyField("Эмчлүүлэгчээс", false, form_), 1);
    if (sealed) fourth->addWidget(readOnlyField("Emd_service_number", false, form_), 1);
    addChild(form_);
    if (sealed) {
        auto* box = new QWidget(body());
        auto* line = new QVBoxLayout(box);
        line->setContentsMargins(0, HIS_LOCAL::kRowGap, 0, 0);
        line->addWidget(readOnlyField("Description", false, box));
        // This box is a sibling of form_ in the body, not part of it, which matters where render
        // searches for fields and where the loading layer ends.
        description_ = box;
        addChild(box);
    }
    layer_ = new HIS_LOCAL::LoadingLayer(form_);
    layer_->hide();
    // The two dropdowns already received the enabled flag in their options; the remaining inputs
    // start enabled and must be locked by hand. From then on render switches them together, and
    // only when the flag changes.
    if (!enabled) {
        drg_->setEnabled(false);
        fromSubType_->setEnabled(false);
        toSubType_->setEnabled(false);
        listButton->setEnabled(false);
    }
}

// Gives the empty string both for an empty field and for a key without a field, so the two cannot
// be told apart here.
QString IpdInsuranceInfoDialog::shownText(const char* labelKey) const {
    for (const auto& [key, controller] : texts_)
        if (std::string(key) == labelKey) return controller->text();
    return {};
}

// Finds an action button by its label key. Null means the stay's current state does not offer that
// action. The pointer should not be kept, because render may replace the buttons.
QWidget* IpdInsuranceInfoDialog::button(const char* labelKey) const {
    for (const auto& [key, widget] : buttons_)
        if (std::string(key) == labelKey) return widget;
    return nullptr;
}

// Copies the whole state into the widgets and can run any number of times. It writes text only
// where it differs and rebuilds the buttons only when their set changes, so a change signal during
// typing disturbs little.
void IpdInsuranceInfoDialog::render() {
    const bool enabled = state_.inputsEnabled();
    if (enabled != builtEnabled_) {
        builtEnabled_ = enabled;
        category_->setDropdownEnabled(enabled);
        complexity_->setDropdownEnabled(enabled);
        drg_->setEnabled(enabled);
        fromSubType_->setEnabled(enabled);
        toSubType_->setEnabled(enabled);
        drgList_->setEnabled(enabled);
    }
    // A sealed stay counts as insured for display, whatever the stored flag says. Setting it on
    // each pass also puts the tick back after a press.
    insured_->setValue(state_.isSealed() || state_.isInsured());
    category_->setSelectedValue(state_.insuranceType());
    complexity_->setSelectedValue(state_.complexityGrade());
    const auto& drg = state_.drgDiagnose();
    const auto& cost = state_.hicsCost();
    const QString drgName = drg ? HIS_LOCAL::text(drg->drgnamel) : QString();
    // The key of each pair is the label key given to readOnlyField. Missing records give empty
    // text, which clears a value left from an earlier DRG or claim line.
    const std::pair<const char*, QString> values[] = {
        {"Үйлчилээний төрөл", drgName},
        {"Тусламж үйлчилээний төрөл", drgName},
        {"ICD 10", state_.icd10Text()},
        {"ICD 9", state_.icd9Text()},
        {"Даатгалаас", cost ? HIS_LOCAL::money(cost->amountHi) : QString()},
        {"Эмчлүүлэгчээс", cost ? HIS_LOCAL::money(cost->amountCit) : QString()},
        {"Emd_service_number", state_.emdDiagnosis() ? HIS_LOCAL::text(state_.emdDiagnosis()->parentServiceNumber) : QString()},
        {"Description", state_.emdDiagnosis() ? HIS_LOCAL::text(state_.emdDiagnosis()->description) : QString()},
    };
    for (const auto& [key, value] : values)
        for (const auto& [shown, controller] : texts_)
            if (std::string(shown) == key && controller->text() != value) {
                // The search for the line edit below starts at the form's parent and not at the
                // form, because the description field lies in a box beside it.
                controller->setText(value);
                // A long value shows from its beginning.
                if (auto* field = form_->parentWidget()->findChild<QWidget*>(QStringLiteral("ipdInsuranceText:") + QString::fromUtf8(key)))
                    if (auto* line = field->findChild<QLineEdit*>()) line->setCursorPosition(0);
            }
    // A sealed stay's DRG text comes from its claim line; the sub-types from the DRG's lookup.
    if (state_.isSealed() && drg_->controller()->text() != state_.drgText()) {
        // The remembered text is set before the field, so a search triggered by the change finds
        // typed equal to shown and stays quiet. In the other order the dialog's own text would
        // open suggestions.
        drgSet_ = state_.drgText();
        drg_->controller()->setText(drgSet_);
    }
    // Compared with the text last set by the dialog, not with what the field holds now. If the
    // state still says "A" and the user has typed "AB", both remembered and state text are "A", so
    // the typing is kept.
    if (state_.hsTypeText() != fromSet_) {
        fromSet_ = state_.hsTypeText();
        fromSubType_->controller()->setText(fromSet_);
    }
    if (state_.hsSubTypeText() != toSet_) {
        toSet_ = state_.hsSubTypeText();
        toSubType_->controller()->setText(toSet_);
    }
    // Showing the layer is not enough: the form may have changed size since the last load, so it
    // is placed again and lifted above its siblings.
    layer_->setVisible(state_.isLoading());
    if (state_.isLoading()) {
        placeLayer();
        layer_->raise();
    }

    // The buttons the stay's state allows, in their order.
    const IpdInsuranceInfoState::Buttons shown = state_.buttons();
    // The approval list comes first and does not depend on the state's flags, so there is at least
    // one button.
    std::vector<const char*> wanted{"Emd_approval_list"};
    if (shown.approval) wanted.push_back("Заалт үүсгэх");
    if (shown.seal) wanted.push_back("Битүүмж үүсгэх");
    if (shown.cancelSeal) wanted.push_back("Битүүмж цуцлах");
    // Compares the wanted keys with the present buttons, first by count and then in order. Going
    // from list and approval to list and seal keeps the count at 2 but differs at index 1, so the
    // row is rebuilt. An equal row is left in place, including a button whose action is still
    // running.
    bool same = wanted.size() == buttons_.size();
    for (std::size_t i = 0; same && i < wanted.size(); ++i) same = std::string(wanted[i]) == buttons_[i].first;
    if (same) return;
    buttons_.clear();
    QList<QWidget*> actions;
    const QPointer<IpdInsuranceInfoDialog> self(this);
    for (const char* key : wanted) {
        const std::string name = key;
        AsyncAction action;
        // Each action tests the dialog again when pressed. The seal and cancel calls return a
        // result that is dropped here, since the state reports the outcome through the view.
        if (name == "Emd_approval_list") action = [self]() -> QCoro::Task<void> { if (self) co_await self->showApprovalList(); };
        else if (name == "Заалт үүсгэх") action = [self]() -> QCoro::Task<void> { if (self) co_await self->state_.emdSetApproval(); };
        else if (name == "Битүүмж үүсгэх") action = [self]() -> QCoro::Task<void> { if (self) (void)co_await self->state_.saveEmdService(); };
        else action = [self]() -> QCoro::Task<void> { if (self) (void)co_await self->state_.cancelEmdService(); };
        auto* button = new AppSolidButton(translate(key), std::move(action));
        button->setObjectName(QStringLiteral("ipdInsuranceAction:") + QString::fromLatin1(HIS_LOCAL::actionName(name)));
        // The cancelling button wears the colour of an unsealed card, the state it leads to.
        if (name == "Битүүмж цуцлах") button->setColor(QColor::fromRgba(theme::insuranceSeal::unsealed));
        buttons_.emplace_back(key, button);
        actions.push_back(button);
    }
    setActions(actions);
}

// Covers the form exactly, in the form's own coordinates. The checks are needed because a resize
// can arrive before buildForm has created both widgets.
void IpdInsuranceInfoDialog::placeLayer() {
    if (layer_ && form_) layer_->setGeometry(form_->rect());
}

// No layout manages the layer, so it has to follow the dialog's size by hand, after the base class
// has handled the resize.
void IpdInsuranceInfoDialog::resizeEvent(QResizeEvent* event) {
    DivavEduvAlertDialog::resizeEvent(event);
    placeLayer();
}

// Offers the DRG list as another way to choose. The callback may run after this dialog is gone,
// hence the QPointer. Parsing comes first, so a record that cannot be read leaves the field and
// the state as they were. The remembered text is again set before the field, to keep the search
// quiet.
QCoro::Task<void> IpdInsuranceInfoDialog::onShowModal() {
    const QPointer<IpdInsuranceInfoDialog> self(this);
    DiagnoseListDialog::OnApply apply = [self](const SolrDiagnose& chosen) {
        if (!self) return;
        try {
            const DrgDiagnose drg = DrgDiagnose::fromJson(chosen.raw);
            self->drgSet_ = QString::fromStdString(drg.drgnamel.value_or(""));
            self->drg_->controller()->setText(self->drgSet_);
            (void)self->state_.getHicsCost(QString::fromStdString(drg.toJson().dump()));
        } catch (const std::exception& e) {
            diag::print(std::string("insurance dialog: the chosen DRG does not read: ") + e.what());
        }
    };
    co_await DiagnoseListDialog::open(this, "drg1", std::move(apply));
}

// An admission without a patient opens the list for an empty Patient instead of being refused.
QCoro::Task<void> IpdInsuranceInfoDialog::showApprovalList() {
    co_await showModal(new EmdApprovalListDialog(this, state_.admission().patient.value_or(Patient())));
}

// These four answer the state's messages. Translation happens here, so the state passes keys.
// Errors and infos open popups over this dialog, while the toasts go through the application's
// notifier and need no parent.
void IpdInsuranceInfoDialog::showError(const QString& text) { (void)PopupFactory::showError(this, translate(text)); }
void IpdInsuranceInfoDialog::showInfo(const QString& text) { PopupFactory::showInfo(this, translate(text)); }
void IpdInsuranceInfoDialog::toastSuccess(const QString& text) { Notifier::success(translate(text)); }
void IpdInsuranceInfoDialog::toastInfo(const QString& text) { Notifier::info(translate(text)); }

// The save callback does nothing on purpose: the caller gets the text from the returned task.
// minLength is handed on to the notes dialog.
QCoro::Task<std::optional<QString>> IpdInsuranceInfoDialog::askNote(QString title, QString initialText, int minLength) {
    std::function<void(const QString&)> onSave = [](const QString&) {};
    return PopupFactory::showCreateNotes(this, std::move(onSave), std::move(initialText), minLength, translate(title));
}

// Ends the dialog with a result for whoever awaits it. Only visible popups that are direct
// children are closed, so deeper surfaces are not touched.
void IpdInsuranceInfoDialog::close(bool result) {
    // The outcome popup the insurer's call opened over the dialog goes first.
    for (ModalSurface* popup : findChildren<ModalSurface*>(Qt::FindDirectChildrenOnly))
        if (popup->isVisible()) popup->leave();
    leave(QVariant(result));
}

// The citizen's service history.

EmdPatientInfoDialog::EmdPatientInfoDialog(QWidget* parent, Patient patient, bool dismissible)
    : DivavEduvAlertDialog(parent, translate("Patient_info")), state_(patient), hasPatient_(patient.id.has_value() ||
                                                                                             patient.nationalityId.has_value()) {
    // Works in two modes. With a known patient it shows the profile and loads that person's
    // history; without one it offers a number search, a box for the person found and a cancel
    // column. Either an id or a nationality id is enough to count as known.
    setObjectName(QStringLiteral("emdPatientInfoDialog"));
    setBarrierDismissible(dismissible);
    setBodyWidthFactor(0.9);
    if (hasPatient_) {
        addChild(new SimpleProfileCard(patient, {}, body()));
    } else {
        auto* row = new QWidget(body());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(HIS_LOCAL::kRowGap);
        number_ = new TextController(state_.registerNumber(), this);
        AppFormField::Options field;
        field.label = translate("National_ID");
        field.controller = number_;
        field.inputFormatters = {registerNumberFormatter()};
        field.onChanged = [this](const QString& typed) { state_.setRegisterNumber(typed); };
        // Pressing Enter on a blank number sends nothing. The number itself is already in the
        // state, because onChanged stores it on each edit.
        field.onFieldSubmitted = [this](const QString& typed) {
            if (!typed.trimmed().isEmpty()) (void)state_.getEmdPatientDetails();
        };
        register_ = new AppFormField(std::move(field), nullptr, row);
        register_->setObjectName(QStringLiteral("emdPatientInfoRegister"));
        register_->setMaximumWidth(320);
        line->addWidget(register_);
        // Returns the state's own task, so the button can follow the search until it ends.
        auto* search = new AppSolidButton(translate("Search"), [this]() -> QCoro::Task<void> {
            return state_.getEmdPatientDetails();
        }, row);
        search->setObjectName(QStringLiteral("emdPatientInfoSearch"));
        search_ = search;
        line->addWidget(search, 0, Qt::AlignBottom);
        line->addStretch(1);
        addChild(row);
        // This box stays null for a known patient, and render uses that to skip the found person's
        // card.
        foundCardBox_ = new QWidget(body());
        auto* box = new QVBoxLayout(foundCardBox_);
        box->setContentsMargins(0, 0, 0, 0);
        addChild(foundCardBox_);
    }

    using D = EmdPatientDetail;
    // Shorthand for a text column that takes no part in the table's search; a width of nullopt is
    // passed on as no fixed width.
    const auto plain = [](const char* key, const char* label, auto read, std::optional<double> width) {
        AppTableColumnMeta column = recordColumn<D>(key, label, read, EnumTableColumnType::string, width);
        column.disableSearch = true;
        return column;
    };
    AppTableColumnMeta icd = plain("drgCode", "Icd 10", &D::drgCode, std::nullopt);
    // Replaces the cell's text with the ICD code and name joined by a dash, though the column is
    // keyed by drgCode. A row with neither gives an empty cell; a row with just the code still
    // shows the dash after it.
    icd.cellText = [](const TableRow& row) {
        const D* d = row.as<D>();
        if (!d || (!d->icdCode && !d->icdCodeName)) return QString();
        return HIS_LOCAL::text(d->icdCode) + QStringLiteral(" - ") + HIS_LOCAL::text(d->icdCodeName);
    };
    AppTableColumnMeta status = plain("status", "Status", &D::status, std::nullopt);
    // The insurer's own words, as it writes them or with the first letter small.
    status.type = EnumTableColumnType::category;
    const Argb cancelled = theme::insuranceSeal::unsealed;
    const Argb taken = theme::insuranceSeal::sealed;
    status.colors = ColorTable({{"тусламж үйлчилгээг цуцласан байна.", cancelled},
                                {"Тусламж үйлчилгээг цуцласан байна.", cancelled},
                                {"тусламж үйлчилгээг авсан байна.", taken},
                                {"Тусламж үйлчилгээг авсан байна.", taken}});
    // Made with recordColumn directly and not with plain, so search is not switched off for the
    // service number.
    AppTableColumnMeta number = recordColumn<D>("serviceNumber", "Emd_service_number", &D::serviceNumber);
    AppTableColumnMeta serviceId = plain("serviceId", "Service_id", &D::serviceId, 100);
    TableColumns columns{
        {1, plain("inDateStr", "In_date", &D::inDateStr, 90)},
        {2, plain("outDateStr", "Out_date", &D::outDateStr, 90)},
        {3, plain("serviceName", "Service_name", &D::serviceName, std::nullopt)},
        {4, std::move(serviceId)},
        {5, plain("hospitalName", "Hospital_name", &D::hospitalName, std::nullopt)},
        {6, plain("drgCode", "Drg_code", &D::drgCode, 90)},
        {7, std::move(icd)},
        {8, plain("paymentType", "Payment_type", &D::paymentType, std::nullopt)},
        {9, std::move(status)},
        {10, std::move(number)},
    };
    // Cancelling is offered only in the search mode, where no patient was given.
    if (!hasPatient_) {
        AppTableColumnMeta cancel = readOnlyColumn("", "Cancel", EnumTableColumnType::action, 50);
        const QPointer<EmdPatientInfoDialog> self(this);
        cancel.cellBuilder = [self](const TableRow& row) -> QObject* {
            const D* d = row.as<D>();
            if (!d || !EmdPatientInfoState::isCancellable(*d)) return nullptr;
            // The number is copied into the callback because d points into the table's row, which
            // may be replaced before the button is pressed.
            const std::string serviceNumber = d->serviceNumber.value_or("");
            AppIconButton::Options options;
            options.colorRole = &theme::Tokens::primaryTone;
            options.width = options.height = 28;
            auto* button = new AppIconButton(Glyph::clear, [self, serviceNumber] {
                if (self) (void)self->state_.cancel(serviceNumber, self);
            }, options);
            button->setObjectName(QStringLiteral("emdPatientInfoCancel"));
            return button;
        };
        columns.push_back({11, std::move(cancel)});
    }
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->columns = std::move(columns);
    meta->itemCount = 10;
    meta->rowHeight = 34;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->groupBy = DropdownItem(translate("Equipment"), QStringLiteral("serviceId"));
    meta->expandedBuilder = [](const TableRow& row) -> QObject* {
        const D* d = row.as<D>();
        return d ? HIS_LOCAL::examLines(*d) : nullptr;
    };
    const QPointer<EmdPatientInfoDialog> self(this);
    // The pages are cut from the rows the search kept, ten at a time.
    meta->fetch = [self](BaseFilter filter) {
        TableRows rows = self ? HIS_LOCAL::detailRows(self->state_.shownDetails()) : TableRows();
        return localPageSource(std::move(rows))(std::move(filter));
    };
    // Filtering is done by the state, whose shownDetails then feeds fetch.
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->state_.filterDetails(filter);
    };
    AppTable::Options options;
    options.height = 420;
    table_ = new AppTable(std::move(meta), std::move(options), body());
    table_->setObjectName(QStringLiteral("emdPatientInfoTable"));
    addChild(table_);
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("emdPatientInfoClose"));
    setActions({cancel});
    connect(&state_, &EmdPatientInfoState::changed, this, &EmdPatientInfoDialog::render);
    // The first render gives the table its loading flag before the request below starts.
    render();
    (void)state_.getEmdPatientDetails();
}

// Builds a short signature per row, the service number and creation time joined by a bar, and
// compares the list with the last one. Only a different list sends the table back to page 0;
// otherwise a mere change of the loading flag would throw the user off the page being read.
void EmdPatientInfoDialog::render() {
    table_->setLoading(state_.isLoading());
    QStringList shown;
    for (const EmdPatientDetail& d : state_.shownDetails())
        shown << HIS_LOCAL::text(d.serviceNumber) + QLatin1Char('|') + (d.createdDate ? QString::fromStdString(d.createdDate->toIsoString()) : QString());
    if (shown != shownRows_) {
        // Stored before the page change, so that a render started by it finds the lists equal and
        // stops there.
        shownRows_ = shown;
        table_->holder().onChangePage(0);
    }
    if (!foundCardBox_) return;
    const auto& found = state_.emdPatientDetails();
    // An answer without a first name is treated as nobody found, and the old card is removed
    // without a new one.
    const bool named = found && found->patientFirstname && !found->patientFirstname->empty();
    if (foundCard_) {
        // Deleted later and not at once, as this runs inside a signal; the member is cleared now
        // so that it cannot be used in between.
        foundCard_->deleteLater();
        foundCard_ = nullptr;
    }
    if (!named) return;
    PersonName name;
    name.firstName = found->patientFirstname;
    name.lastName = found->patientLastname;
    // Only the name and the register number are known from the insurer's answer, so the other
    // positions stay empty, and the card shows a temporary Patient without an id.
    Patient patient(std::nullopt, {name}, std::nullopt, std::nullopt, std::nullopt, found->patientRegno);
    foundCard_ = new SimpleProfileCard(patient, {}, foundCardBox_);
    foundCardBox_->layout()->addWidget(foundCard_);
}

// The referral approvals.

EmdApprovalListDialog::EmdApprovalListDialog(QWidget* parent, Patient patient)
    : DivavEduvAlertDialog(parent, translate("Emd_approval_list")), state_(patient) {
    setObjectName(QStringLiteral("emdApprovalListDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(0.8);
    addChild(new SimpleProfileCard(patient, {}, body()));
    using A = EmdApproval;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->columns = {
        {1, recordColumn<A>("toServiceName", "Service", &A::toServiceName)},
        {2, recordColumn<A>("approvalDesc", "Description", &A::approvalDesc)},
        {3, recordColumn<A>("approvalDate", "Date", &A::approvalDate, EnumTableColumnType::datetime, 120)},
    };
    meta->itemCount = 10;
    meta->rowHeight = 34;
    meta->showSearch = false;
    meta->showPagination = true;
    const QPointer<EmdApprovalListDialog> self(this);
    // Takes the approvals afresh on each page request and lets localPageSource cut the page, so a
    // list that arrives after the dialog opened is picked up.
    meta->fetch = [self](BaseFilter filter) {
        TableRows rows = self ? HIS_LOCAL::approvalRows(self->state_.approvals()) : TableRows();
        return localPageSource(std::move(rows))(std::move(filter));
    };
    AppTable::Options options;
    options.height = 360;
    table_ = new AppTable(std::move(meta), std::move(options), body());
    table_->setObjectName(QStringLiteral("emdApprovalListTable"));
    addChild(table_);
    // Any change returns to the first page, which makes the table fetch again. No comparison is
    // needed as in the service history, since this table has no search that feeds back into the
    // state.
    connect(&state_, &EmdApprovalListState::changed, this, [this] { table_->holder().onChangePage(0); });
    (void)state_.getEmdApprovalList();
}

// The registration.

void registerInsuranceDialogs(DialogRegistry& dialogs) {
    dialogs.add(inpatient_dialogs::kIpdInsuranceInfo, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
        auto admission = HIS_LOCAL::recordAt<Admission>(arguments, "admission");
        // Only a true answer is passed on as true. Closing the dialog and an answer of false both
        // become no value, so callers cannot tell them apart. Unreadable arguments open the dialog
        // with an empty admission rather than failing.
        const std::optional<QVariant> answer = co_await showModal(new IpdInsuranceInfoDialog(
            parent, admission.value_or(Admission()), HIS_LOCAL::recordAt<EmdDiagnosis>(arguments, "emdDiagnosis")));
        if (!answer || !answer->toBool()) co_return std::nullopt;
        co_return true;
    });
    dialogs.add(orders_dialogs::kEmdPatientInfo, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<Json>> {
        const std::optional<Patient> patient = HIS_LOCAL::recordAt<Patient>(arguments, "patient");
        // Dismissible unless the caller says otherwise: arguments that are no object, or that lack
        // the key, give true.
        const bool dismissible = !arguments.is_object() || arguments.value("dismissible", true);
        // A missing patient becomes an empty one, which has no id and so puts the dialog into its
        // number search mode.
        auto* dialog = new EmdPatientInfoDialog(parent, patient.value_or(Patient()), dismissible);
        co_await showModal(dialog);
        // The history is only for looking up, so the opener never has an answer to give.
        co_return std::nullopt;
    });
    // Opened by name this list also answers nothing; the claim dialog opens the same class
    // directly from showApprovalList.
    dialogs.add(inpatient_dialogs::kEmdApprovalList, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
        co_await showModal(new EmdApprovalListDialog(parent, HIS_LOCAL::recordAt<Patient>(arguments, "patient").value_or(Patient())));
        co_return std::nullopt;
    });
}

} // namespace his

#include "moc_insurance_dialogs.cpp"
