/*
 * Builds a scrolling page that shows one sample physiotherapy plan in two cards, and the
 * vital-sign dialog that is opened from it. The screen's constructor fills the page from top to
 * bottom out of provider_, which supplies the plan, the header blocks and the day titles. Each
 * build method returns a widget already parented to the one passed in, so the caller only has to
 * place it in a layout. buildDays() puts a ServiceListTile on each day card, and a tile's "View"
 * buttons open the dialog as a coroutine. The widgets are made once, in the constructors, and
 * nothing here redraws them if the provider changes.
 */
#include "ui/day_service/physio_therapy_details_screen.h"

#include <algorithm>
#include <functional>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/elided_label.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_description.h"
#include "ui/common/practitioner_profile_card.h"
#include "ui/common/profile/info_header.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/sideways_scroll.h"
#include "ui/day_service/day_service_screen.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Pixels for each vertical divider, and also the slack that wholeWidth() adds, so a new value
// moves both.
constexpr int kDividerGap = 8;
constexpr int kIndent = 16;
// Caps the minimum width that blockLine() sets, not the width itself: a block that needs 103 px
// gets a minimum of 103, one that needs 240 px gets 180, and either may be laid out wider.
constexpr int kBlockMaxWidth = 180;

QLabel* detailsHeading(const QString& text, const char* name, QWidget* parent) {
    const auto& t = theme::current();
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(theme::fontFor(t, t.titleMedium));
    return label;
}

// Measures the uncut texts, because what an elided label shows depends on the width it already
// has. Each text is measured in its own font and the wider one counts: 60 px for the label and 95
// px for the value give 95 + 8 = 103.
int wholeWidth(const InfoHeader* header) {
    const ElidedLabel* label = header->labelWidget();
    const ElidedLabel* value = header->valueWidget();
    return std::max(label->fontMetrics().horizontalAdvance(label->wholeText()),
                    value->fontMetrics().horizontalAdvance(value->wholeText())) +
           kDividerGap;
}

} // namespace HIS_LOCAL
} // namespace

// --- the vital-sign dialog

const std::vector<PhysioTherapyVitalSignDialog::Sign>& PhysioTherapyVitalSignDialog::signs() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The order here is the order of the dialog's fields.
    static const std::vector<Sign> all{
        {1, "BP", "90"}, {2, "Pulse", "120"}, {3, "Respiratory_rate", "90"}, {4, "Temperature", "37"}, {5, "SpO2", "50"},
    };
    return all;
}

PhysioTherapyVitalSignDialog::PhysioTherapyVitalSignDialog(QWidget* parent)
    : DivavEduvAlertDialog(parent, translate("Vital_sign")) {
    setObjectName(QStringLiteral("physioVitalSignDialog"));
    QWidget* page = body();
    // Fixed values, not the patient's measurements: the dialog says so.
    addChild(sampleNote(translate("Sample_data"), "physioVitalSignSampleData", page));
    FormDescriptions fields;
    // One disabled field per sign: the form only displays the values, and the sign's id is the
    // field's id.
    for (const Sign& sign : signs())
        fields.push_back(FormDescription::make({{"type", QStringLiteral("text")},
                                                {"label", translate(sign.label)},
                                                {"id", sign.id},
                                                {"format", QStringLiteral("numbers")},
                                                {"isEnabled", false},
                                                {"value", QString::fromLatin1(sign.value)}}));
    AppFormGenerator::Options o;
    o.columnCount = 2;
    o.required = false;
    // With the fields disabled there is no edit to pass on, so the callback does nothing.
    o.onChanged = [](const FormValueMap&) {};
    form_ = new AppFormGenerator(std::move(fields), std::move(o), page);
    form_->setObjectName(QStringLiteral("physioVitalSignForm"));
    addChild(form_);

    // Nothing is printed yet.
    print_ = new AppSolidButton(translate("Print"), {});
    print_->setObjectName(QStringLiteral("physioVitalSignPrint"));
    print_->setEnabled(false);
    print_->setToolTip(translate("Not_available"));
    // The button was made without a parent, unlike the form, and reaches the dialog only through
    // this call.
    setActions({print_});
}

// Suspends the caller until showModalBool() is done. The answer is dropped because the dialog asks
// nothing.
QCoro::Task<void> PhysioTherapyVitalSignDialog::open(QWidget* parent) {
    auto* dialog = new PhysioTherapyVitalSignDialog(parent);
    dialog->setBarrierDismissible(true);
    (void)co_await showModalBool(dialog);
}

// --- the services of a day

