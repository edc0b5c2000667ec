#include "ui/templates/archetype_form.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/base/date_time.h"
#include "core/base/log.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/record_contexts.h"
#include "core/store/translator.h"
#include "core/templates/template_records.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_scope.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/drawing/capture_files.h"
#include "ui/common/form_scope.h"
#include "ui/common/rebuild_host.h"
#include "ui/templates/app_duration_input.h"
#include "ui/templates/label_with_txt_input.h"
#include "ui/templates/oe_diagnosis.h"
#include "ui/templates/oe_progress_note.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr double kDialogWidthFactor = 0.7;
constexpr int kBodyGap = 30;
constexpr int kButtonGap = 8;
constexpr int kLoadingSize = 200;
constexpr int kColumns = 8;
constexpr int kColumnGap = 4;
// Shown as it is.
constexpr const char* kPrint = "Print";

const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> textOf(const Json& object, const char* key) {
    const Json* value = member(object, key);
    return value && value->is_string() ? std::optional<std::string>(value->get<std::string>()) : std::nullopt;
}

std::optional<DialogType> modeOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    for (DialogType type : {DialogType::view, DialogType::create, DialogType::edit}) {
        const std::string_view name = enumText(type);
        if (*text == name || *text == name.substr(name.find('.') + 1)) return type;
    }
    return std::nullopt;
}

QString textValue(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

QString labelOf(const ArchTypeElement& element) { return QString::fromStdString(element.label.value_or("")); }

} // namespace HIS_LOCAL
} // namespace

std::optional<std::string> dialogArgumentText(const Json& arguments, const char* key) {
    return HIS_LOCAL::textOf(arguments, key);
}

DialogType dialogArgumentMode(const Json& arguments) {
    return HIS_LOCAL::modeOf(HIS_LOCAL::textOf(arguments, "mode"))
        .value_or(HIS_LOCAL::modeOf(HIS_LOCAL::textOf(arguments, "dialogType")).value_or(DialogType::create));
}

ArchTypeWidgetArgs ArchTypeWidgetArgs::fromDialogArguments(const Json& arguments) {
    ArchTypeWidgetArgs args;
    args.isDialog = true;
    args.dialogType = dialogArgumentMode(arguments);
    if (const Json* whole = HIS_LOCAL::member(arguments, "archType"); whole && whole->is_object()) {
        try {
            args.archType = ArchType::fromJson(*whole);
        } catch (const std::exception& e) {
            diag::printError(std::string("Archetype argument: ") + e.what());
        }
    }
    args.archetypeId = HIS_LOCAL::textOf(arguments, "archetypeId")
                           .value_or(HIS_LOCAL::textOf(arguments, "id").value_or(
                               args.archType && args.archType->id ? *args.archType->id : std::string()));
    args.patientId = HIS_LOCAL::textOf(arguments, "patientId").value_or("");
    args.visitId = HIS_LOCAL::textOf(arguments, "visitId").value_or("");
    args.serviceId = HIS_LOCAL::textOf(arguments, "serviceId").value_or("");
    if (const Json* shown = HIS_LOCAL::member(arguments, "showButtons"); shown && shown->is_boolean())
        args.showButtons = shown->get<bool>();
    return args;
}

// --- The grid

ArchTypeElementsWidget::ArchTypeElementsWidget(ArchTypeProvider& provider, ArchTypeElements elements, FormScope* form,
                                               bool enabled, QWidget* parent)
    : QWidget(parent), provider_(provider), elements_(std::move(elements)), form_(form), enabled_(enabled) {
    setObjectName(QStringLiteral("archTypeElements"));
    new ContextScope<ArchTypeElementInheritWidget>(this, ArchTypeElementInheritWidget{});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    host_ = new RebuildHost([this](QWidget* p) { return build(p); }, provider_.layoutVersion(), this);
    column->addWidget(host_);
    connect(&provider_, &ArchTypeProvider::changed, this, [this] { host_->setRevision(provider_.layoutVersion()); });
}

