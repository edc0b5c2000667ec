/*
 * Builds the score card around its own TewScoreProvider and returns the saved assessment to the
 * caller. The controls write to the provider, whose changed signal runs render, and render copies
 * the state back into the table, total, swatch and save button. A successful save keeps the
 * assessment in created_ and closes the dialog; showTewScorePopup picks it up as the dialog
 * settles. The registry entry wraps the same path with JSON going in and out.
 */
#include "ui/emergency/tew_score_popup.h"

#include <memory>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/dialogs/emergency_dialogs.h"
#include "core/emergency/tew_score.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/field_label.h"
#include "ui/common/screen_ports.h"
#include "ui/common/text_controller.h"
#include "ui/emergency/score_table.h"
#include "ui/theme/tew_score_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kLevels = 6;

QPixmap swatchIcon(Argb color) {
    QPixmap pixmap(32, 16);
    pixmap.fill(QColor::fromRgba(color));
    return pixmap;
}

// A label over a view, as the card's two halves show them.
QWidget* labelled(const QString& label, QWidget* view) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* title = new QLabel(label);
    layout->addWidget(title);
    layout->addWidget(view);
    // The stretch takes up spare height, so the label and the view stay together at the top.
    layout->addStretch(1);
    return box;
}

// The age groups as the dropdown shows them: translated, by the same values.
std::vector<DropdownItem> shownGroups(const std::vector<DropdownItem>& groups) {
    // Works on a copy and changes only the labels; the values stay as they are, so the selected
    // age group still matches its item.
    std::vector<DropdownItem> shown = groups;
    for (DropdownItem& item : shown) item.label = translate(item.label);
    return shown;
}

struct Args {
    EmergencyCase emergencyCase;
    std::optional<std::int64_t> nextTriageSeconds;
};

// Only the case is required: without an object under "emergencyCase" there is no result. A missing
// or non-numeric "nextTriageSeconds" just leaves the countdown unknown.
std::optional<Args> argsOf(const Json& arguments) {
    if (!arguments.is_object()) return std::nullopt;
    const auto at = arguments.find("emergencyCase");
    if (at == arguments.end() || !at->is_object()) return std::nullopt;
    Args args{EmergencyCase::fromJson(*at), std::nullopt};
    const auto next = arguments.find("nextTriageSeconds");
    if (next != arguments.end() && next->is_number()) args.nextTriageSeconds = next->get<std::int64_t>();
    return args;
}

} // namespace HIS_LOCAL
} // namespace

TriageColorSwatch::TriageColorSwatch(OnPicked onPicked, QWidget* parent) : QWidget(parent), menu_(new QMenu(this)) {
    setObjectName(QStringLiteral("tewScoreSwatch"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    menu_->setObjectName(QStringLiteral("tewScoreColorMenu"));
    for (int level = 1; level <= HIS_LOCAL::kLevels; ++level) {
        const std::optional<Argb> color = tew_score::colorOf(level);
        // A level without a colour gets no menu entry, so the menu can hold fewer entries than
        // kLevels.
        if (!color) continue;
        QAction* action = menu_->addAction(HIS_LOCAL::swatchIcon(*color), QString());
        action->setData(QVariant::fromValue(quint32(*color)));
        // The colour is captured by value, since the loop's variable is gone by the time an entry
        // is picked.
        connect(action, &QAction::triggered, this, [onPicked, c = *color] {
            if (onPicked) onPicked(c);
        });
    }
}

// Does not call onPicked, so render() can set the colour without it coming back to the provider as
// a choice made by hand.
void TriageColorSwatch::setColor(std::optional<Argb> color) {
    if (color == color_) return;
    color_ = color;
    update();
}

// popup() returns at once instead of waiting for a pick, which arrives through the action's
// triggered signal. The point is the swatch's lower left corner, so the menu opens beneath it.
void TriageColorSwatch::openMenu() { menu_->popup(mapToGlobal(QPoint(0, height()))); }

void TriageColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(theme::current().border);
    painter.setBrush(QColor::fromRgba(color_.value_or(Argb(theme::tew_score::noColor))));
    // The half-pixel inset centres the one-pixel outline on whole pixels; with antialiasing it
    // would otherwise blur over two and be cut at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void TriageColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openMenu();
}

TewScorePopup::TewScorePopup(QWidget* parent, EmergencyCase emergencyCase, std::optional<std::int64_t> nextTriageSeconds)
    : DivavEduvAlertDialog(parent, translate("TEW_score_card")),
      provider_(std::move(emergencyCase), nextTriageSeconds),
      totalText_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("tewScorePopup"));
    setBodyWidthFactor(kWidthFactor);
    const auto& t = theme::current();

    AppDropdown::Options ageOptions;
    ageOptions.label = translate("Age_group");
    ageOptions.selectedValue = provider_.ageGroup();
    ageOptions.enabled = false;
    ageOptions.canClear = false;
    ageOptions.width = 200;
    // Disabled: the group follows the patient's age.
    ageGroup_ = new AppDropdown(HIS_LOCAL::shownGroups(provider_.ageGroups()), [this](const std::optional<QString>& group) { provider_.setAge(group); },
                                std::move(ageOptions));
    ageGroup_->setObjectName(QStringLiteral("tewScoreAgeGroup"));
    addChild(ageGroup_);
    bodyLayout()->addSpacing(t.space.m);

    loadError_ = new QLabel;
    loadError_->setObjectName(QStringLiteral("tewScoreLoadError"));
    loadError_->setWordWrap(true);
    QPalette errorPalette = loadError_->palette();
    errorPalette.setColor(QPalette::WindowText, t.danger);
    loadError_->setPalette(errorPalette);
    loadError_->hide();
    addChild(loadError_);

    // The table works on the popup's own provider_. As a member, provider_ is destroyed before the
    // child widgets are, so their destructors must not use it.
    table_ = new ScoreTable(provider_);
    addChild(table_);
    bodyLayout()->addSpacing(t.space.lg);

    auto* results = new QWidget;
    auto* resultLayout = new QHBoxLayout(results);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(t.space.lg);
    AppFormField::Options totalOptions;
    totalOptions.label = translate("Total_score");
    totalOptions.controller = totalText_;
    total_ = new AppFormField(std::move(totalOptions));
    total_->setObjectName(QStringLiteral("tewScoreTotal"));
    resultLayout->addWidget(total_, 1);
    // A pick goes to the provider only; the swatch itself changes when render() hands the
    // provider's colour back.
    swatch_ = new TriageColorSwatch([this](Argb color) { provider_.onChoseColor(color); });
    resultLayout->addWidget(HIS_LOCAL::labelled(translate("Triage_color"), swatch_), 1);
    addChild(results);
    bodyLayout()->addSpacing(t.space.m);
    addChild(new AppDivider);
    bodyLayout()->addSpacing(t.space.m);

    auto* buttons = new QWidget;
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(t.space.lg);
    // "Record_vitals" has no action of its own.
    auto* vitals = new AppOutlinedButton(translate("Record_vitals"));
    vitals->setObjectName(QStringLiteral("tewScoreRecordVitals"));
    buttonLayout->addWidget(vitals, 1);
    save_ = new AppSolidButton(translate("Save"), [this] { return save(); });
    save_->setObjectName(QStringLiteral("tewScoreSave"));
    buttonLayout->addWidget(save_, 1);
    addChild(buttons);

    // Connected last because render() uses the error label, table, total, swatch and save button,
    // which must all exist. The direct call after it shows the state the provider already has, for
    // which no signal would arrive.
    connect(&provider_, &TewScoreProvider::changed, this, &TewScorePopup::render);
    render();
}

