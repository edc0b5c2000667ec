#include "ui/day_service/day_service_enroll_dialog.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/patient_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/form_scope.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/keyed_lines.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr double kWidthDivisor = 1.24;
constexpr double kProfileShare = 0.67;

FormDescriptions enrollFields() {
    using P = DayServiceEnrollPatientProvider;
    return {
        FormDescription::make({{"type", QStringLiteral("date")},
                               {"label", translate("Start_date")},
                               {"id", P::startDateField},
                               {"value", QString::fromStdString(Clock::now().toPlainString())}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("Day_count")},
                               {"hint", translate("Day_count")},
                               {"format", QStringLiteral("numbers")},
                               {"id", P::dayCountField},
                               {"value", QString()}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("Reason_for_income")},
                               {"hint", QString()},
                               {"id", P::reasonField},
                               {"value", QString()}}),
    };
}

FormDescriptions serviceFields() {
    using P = DayServiceEnrollPatientListTileProvider;
    return {
        FormDescription::make({{"type", QStringLiteral("dropdown")},
                               {"label", translate("Service_type")},
                               {"options", QStringList{QStringLiteral("Day_surgery"), QStringLiteral("Day_treatment"),
                                                       QStringLiteral("Chemotherapy"), QStringLiteral("Radiotherapy")}},
                               {"selected", QStringLiteral("0")},
                               {"id", P::serviceTypeField}}),
        FormDescription::make({{"type", QStringLiteral("autoCompleteSync")},
                               {"label", translate("Service")},
                               {"fetchSuggestions", AutocompleteSearch([](QString text) {
                                    return AutoCompleteFunctions::searchService(std::move(text));
                                })},
                               {"id", P::serviceField},
                               {"value", QString()}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", QStringLiteral("Day")},
                               {"format", QStringLiteral("numbers")},
                               {"id", P::dayField},
                               {"value", QString()}}),
    };
}

QWidget* row(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.lg);
    return box;
}

} // namespace HIS_LOCAL
} // namespace

// --- the service rows

DayServiceEnrollPatientListTile::DayServiceEnrollPatientListTile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dayServiceEnrollServices"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    auto* lines = new QWidget(this);
    linesLayout_ = new QVBoxLayout(lines);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(lines);

    auto* addLine = HIS_LOCAL::row(this);
    auto* add = new AppIconButton(Glyph::plus, [this] { provider_.onAddMoreService(); }, addLine);
    add->setObjectName(QStringLiteral("dayServiceEnrollAddService"));
    addLine->layout()->addWidget(add);
    addLine->layout()->addWidget(new QLabel(translate("Add_more"), addLine));
    static_cast<QHBoxLayout*>(addLine->layout())->addStretch(1);
    column->addWidget(addLine);

    // What these buttons lead to is not built yet.
    auto* buttons = HIS_LOCAL::row(this);
    for (const auto& [name, key] : {std::pair{"dayServiceConsentForm", "Consent_form"},
                                    std::pair{"dayServiceQuestionary", "Questionary"},
                                    std::pair{"dayServiceFileUpload", "File_upload"}}) {
        auto* button = new AppSolidButton(translate(key), {}, buttons);
        button->setObjectName(QString::fromLatin1(name));
        button->setButtonEnabled(false);
        buttons->layout()->addWidget(button);
    }
    static_cast<QHBoxLayout*>(buttons->layout())->addStretch(1);
    column->addWidget(buttons);

    connect(&provider_, &DayServiceEnrollPatientListTileProvider::changed, this, &DayServiceEnrollPatientListTile::render);
}

DayServiceEnrollPatientListTile::Line DayServiceEnrollPatientListTile::makeLine(int key) {
    Line line;
    line.widget = HIS_LOCAL::row(this);
    line.widget->setObjectName(QStringLiteral("dayServiceEnrollServiceRow"));
    AppFormGenerator::Options o;
    o.columnCount = 4;
    o.required = false;
    o.onChanged = [this, key](const FormValueMap& values) {
        if (values.empty()) return;
        provider_.onUpdateService(provider_.indexOf(key), values);
    };
    line.form = new AppFormGenerator(HIS_LOCAL::serviceFields(), std::move(o), line.widget);
    line.widget->layout()->addWidget(line.form);
    AppIconButton::Options red;
    red.colorRole = &theme::Tokens::danger;
    auto* remove = new AppIconButton(Glyph::bin, [this, key] { provider_.removeService(provider_.indexOf(key)); }, red,
                                     line.widget);
    remove->setObjectName(QStringLiteral("dayServiceEnrollRemoveService"));
    line.widget->layout()->addWidget(remove);
    return line;
}

