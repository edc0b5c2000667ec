/*
 * Builds a dialog whose inputs all write into one values_ object, which the template frame reads
 * when it needs the composition. The configured paths decide where each entry is stored and
 * whether the optional circumference fields exist at all. The frame has to be made before the
 * inputs, since they are placed in its body and join its form scope. Registration wraps the dialog
 * in a named opener that supplies the visit through a context.
 */
#include "ui/templates/oe_body_measurement.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/record_contexts.h"
#include "core/store/translator.h"
#include "ui/common/context_scope.h"
#include "ui/common/screen_ports.h"
#include "ui/templates/oe_review_systems.h"
#include "ui/templates/oe_small_inputs.h"
#include "ui/templates/oe_template.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kBmiAbbreviation = "ar95";

QHBoxLayout* row(QVBoxLayout* column) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(OeBodyMeasurement::kGap);
    column->addLayout(line);
    return line;
}

} // namespace HIS_LOCAL
} // namespace

OeBodyMeasurement::OeBodyMeasurement(QWidget* parent)
    : DivavEduvAlertDialog(parent, translate("Body_measurement")), paths_(BodyMeasurementPaths::fromSettings()) {
    setObjectName(QStringLiteral("oeBodyMeasurement"));
    setBarrierDismissible(true);
    OeTemplate::Args args;
    args.templateId = kVitalSignTemplateId;
    // Read anew at each call, so the frame gets the entries as they stand at that moment.
    args.getValues = [this] { return values_.values(); };
    args.onClear = [this] { clear(); };
    frame_ = new OeTemplate(std::move(args), body());
    addChild(frame_);

    QWidget* content = frame_->body();
    // The cast is unchecked: the frame's body must have a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(content->layout());
    column->setSpacing(kGap);
    OeDateTime::Options time;
    time.label = translate("Date_time_measured");
    time.onChanged = [this](std::optional<DateTime> at) {
        // The measuring time has a configurable path too; without one the chosen time is not
        // stored.
        if (paths_.measuredAt) values_.setTime(*paths_.measuredAt, at);
    };
    measuredAt_ = new OeDateTime(std::move(time), frame_->formScope(), content);
    column->addWidget(measuredAt_);

    QHBoxLayout* sizes = HIS_LOCAL::row(column);
    weight_ = quantity("Weight", paths_.weight, "kg", content);
    height_ = quantity("Height", paths_.height, "cm", content);
    sizes->addWidget(weight_);
    sizes->addWidget(height_);

    QHBoxLayout* bmiRow = HIS_LOCAL::row(column);
    OeCodedText::Options coded;
    coded.label = QStringLiteral("BMI");
    coded.path = paths_.bmi;
    coded.abbreviation = HIS_LOCAL::kBmiAbbreviation;
    coded.onChanged = [this](const std::optional<Json>& entries) { values_.addEntries(entries); };
    bmi_ = new OeCodedText(std::move(coded), frame_->formScope(), content);
    bmiRow->addWidget(bmi_);
    // The member is set only when the path is configured, so abdominal() stays null otherwise;
    // chest and head below work the same way.
    if (paths_.abdominal) bmiRow->addWidget(abdominal_ = quantity("Abdominal_circumference", *paths_.abdominal, "cm", content));

    QHBoxLayout* round = HIS_LOCAL::row(column);
    if (paths_.chest) round->addWidget(chest_ = quantity("Chest", *paths_.chest, "cm", content));
    if (paths_.head) round->addWidget(head_ = quantity("Head_circumference", *paths_.head, "cm", content));
}

OeInputWithUnit* OeBodyMeasurement::quantity(const char* label, const std::string& path, const char* unit, QWidget* parent) {
    OeInputWithUnit::Options o;
    o.label = QString::fromUtf8(label);
    o.unit = QString::fromUtf8(unit);
    o.initialText = values_.magnitude(path);
    // Path and unit are copied into the handler, which outlives this call. Typing "70" as the
    // weight calls setQuantity with the weight path, "70" and "kg".
    o.onChanged = [this, path, u = std::string(unit)](const QString& text) { values_.setQuantity(path, text, u); };
    auto* input = new OeInputWithUnit(std::move(o), frame_->formScope(), parent);
    // Gives each field its own name, such as "oeBodyMeasurementWeight".
    input->setObjectName(QStringLiteral("oeBodyMeasurement") + QString::fromUtf8(label));
    return input;
}

void registerBodyMeasurementDialog(DialogRegistry& dialogs) {
    dialogs.add(templates_dialogs::kBodyMeasurement, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        auto* dialog = new OeBodyMeasurement(parent);
        TemplateFormContext defaults;
        // The arguments are read before the first co_await, so the reference need not stay valid
        // while the dialog is open. A missing visit becomes "".
        defaults.visitId = visitIdArgument(arguments).value_or("");
        // The context is attached after the inputs are built but before the dialog is shown, so it
        // can be found from the moment the user can act.
        new ContextScope<TemplateFormContext>(dialog, std::move(defaults));
        co_await showModal(dialog);
        // The opener gets no result, whether or not anything was saved.
        co_return std::nullopt;
    });
}

} // namespace his

#include "moc_oe_body_measurement.cpp"