ServiceListTile::ServiceListTile(const PhysioTherapyModelDemoModel& plan, int day, QWidget* parent) : QWidget(parent) {
    // The day goes only into the names of the "View" buttons. The services come from the whole
    // plan, so each day's tile lists the same ones.
    setObjectName(QStringLiteral("physioServiceListTile"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    int k = 0;
    for (const PhysioTherapyServiceModel& entry : plan.services) {
        // Counted before use, so services are numbered from 1 while the day is numbered from 0:
        // the second service of the first day has the button "physioServiceView:0:2".
        ++k;
        // The name is filled in last, so a name that itself contains "%1" is not taken for a
        // marker. A service without a name shows just its number and the colon.
        auto* line = new QLabel(QStringLiteral("%1: %2").arg(k).arg(QString::fromStdString(entry.service.name.value_or(""))),
                                this);
        line->setObjectName(QStringLiteral("physioServiceName"));
        line->setFont(theme::fontFor(t, t.titleSmall));
        line->setWordWrap(true);
        column->addWidget(line);
        // Kept for serviceLines() only; the tile owns the labels as their parent.
        lines_.push_back(line);
        auto* labels = new QWidget(this);
        auto* inner = new QVBoxLayout(labels);
        inner->setContentsMargins(HIS_LOCAL::kIndent, 0, 0, 0);
        inner->setSpacing(t.space.xs);
        for (const char* key : kLabels) {
            auto* label = new QLabel(translate(key) + QLatin1Char(' '), labels);
            label->setObjectName(QStringLiteral("physioServiceLabel"));
            inner->addWidget(label);
        }
        // The tile is captured to serve as the dialog's parent, and it is not touched again after
        // the dialog closes.
        auto* view = new AppSolidButton(translate("View"), [this]() -> QCoro::Task<void> {
            co_await PhysioTherapyVitalSignDialog::open(this);
        }, labels);
        view->setObjectName(QStringLiteral("physioServiceView:%1:%2").arg(day).arg(k));
        inner->addWidget(view, 0, Qt::AlignLeft);
        column->addWidget(labels);
    }
    column->addStretch(1);
}

// Reads the texts back from the labels, so it returns what is on screen, numbers included, in the
// order of the plan.
QStringList ServiceListTile::serviceLines() const {
    QStringList out;
    for (const QLabel* line : lines_) out << line->text();
    return out;
}

// --- the screen

PhysioTherapyPatientDetailsScreen::PhysioTherapyPatientDetailsScreen(QWidget* parent)
    : QWidget(parent), provider_(Clock::now()) {
    // The build methods read provider_ and fill dayCards_ and days_, so they run in the body, once
    // all members are initialised.
    setObjectName(QStringLiteral("physioTherapyPatientDetailsScreen"));
    const auto& t = theme::current();
    ScrollingColumn page(this, QStringLiteral("physioDetailsScroll"), t.space.lg);
    page.column()->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    page.column()->addWidget(buildPatientCard(page.content()));
    page.column()->addWidget(buildPlanCard(page.content()));
    // Takes up the spare height on a tall window, so the two cards stay at the top with their own
    // heights.
    page.column()->addStretch(1);
    page.finish();
}

// Lays out one row: the leading widget if there is one, then the blocks. An empty makeLeading and
// one that returns null are treated alike. The name is also the prefix for the blocks, counted
// from 0, so the second block of "physioDetailsPlan" is "physioDetailsPlanBlock1".
QWidget* PhysioTherapyPatientDetailsScreen::blockLine(const std::function<QWidget*(QWidget*)>& makeLeading,
                                                      const std::vector<PhysioDetailsBlock>& blocks, const char* name,
                                                      QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.md);
    QWidget* leading = makeLeading ? makeLeading(line) : nullptr;
    if (leading) row->addWidget(leading, 1);
    int i = 0;
    for (const PhysioDetailsBlock& block : blocks) {
        // Dividers stand only between neighbours: three blocks get three dividers behind a leading
        // widget, but two without one.
        if (leading || i > 0) row->addWidget(new AppVerticalDivider(HIS_LOCAL::kDividerGap, line));
        auto* header = new InfoHeader(QString::fromLatin1(block.label), block.value, false, line);
        header->setObjectName(QStringLiteral("%1Block%2").arg(QString::fromLatin1(name)).arg(i));
        // The blocks keep their whole texts up to a width, longer ones elide; the leading card
        // takes what is left.
        header->setMinimumWidth(std::min(HIS_LOCAL::wholeWidth(header), HIS_LOCAL::kBlockMaxWidth));
        row->addWidget(header);
        ++i;
    }
    // Without a leading widget nothing else would absorb the spare width, and the blocks would
    // spread out instead of staying at the left.
    if (!leading) row->addStretch(1);
    return line;
}

QWidget* PhysioTherapyPatientDetailsScreen::buildPatientCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("physioDetailsPatientCard"));
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    // The plan is the screen's own sample, whatever row opened it.
    column->addWidget(sampleNote(translate("Sample_data"), "physioDetailsSampleData", body));
    // The profile card takes the whole width (it is too wide to share a row with the blocks at
    // 1280 px); the patient's blocks follow beneath it.
    auto* profile = new SimpleProfileCard(provider_.plan().patient, {}, body);
    profile->setObjectName(QStringLiteral("physioDetailsProfileCard"));
    column->addWidget(profile);
    // No leading widget: the profile card has its own line above, so this row starts with the
    // first block.
    column->addWidget(blockLine(nullptr, provider_.patientBlocks(), "physioDetailsPatient", body));
    card->setChild(body);
    return card;
}