void DayServiceEnrollPatientListTile::render() {
    syncKeyedLines(lines_, provider_.rows(), linesLayout_, [this](int key) { return makeLine(key); });
}

AppFormGenerator* DayServiceEnrollPatientListTile::rowForm(int row) const {
    const auto* line = keyedLineAt(lines_, provider_.rows(), row);
    return line ? line->form : nullptr;
}

// --- the dialog

DayServiceEnrollPatientDialog::DayServiceEnrollPatientDialog(QWidget* parent, Patient patient)
    : DivavEduvAlertDialog(parent, translate("Enroll_patient")), provider_(std::move(patient)),
      formScope_(new FormScope(this)), fields_(HIS_LOCAL::enrollFields()) {
    setObjectName(QStringLiteral("dayServiceEnrollPatientDialog"));
    setBodyWidthFactor(1.0 / HIS_LOCAL::kWidthDivisor);
    const auto& t = theme::current();
    QWidget* page = body();

    auto* top = HIS_LOCAL::row(page);
    card_ = new SimpleProfileCard(provider_.patient(), {}, top);
    card_->setObjectName(QStringLiteral("dayServiceEnrollProfile"));
    static_cast<QHBoxLayout*>(top->layout())->addWidget(card_, 1);
    auto* summary = new AppOutlinedButton(translate("View_summary"), [this] { (void)showViewSummary(); }, top);
    summary->setObjectName(QStringLiteral("dayServiceEnrollViewSummary"));
    top->layout()->addWidget(summary);
    addChild(top);
    addChild(new AppDivider(1, page));

    form_ = new AppFormGenerator(fields_,
                                 {.columnCount = 4,
                                  .required = true,
                                  .onChanged = [this](const FormValueMap& values) { provider_.onChangeValues(values); },
                                  .formKey = formScope_},
                                 page);
    form_->setObjectName(QStringLiteral("dayServiceEnrollForm"));
    addChild(form_);

    auto* heading = new QLabel(translate("Services"), page);
    heading->setFont(theme::fontFor(t, t.titleMedium));
    heading->setObjectName(QStringLiteral("dayServiceEnrollServicesHeading"));
    addChild(heading);
    // The episode has no field for the services yet: they are booked on their own.
    auto* note = new QLabel(translate("Services_are_booked_separately"), page);
    note->setObjectName(QStringLiteral("dayServiceEnrollServicesNote"));
    note->setWordWrap(true);
    addChild(note);
    services_ = new DayServiceEnrollPatientListTile(page);
    addChild(services_);
    bodyLayout()->addSpacing(t.space.lg);

    auto* clear = new AppOutlinedButton(translate("Clear"));  // no action of its own
    clear->setObjectName(QStringLiteral("dayServiceEnrollClear"));
    enrollButton_ = new AppSolidButton(translate("Enroll"), [this] { return enroll(); });
    enrollButton_->setObjectName(QStringLiteral("dayServiceEnrollButton"));
    setActions({clear, enrollButton_});

    connect(&provider_, &DayServiceEnrollPatientProvider::changed, this, &DayServiceEnrollPatientDialog::render);
    render();
}

void DayServiceEnrollPatientDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    card_->setMaximumWidth(int(size.width() * HIS_LOCAL::kProfileShare));
}

void DayServiceEnrollPatientDialog::render() {
    enrollButton_->setButtonEnabled(!provider_.isLoading());
    setLoading(provider_.isLoading());
}

QCoro::Task<void> DayServiceEnrollPatientDialog::enroll() {
    form_->flush();
    if (!formScope_->validate().isEmpty()) co_return;
    if (!provider_.body()) {
        (void)Ports::popup().error(QStringLiteral("Check_the_start_date_and_day_count"));
        co_return;
    }
    QPointer<DayServiceEnrollPatientDialog> self(this);
    const bool created = co_await provider_.enroll();
    if (self && created) leave(QVariant(true));
}

QCoro::Task<void> DayServiceEnrollPatientDialog::showViewSummary() {
    Json arguments = Json::object();
    arguments["patient"] = provider_.patient().toJson();
    co_await openDialogFrom(this, patient_dialogs::kSummary, std::move(arguments));
}

QCoro::Task<std::optional<bool>> DayServiceEnrollPatientDialog::open(QWidget* parent, Patient patient) {
    return showModalBool(new DayServiceEnrollPatientDialog(parent, std::move(patient)));
}

} // namespace his

#include "moc_day_service_enroll_dialog.cpp"