QGridLayout* ArchTypeElementsWidget::grid() const {
    return host_->child() ? qobject_cast<QGridLayout*>(host_->child()->layout()) : nullptr;
}

double ArchTypeElementsWidget::columnWidth() const {
    const auto* scope = findContextScope<ArchTypeElementInheritWidget>(this);
    return scope ? scope->value().columnWidth : std::nan("");
}

void ArchTypeElementsWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (auto* scope = findContextScope<ArchTypeElementInheritWidget>(this))
        scope->set(ArchTypeElementInheritWidget{double(event->size().width()) / HIS_LOCAL::kColumns - HIS_LOCAL::kColumnGap});
}

QWidget* ArchTypeElementsWidget::build(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("archTypeGrid"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(HIS_LOCAL::kColumnGap);
    grid->setVerticalSpacing(theme::current().space.sm);
    const ArchTypeGridRows rows = provider_.getGroupedData(elements_);
    int columns = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const ArchTypeGridCell& cell : rows[r]) {
            columns = std::max(columns, cell.column + cell.span);
            if (!cell.element) continue;
            const int repeat = provider_.repeatCount(cell.element->code.value_or(""));
            if (repeat < 1) continue;
            auto* view = new ArchTypeElementWidget(provider_, *cell.element, cell.span, form_, enabled_, box);
            grid->addWidget(view, int(r), cell.column, 1, cell.span, Qt::AlignTop);
        }
    }
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    return box;
}

// --- One element

ArchTypeElementWidget::ArchTypeElementWidget(ArchTypeProvider& provider, ArchTypeElement element, int span,
                                             FormScope* form, bool enabled, QWidget* parent)
    : QWidget(parent), provider_(provider), element_(std::move(element)), span_(span), form_(form), enabled_(enabled) {
    const std::string code = element_.code.value_or("");
    setObjectName(QStringLiteral("archTypeElement:") + QString::fromStdString(code));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.xs);
    const bool required = element_.required.value_or(false);
    const bool repeatable = element_.repeatable.value_or(false) && element_.divType != "MULTISELECT";
    const int count = provider_.repeatCount(code);
    auto* head = new QWidget(this);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(HIS_LOCAL::labelOf(element_) + (required ? QStringLiteral(" *") : QString()), head);
    label->setObjectName(QStringLiteral("archTypeElementLabel"));
    label->setWordWrap(true);
    headRow->addWidget(label, 1);
    if (repeatable && enabled_) {
        auto* add = new AppIconButton(Glyph::plus, [this, code] { provider_.onAddElement(code); },
                                      {.iconSize = 16, .width = 24, .height = 24}, head);
        add->setObjectName(QStringLiteral("archTypeElementAdd"));
        headRow->addWidget(add);
    }
    column->addWidget(head);
    if (element_.elements && !element_.elements->empty()) {
        column->addWidget(new ArchTypeElementsWidget(provider_, *element_.elements, form_, enabled_, this));
    } else {
        for (int i = 0; i < count; ++i) {
            auto* line = new QWidget(this);
            auto* lineRow = new QHBoxLayout(line);
            lineRow->setContentsMargins(0, 0, 0, 0);
            QWidget* field = input(i, line);
            if (!field) {
                delete line;
                break;
            }
            lineRow->addWidget(field, 1);
            if (count > 1 && enabled_) {
                auto* remove = new AppIconButton(Glyph::remove, [this, code, i] { provider_.onRemoveElement(code, i); },
                                                 {.iconSize = 16, .width = 24, .height = 24}, line);
                remove->setObjectName(QStringLiteral("archTypeElementRemove"));
                lineRow->addWidget(remove);
            }
            column->addWidget(line);
        }
    }
    if (auto* scope = findContextScope<ArchTypeElementInheritWidget>(this)) {
        connect(scope, &ContextScopeBase::changed, this, &ArchTypeElementWidget::applyWidth);
        applyWidth();
    }
}