QWidget* PhysioTherapyPatientDetailsScreen::buildPlanCard(QWidget* parent) {
    const auto& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("physioDetailsPlanCard"));
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.md);

    column->addWidget(HIS_LOCAL::detailsHeading(translate("Physiotherapy_details"), "physioDetailsHeading", body));
    // The practitioner is optional in the plan. Returning null makes blockLine() start with the
    // blocks, with no gap or divider in front. blockLine() calls this at once and does not keep
    // it.
    const auto practitioner = [this](QWidget* line) -> QWidget* {
        const auto& who = provider_.plan().practitioner;
        if (!who) return nullptr;
        auto* card = new PractitionerProfileCard(*who, line);
        card->setObjectName(QStringLiteral("physioDetailsPractitioner"));
        return card;
    };
    column->addWidget(blockLine(practitioner, provider_.planBlocks(), "physioDetailsPlan", body));
    column->addWidget(new AppDivider(1, body));

    column->addWidget(HIS_LOCAL::detailsHeading(translate("Documents"), "physioDetailsDocumentsHeading", body));
    column->addWidget(buildDocuments(body));
    column->addWidget(new AppDivider(1, body));

    column->addWidget(HIS_LOCAL::detailsHeading(translate("Service_details"), "physioDetailsServicesHeading", body));
    // Kept so that dayList() can hand out the strip; buildDays() fills dayCards_ on the way.
    days_ = buildDays(body);
    column->addWidget(days_);
    card->setChild(body);
    return card;
}

QWidget* PhysioTherapyPatientDetailsScreen::buildDocuments(QWidget* parent) {
    const auto& t = theme::current();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* buttons = new QWidget(box);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.md);
    // Captures nothing, so the navigation may replace this screen without leaving the lambda a
    // dangling pointer.
    auto* consent = new AppSolidButton(translate("Consent_form"), []() -> QCoro::Task<void> {
        DayServiceScreen::navigateTo(QString::fromLatin1(kConsentPath));
        co_return;
    }, buttons);
    consent->setObjectName(QStringLiteral("physioDetailsConsentForm"));
    row->addWidget(consent);
    // No questionnaire stands behind this yet.
    auto* questionary = new AppSolidButton(translate("Questionary"), {}, buttons);
    questionary->setObjectName(QStringLiteral("physioDetailsQuestionary"));
    questionary->setEnabled(false);
    questionary->setToolTip(translate("Not_available"));
    row->addWidget(questionary);
    row->addStretch(1);
    column->addWidget(buttons);
    auto* uploaded = new QLabel(translate("Uploaded_documents"), box);
    uploaded->setObjectName(QStringLiteral("physioDetailsUploaded"));
    uploaded->setFont(theme::fontFor(t, t.titleSmall));
    column->addWidget(uploaded);
    return box;
}

// Puts the day cards side by side in a strip that scrolls sideways only; moving up and down is
// left to the page around it. With no days the strip is made all the same, just empty.
QScrollArea* PhysioTherapyPatientDetailsScreen::buildDays(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("physioDetailsDays"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shown at all times, so the height reserved for it at the end of this method is always the
    // right one.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    markScrollsSideways(scroll);
    auto* inner = new QWidget(scroll->viewport());
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.md);
    const int count = provider_.dayCount();
    for (int i = 0; i < count; ++i) {
        auto* card = new AppCard(nullptr, provider_.dayTitle(i), nullptr, theme::cardPadding(), inner);
        card->setObjectName(QStringLiteral("physioDetailsDay%1").arg(i));
        card->setChild(new ServiceListTile(provider_.plan(), i, card));
        // The fixed width gives the row a real minimum, so a narrow window scrolls instead of
        // squeezing the cards: three cards need 900 px plus the gaps.
        card->setFixedWidth(kDayCardWidth);
        // Aligned to the top, so a short card keeps its own height instead of stretching to the
        // tallest.
        row->addWidget(card, 0, Qt::AlignTop);
        dayCards_.push_back(card);
    }
    row->addStretch(1);
    scroll->setWidget(inner);
    // Measured only after the cards are in, since the tallest one sets the height: a 320 px row
    // and a 14 px bar give 320 + 14 + 4 = 338. The height is set once, so cards added later would
    // need it set again.
    scroll->setFixedHeight(inner->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height() + 4);
    return scroll;
}

} // namespace his

#include "moc_physio_therapy_details_screen.cpp"
