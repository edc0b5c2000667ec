#include "ui/templates/template_inputs.h"

#include <memory>
#include <set>

#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/date_time.h"
#include "core/emr/template_form_state.h"
#include "core/templates/value_map.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/field_label.h"
#include "ui/common/text_controller.h"
#include "ui/templates/app_duration_input.h"
#include "ui/templates/dv_text_inputs.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {


// The leaf's label row names the input: the input's own label stays empty.
QString labelOf(const FormTemplateInheritedWidget&) { return {}; }

theme::TextStyle labelStyle(const FormTemplateInheritedWidget& tile) {
    theme::TextStyle style = theme::current().bodySmall;
    if (tile.style.bold) style.weight = 700;
    return style;
}

FieldLabel* fieldLabel(const FormTemplateInheritedWidget& tile, QWidget* parent) {
    auto* label = new FieldLabel(labelOf(tile), false, labelStyle(tile), {}, parent);
    label->setObjectName(QStringLiteral("templateInputLabel"));
    if (tile.style.color) label->setLabelColor(QColor::fromRgba(*tile.style.color));
    return label;
}

// An emptied input: the node's parts go and the rules and listeners hear of it.
void emptied(FormTemplateDialogProvider& provider, const std::string& path) {
    provider.removeValue(path);
    provider.visibilityCheckAllItems();
    provider.hasChangeValues();
}

// Every entry of `written` through the state's one-value writer, in order.
void writeEach(FormTemplateDialogProvider& provider, const Json& written) {
    for (auto it = written.begin(); it != written.end(); ++it) provider.onSimpleValueChanged(it.key(), *it);
}

QWidget* column(QWidget* parent, const char* name) {
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.xs);
    return box;
}

AppFormField* textField(const FormTemplateInheritedWidget& tile, const QString& text, std::optional<int> lines,
                        InputFormatters formatters, std::function<void(const QString&)> onChanged, FormScope* form,
                        QWidget* parent) {
    auto* controller = new TextController(text, parent);
    AppFormField::Options options{
        .label = labelOf(tile),
        .controller = controller,
        .required = tile.required,
        .enabled = tile.enabled,
        .labelTextStyle = labelStyle(tile),
        .inputFormatters = std::move(formatters),
        .maxLines = lines,
        .readOnly = !tile.enabled,
        .onChanged = std::move(onChanged),
    };
    return new AppFormField(std::move(options), form, parent);
}

QWidget* dvCount(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider, FormScope* form,
                 QWidget* parent) {
    const std::string path = tile.path;
    auto* field = textField(tile, valueTextAt(provider.values(), path), 1, {digitsOnlyFormatter()},
                            [&provider, path](const QString& text) {
                                if (text.isEmpty()) emptied(provider, path);
                                else provider.onSimpleValueChanged(path, text.toStdString());
                            },
                            form, parent);
    field->setObjectName(QStringLiteral("dvCount"));
    return field;
}

QWidget* dvQuantity(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider, FormScope* form,
                    QWidget* parent) {
    const std::string path = tile.path;
    const std::vector<DropdownItem> units = tile.input ? provider.getQuantityUnits(*tile.input) : std::vector<DropdownItem>{};
    std::vector<std::string> offered;
    for (const DropdownItem& unit : units)
        if (unit.value) offered.push_back(unit.value->toStdString());
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("dvQuantity"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.sm);
    auto* magnitude = textField(tile, valueTextAt(provider.values(), path + "|magnitude"), 1,
                                {allowedCharactersFormatter(QStringLiteral("0123456789.-"))},
                                [&provider, path, offered](const QString& text) {
                                    if (text.isEmpty()) {
                                        provider.removeValue(path + "|magnitude");
                                        provider.removeValue(path + "|units");
                                        provider.hasChangeValues();
                                        return;
                                    }
                                    Json written = Json::object();
                                    ValueMap::writeMagnitude(written, path, text.toStdString(), offered);
                                    writeEach(provider, written);
                                },
                                form, row);
    magnitude->setObjectName(QStringLiteral("dvQuantityMagnitude"));
    layout->addWidget(magnitude, 1);
    if (units.size() > 1) {
        AppDropdown::Options options;
        options.selectedValue = optionalValueTextAt(provider.values(), path + "|units");
        options.label = QStringLiteral(" ");
        options.enabled = tile.enabled;
        auto* unitBox = new AppDropdown(
            units,
            [&provider, path](const std::optional<QString>& code) {
                Json written = Json::object();
                if (code) ValueMap::writeUnits(written, path, code->toStdString());
                else written[path + "|units"] = nullptr;
                writeEach(provider, written);
            },
            std::move(options), nullptr, row);
        unitBox->setObjectName(QStringLiteral("dvQuantityUnits"));
        layout->addWidget(unitBox, 0, Qt::AlignBottom);
    } else if (units.size() == 1) {
        auto* unit = new QLabel(units.front().label, row);
        unit->setObjectName(QStringLiteral("dvQuantityUnit"));
        layout->addWidget(unit, 0, Qt::AlignBottom);
    }
    return row;
}