void ArchTypeElementWidget::applyWidth() {
    const auto* around = findContext<ArchTypeElementInheritWidget>(this);
    if (!around || std::isnan(around->columnWidth) || around->columnWidth <= 0) return;
    setMinimumWidth(int(around->columnWidth * span_));
}

QWidget* ArchTypeElementWidget::input(int index, QWidget* parent) {
    const std::string type = element_.type.value_or("");
    const Json value = provider_.getValue(element_, index);
    ArchTypeProvider* provider = &provider_;
    const ArchTypeElement element = element_;
    const auto write = [provider, element, index](Json next) {
        provider->onSimpleValueChanged(element, std::move(next), index);
    };
    const bool required = element_.required.value_or(false);
    QWidget* made = nullptr;
    if (type == "TEXT" || type == "LINK") {
        LabelWithTxtInput::Options o;
        o.value = HIS_LOCAL::textValue(value);
        o.onChanged = [write](const QString& text) { write(Json(text.toStdString())); };
        o.label = HIS_LOCAL::labelOf(element_);
        o.hideLabel = true;
        o.required = required;
        o.enabled = enabled_;
        if (type == "LINK") o.maxLines = 1;
        else if (element_.textLineCount && element_.textLineCount->is_number_integer())
            o.maxLines = std::max(1, element_.textLineCount->get<int>());
        made = new LabelWithTxtInput(std::move(o), form_, parent);
    } else if (type == "DATE") {
        AppDatePicker::Options o;
        if (value.is_string()) o.selectedDate = DateTime::parseIsoToLocal(value.get<std::string>());
        o.required = required;
        o.enabled = enabled_;
        o.onChange = [write](std::optional<DateTime> date) { write(date ? Json(date->toDateString()) : Json()); };
        made = new AppDatePicker(std::move(o), form_, parent);
    } else if (type == "BOOLEAN") {
        auto holder = std::make_shared<QPointer<AppCheckbox>>();
        const bool enabled = enabled_;
        AppCheckbox::Options o;
        o.enabled = enabled;
        auto* box = new AppCheckbox(value.is_boolean() && value.get<bool>(), [holder, write, enabled](bool next) {
            if (!enabled) return;
            if (*holder) (*holder)->setValue(next);
            write(Json(next));
        }, o, parent);
        *holder = box;
        made = box;
    } else if (type == "SELECT") {
        std::vector<DropdownItem> items;
        for (const ArchTypeOption& option : element_.options) {
            DropdownItem item;
            item.label = QString::fromStdString(option.label.value_or(option.value.value_or("")));
            if (option.value) item.value = QString::fromStdString(*option.value);
            items.push_back(std::move(item));
        }
        AppDropdown::Options o;
        if (value.is_string()) o.selectedValue = QString::fromStdString(value.get<std::string>());
        o.hideLabel = true;
        o.required = required;
        o.enabled = enabled_;
        o.label = HIS_LOCAL::labelOf(element_);
        made = new AppDropdown(std::move(items), [write](const std::optional<QString>& chosen) {
            write(chosen ? Json(chosen->toStdString()) : Json());
        }, std::move(o), form_, parent);
    } else if (type == "DURATION") {
        AppDurationInput::Options o;
        o.value = value.is_string() ? std::optional<QString>(HIS_LOCAL::textValue(value)) : std::nullopt;
        o.enabled = enabled_;
        o.onChanged = [write](const QString& text) { write(Json(text.toStdString())); };
        made = new AppDurationInput(std::move(o), parent);
    }
    if (made) made->setObjectName(QStringLiteral("archTypeInput:%1").arg(index));
    return made;
}

// --- The form