void TewScorePopup::render() {
    const QString& error = provider_.loadError();
    loadError_->setText(error);
    loadError_->setVisible(!error.isEmpty());
    table_->render();
    // The body takes the whole table in as soon as its rows are there, as far as the window allows.
    if (table_->rowCount() != grownForRows_) {
        // The count starts at -1, so the first render asks for growth even with no rows. Going
        // from 0 to 6 rows asks again, while later changes with the same count, such as typing a
        // value, leave the body's size alone.
        grownForRows_ = table_->rowCount();
        // Once the new rows are laid out.
        QTimer::singleShot(0, this, [this] { growBodyWithContent(kBodyShare); });
    }
    totalText_->setText(QString::number(provider_.totalScore()));
    swatch_->setColor(provider_.triageColor());
    // Checked on each change, so the button follows the provider as choices come in.
    save_->setEnabled(provider_.canSave());
}

QCoro::Task<void> TewScorePopup::save() {
    // Tested here as well as on the button, because save() is public and can be called without it.
    if (!provider_.canSave()) co_return;
    // The dialog may be destroyed while the save is awaited; the QPointer then turns null.
    QPointer<TewScorePopup> self(this);
    std::optional<EmergencyTriageQueue> saved = co_await provider_.updatePatient();
    // self is tested before any member is touched. A save that returns nothing leaves the card
    // open with its choices, so it can be tried again.
    if (!self || !saved) co_return;
    // Must be set before leave(), because the settled handler in showTewScorePopup reads
    // created().
    created_ = std::move(saved);
    leave(QVariant(true));
}

QCoro::Task<std::optional<EmergencyTriageQueue>> showTewScorePopup(QWidget* parent, EmergencyCase emergencyCase,
                                                                   std::optional<std::int64_t> nextTriageSeconds) {
    auto* popup = new TewScorePopup(parent, std::move(emergencyCase), nextTriageSeconds);
    // Shared between this coroutine and the handler, so the result does not depend on the popup's
    // lifetime. It stays empty when the card closes without a save.
    auto created = std::make_shared<std::optional<EmergencyTriageQueue>>();
    // Read while the card still stands: it goes once it has closed.
    QObject::connect(popup, &ModalSurface::settled, popup, [popup, created] { *created = popup->created(); });
    (void)co_await showModal(popup);
    // The modal's own answer is dropped above; only the copied assessment tells whether something
    // was saved.
    co_return *created;
}

void registerTewScorePopup(DialogRegistry& dialogs) {
    // The lambda captures nothing. A coroutine reaches captures through the lambda object rather
    // than its own frame, so they could be gone after a suspension.
    dialogs.add(emergency_dialogs::kTewScore, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        // Copies what is needed out of the JSON before the first co_await, since the coroutine
        // holds `arguments` only by reference.
        std::optional<HIS_LOCAL::Args> args = HIS_LOCAL::argsOf(arguments);
        // Unusable arguments give the same empty answer as a card closed without saving, and no
        // card is opened.
        if (!args) co_return std::nullopt;
        std::optional<EmergencyTriageQueue> created =
            co_await showTewScorePopup(parent, std::move(args->emergencyCase), args->nextTriageSeconds);
        if (!created) co_return std::nullopt;
        co_return created->toJson();
    });
}

} // namespace his

#include "moc_tew_score_popup.cpp"