QWidget* dvDate(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider, FormScope* form,
                QWidget* parent) {
    const std::string path = tile.path;
    AppDatePicker::Options options;
    options.label = labelOf(tile);
    options.labelTextStyle = labelStyle(tile);
    options.selectedDate = DateTime::parseIso(valueTextAt(provider.values(), path).toStdString());
    options.required = tile.required;
    options.enabled = tile.enabled;
    options.onChange = [&provider, path](std::optional<DateTime> date) {
        if (!date) {
            emptied(provider, path);
            return;
        }
        Json written = Json::object();
        ValueMap::writeDate(written, path, *date);
        writeEach(provider, written);
    };
    auto* picker = new AppDatePicker(std::move(options), form, parent);
    picker->setObjectName(QStringLiteral("dvDate"));
    return picker;
}

QWidget* storedValue(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider, QWidget* parent) {
    QWidget* box = column(parent, "dvStoredValue");
    box->layout()->addWidget(fieldLabel(tile, box));
    auto* value = new QLabel(storedValueText(provider.values(), tile.path), box);
    value->setObjectName(QStringLiteral("dvStoredValueText"));
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->layout()->addWidget(value);
    return box;
}

// The kinds the form gives an input; those without one of their own yet show the stored value.
bool isInputKind(const std::string& type) {
    static const std::set<std::string> kinds = {
        "DV_TEXT", "DV_DATE", "DV_DATE_TIME", "DV_DURATION", "DV_BOOLEAN", "DV_CODED_TEXT", "DV_ORDINAL", "CODE_PHRASE",
        "LINK", "DV_EHR_URI", "DV_URI", "DV_MULTIMEDIA", "LONG", "DV_COUNT", "DV_QUANTITY", "DV_PROPORTION",
        "DV_TIME", "REFERENCE_RANGE", "DV_IDENTIFIER"};
    return kinds.contains(type);
}

// A text in the leaf's style in the input's place.
QWidget* plainText(const QString& text, const FormTemplateInheritedWidget& tile, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("templatePlainText"));
    label->setWordWrap(true);
    label->setFont(theme::fontFor(theme::current(), labelStyle(tile)));
    return label;
}

} // namespace HIS_LOCAL
} // namespace

QString valueTextAt(const Json& values, const std::string& key) {
    const auto it = values.find(key);
    if (it == values.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

std::optional<QString> optionalValueTextAt(const Json& values, const std::string& key) {
    const QString text = valueTextAt(values, key);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString storedValueText(const Json& values, const std::string& path) {
    for (const char* suffix : {"", "|value"}) {
        const QString text = valueTextAt(values, path + suffix);
        if (!text.isEmpty()) return text;
    }
    const QString magnitude = valueTextAt(values, path + "|magnitude");
    if (magnitude.isEmpty()) return {};
    const QString units = valueTextAt(values, path + "|units");
    return units.isEmpty() || units == QStringLiteral("null") ? magnitude : magnitude + QLatin1Char(' ') + units;
}

QWidget* makeDataValueInput(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider,
                            FormScope* form, bool multiple, QWidget* parent) {
    const std::string type = tile.node ? tile.node->type.value_or("") : std::string();
    if (type == "DV_TEXT") return new DvText(tile, provider, form, {}, parent);
    if (type == "DV_CODED_TEXT" || type == "DV_ORDINAL" || type == "CODE_PHRASE")
        return new DvCodedText(tile, provider, form, multiple, parent);
    if (type == "DV_BOOLEAN") return new DvBoolean(tile, provider, form, parent);
    if (type == "DV_QUANTITY") return HIS_LOCAL::dvQuantity(tile, provider, form, parent);
    if (type == "DV_COUNT") return HIS_LOCAL::dvCount(tile, provider, form, parent);
    if (type == "DV_DATE") return HIS_LOCAL::dvDate(tile, provider, form, parent);
    if (type == "DV_DURATION") return makeDvDuration(tile, provider, parent);
    if (type == "STRING") return HIS_LOCAL::plainText(QString::fromStdString(tile.label), tile, parent);
    if (type == "DV_STATE") return HIS_LOCAL::plainText(QStringLiteral("DV_STATE"), tile, parent);
    if (HIS_LOCAL::isInputKind(type)) return HIS_LOCAL::storedValue(tile, provider, parent);
    return nullptr;
}

} // namespace his