ArchTypeWidget::ArchTypeWidget(ArchTypeWidgetArgs args, QWidget* parent, DivavEduvAlertDialog* frame)
    : TemplateFormView(parent), args_(std::move(args)), frame_(args_.isDialog ? frame : nullptr), form_(new FormScope(this)) {
    setObjectName(QStringLiteral("archTypeWidget"));
    TemplateFormContext defaults;
    defaults.mode = args_.dialogType;
    defaults.visitId = args_.visitId;
    defaults.readOnly = args_.dialogType == DialogType::view;
    const QPointer<ArchTypeWidget> self(this);
    defaults.onTemplateSaved = [self](const std::string&, const Json&) {
        if (self && self->args_.onSaved) self->args_.onSaved();
    };
    new ContextScope<TemplateFormContext>(this, std::move(defaults));

    provider_ = new ArchTypeProvider(*this, setup(), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    loading_ = new AppLoadingAnimation(HIS_LOCAL::kLoadingSize, HIS_LOCAL::kLoadingSize, this);
    loading_->setObjectName(QStringLiteral("archTypeLoading"));
    column->addWidget(loading_, 0, Qt::AlignCenter);
    content_ = new RebuildHost([this](QWidget* p) { return buildContent(p); }, contentRevision(), this);
    content_->setObjectName(QStringLiteral("archTypeContentHost"));
    column->addWidget(content_);
    if (frame_) {
        frame_->setBodyWidthFactor(HIS_LOCAL::kDialogWidthFactor);
        filledTime_ = new QLabel(frame_);
        filledTime_->setObjectName(QStringLiteral("archTypeFilledTime"));
        filledTime_->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
        frame_->setHeader(filledTime_);
        frame_->addChild(this);
        frame_->bodyLayout()->addSpacing(HIS_LOCAL::kBodyGap);
        buildButtons(frame_);
        frame_->setActions({buttonRow_});
    } else {
        buildButtons(this);
        column->addWidget(buttonRow_);
    }
    connect(provider_, &ArchTypeProvider::changed, this, &ArchTypeWidget::render);
    render();
}

ArchTypeWidget::~ArchTypeWidget() {
    // The inputs call into the state: they go first.
    delete content_;
    content_ = nullptr;
    delete provider_;
    provider_ = saving_ = nullptr;
}

ArchTypeFormSetup ArchTypeWidget::setup() {
    ArchTypeFormSetup s;
    s.archType = args_.archType;
    s.archetypeId = args_.archetypeId;
    s.dialogType = args_.dialogType;
    s.isDialog = args_.isDialog;
    const QPointer<ArchTypeWidget> self(this);
    const std::shared_ptr<int> saves = saves_;
    s.onSaved = [self, saves] {
        ++*saves;
        if (!self) return;
        emit self->saved(self->provider_ ? self->provider_->values() : Json::object());
        if (self && self->args_.onSaved) self->args_.onSaved();
    };
    s.patientId = args_.patientId;
    if (!args_.visitId.empty()) s.visitId = args_.visitId;
    if (!args_.serviceId.empty()) s.serviceId = args_.serviceId;
    s.onChanged = [self](const Json& values) {
        if (!self) return;
        if (self->args_.onChanged) self->args_.onChanged(values);
        if (self) emit self->valuesChanged(values);
    };
    s.showButtons = args_.showButtons;
    s.initialResult = args_.initialResult;
    return s;
}

int ArchTypeWidget::contentRevision() const { return provider_->formVersion() * 2 + (provider_->isLoading() ? 0 : 1); }

QWidget* ArchTypeWidget::buildContent(QWidget* parent) {
    const std::string& id = provider_->archetypeId();
    if (id == progressNoteTemplateId()) return new OeProgressNote({provider_->values(), args_.dialogType}, parent);
    if (id == diagnosisTemplateId()) return new OeDiagnosis({provider_->values(), args_.dialogType}, parent);
    if (provider_->isLoading()) return nullptr;
    return new ArchTypeElementsWidget(*provider_, provider_->sortedElements(), form_,
                                      args_.dialogType != DialogType::view, parent);
}

void ArchTypeWidget::buildButtons(QWidget* parent) {
    buttonRow_ = new QWidget(parent);
    buttonRow_->setObjectName(QStringLiteral("archTypeButtonRow"));
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    saving_ = provider_;
    if (!args_.showButtons) return;
    const bool view = args_.dialogType == DialogType::view;
    if (view && !provider_->isStaticTemplate()) {
        row->addStretch(1);
        print_ = new AppOutlinedButton(QString::fromLatin1(HIS_LOCAL::kPrint), [this] { (void)provider_->printPdf(); },
                                       buttonRow_);
        print_->setObjectName(QStringLiteral("archTypePrint"));
        row->addWidget(print_, 0, Qt::AlignBottom);
        return;
    }
    if (view || provider_->isStaticTemplate()) return;
    row->addStretch(1);
    clear_ = new AppOutlinedButton(translate("Clear"), [this] { provider_->clear(); }, buttonRow_);
    clear_->setObjectName(QStringLiteral("archTypeClear"));
    row->addWidget(clear_);
    row->addSpacing(HIS_LOCAL::kButtonGap);
    save_ = new AppOutlinedButton(translate("Save"), [self = QPointer<ArchTypeWidget>(this)] {
        if (self) (void)self->save();
    }, buttonRow_);
    save_->setObjectName(QStringLiteral("archTypeSave"));
    row->addWidget(save_);
}

void ArchTypeWidget::render() {
    if (!provider_) return;
    const bool loading = provider_->isLoading();
    loading_->setVisible(loading);
    content_->setVisible(!loading);
    content_->setRevision(contentRevision());
    buttonRow_->setVisible(args_.showButtons && buttonRow_->layout()->count() > 0);
    if (!frame_) return;
    frame_->setTitle(provider_->label());
    const Json& values = provider_->values();
    const auto created = values.find("/dateCreated");
    const bool filled = created != values.end() && !created->is_null();
    filledTime_->setVisible(filled);
    if (filled)
        filledTime_->setText(translate("Filled_time") + QStringLiteral(": ") + HIS_LOCAL::textValue(*created));
}

QCoro::Task<bool> ArchTypeWidget::save() {
    if (args_.dialogType == DialogType::view || !saving_) co_return true;
    form_->save();
    ArchTypeProvider* state = saving_;
    const std::shared_ptr<int> saves = saves_;
    const int before = *saves;
    try {
        co_await state->save();
    } catch (const std::exception& e) {
        diag::printError(std::string("Error saving template: ") + e.what());
    }
    co_return *saves > before;
}

QStringList ArchTypeWidget::validateFields() { return form_->validate(); }

void ArchTypeWidget::resetFields() { form_->reset(); }

void ArchTypeWidget::closeSaved() {
    if (frame_) frame_->leave(QVariant(true));
}

bool ArchTypeWidget::isStillShown() const {
    const QWidget* top = window();
    return top && top->isVisible();
}

QString ArchTypeWidget::writeDrawing(const QByteArray& picture) {
    return writeCapture(picture, QStringLiteral("drawing"), this);
}

void ArchTypeWidget::removeDrawing(const QString& path) { (void)removeCapture(path); }

QCoro::Task<std::optional<Json>> openArchTypeDialog(QWidget* parent, ArchTypeWidgetArgs args) {
    args.isDialog = true;
    auto* frame = new DivavEduvAlertDialog(parent);
    frame->setObjectName(QStringLiteral("archTypeDialogFrame"));
    frame->setBarrierDismissible(false);
    new ArchTypeWidget(std::move(args), frame->body(), frame);
    const std::optional<QVariant> answer = co_await showModal(frame);
    if (answer && answer->toBool()) co_return Json(true);
    co_return std::nullopt;
}

} // namespace his

#include "moc_archetype_form.cpp"
