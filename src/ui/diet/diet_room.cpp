/*
 * Puts together the diet room page: a bar with a day stepper and two pop-up buttons, an
 * information box with a date picker and meal cards, and two tables of counts. DietProvider holds
 * the selected day; when it signals a change, DietRoom::render passes the day to the stepper, the
 * information box and both count boxes. Each count box asks its own state for that day and fills
 * its table when the state signals in turn. The energy calculator and the restriction periods do
 * not touch the provider: each works on a state of its own that goes away with its widget.
 */
#include "ui/diet/diet_room.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/diet/diet_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/text_controller.h"
#include "ui/diet/diet_calendar.h"
#include "ui/diet/diet_card.h"
#include "ui/theme/diet_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kInfoWidth = 380;
constexpr int kWardsWidth = 580;
constexpr int kCardHeight = 44;
constexpr int kTileHeight = 64;
constexpr int kTableHeight = 420;
constexpr int kFieldWidth = 260;
constexpr int kDetailsWidth = 300;
constexpr int kPopUpHeight = 460;

// A snack tile: its meal colour with the white text centred; a tap does nothing.
class SnackTile : public QWidget {
public:
    SnackTile(const QString& text, theme::ThemedArgb color, QWidget* parent) : QWidget(parent), color_(color) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(4, 4, 4, 4);
        label_ = new QLabel(text, this);
        label_->setObjectName(QStringLiteral("dietSnackText"));
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        theme::setDataInk(label_, QColor::fromRgba(theme::diet::onMealCard));
        column->addWidget(label_);
        setFixedHeight(kTileHeight);
    }

protected:
    // The shape is drawn one pixel inside the widget so that its smoothed edge is not cut off:
    // with a width of 100 and the fixed height of 64 it measures 98 by 62. The label is a child
    // widget and is therefore painted on top.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color_));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }

private:
    theme::ThemedArgb color_;
    QLabel* label_ = nullptr;
};

QLabel* plainLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Starts empty and hidden, so it takes no room in a layout until the caller gives it a text and
// shows it.
QLabel* errorLabel(const char* name, QWidget* parent) {
    QLabel* label = plainLabel(QString(), name, parent);
    const auto& t = theme::current();
    label->setFont(theme::fontFor(t, t.bodySmall));
    label->setProperty("role", QStringLiteral("dangerText"));
    label->hide();
    return label;
}

// A vertical scroll around a pop-up's content, at most kPopUpHeight high.
QScrollArea* popUpScroll(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    content->setParent(area->viewport());
    area->setWidget(content);
    // Has to come after setWidget, which switches the filling of the background on. With the
    // viewport's filling off as well, the pop-up's own background shows through.
    content->setAutoFillBackground(false);
    const QSize hint = content->sizeHint();
    // Sideways scrolling is off, so the area itself must be wide enough for the content: a hint of
    // 500 gives a minimum of 516.
    area->setMinimumWidth(hint.width() + 16);
    // The hint and kPopUpHeight form the two ends of the allowed height, whichever is larger. A
    // hint of 300 gives a range from 300 to 460; a hint of 700 gives 460 to 700, and below 700 the
    // content scrolls.
    area->setMinimumHeight(std::min(hint.height(), kPopUpHeight));
    area->setMaximumHeight(std::max(hint.height(), kPopUpHeight));
    return area;
}

} // namespace HIS_LOCAL
} // namespace

namespace diet_room_view_detail {

// A pop-up of the room whose Save and Clear store nothing: Save is shown disabled with
// "Not_saved"; the close icon closes it.
QCoro::Task<void> showUnsavedPopUp(QWidget* parent, QString title, QWidget* content, QString name) {
    // The title and the name are taken by value, because a coroutine that has been suspended
    // cannot count on the caller's strings still being there. The content comes without a parent
    // and passes to the scroll area. The co_await at the end keeps the task going until the pop-up
    // is closed.
    CustomPopUp::Options o;
    o.title = std::move(title);
    o.content = HIS_LOCAL::popUpScroll(content, parent);
    o.onClear = [](ModalSurface&) {};
    o.onSave = [](ModalSurface&) -> QCoro::Task<void> { co_return; };
    auto* popup = new CustomPopUp(parent, std::move(o));
    popup->setObjectName(name);
    // The button is looked up by its object name. If none is found this step is skipped, and the
    // empty onSave above still stores nothing.
    if (auto* save = popup->findChild<QAbstractButton*>(QStringLiteral("popupSave"))) {
        save->setEnabled(false);
        save->setToolTip(translate("Not_saved"));
    }
    co_await showModal(popup);
}

} // namespace diet_room_view_detail

// ---- Information box

DietInformationBox::DietInformationBox(DietProvider& diet, QWidget* parent) : QFrame(parent), diet_(diet) {
    // The day is read from the provider for the first display, and render repeats that for later
    // days. The callbacks hold guarded pointers, so a late call finds null instead of a destroyed
    // provider or box.
    setObjectName(QStringLiteral("dietInformationBox"));
    const auto& t = theme::current();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);

    QPointer<DietProvider> state(&diet_);
    AppDatePicker::Options dateOptions;
    dateOptions.label = translate("Search_date");
    dateOptions.selectedDate = diet_.selectedDate();
    // An empty pick is ignored and the provider keeps its day. A real one goes to the provider,
    // not straight to the cards, which get their day through render.
    dateOptions.onChange = [state](std::optional<DateTime> picked) {
        if (state && picked) state->setSelectedDate(*picked);
    };
    date_ = new AppDatePicker(std::move(dateOptions), nullptr, body);
    date_->setObjectName(QStringLiteral("dietRoomSearchDate"));
    column->addWidget(date_);

    column->addWidget(HIS_LOCAL::plainLabel(translate("Meal_type"), "dietRoomMealType", body));
    auto* snackRow = new QHBoxLayout;
    snackRow->setSpacing(t.space.sm);
    QPointer<DietInformationBox> self(this);
    // The reported value is written back to the checkbox by hand, and the tiles follow it. tiles_
    // is created further down, so this callback must not run before the constructor is done. The
    // starting value true agrees with the tiles being visible at first.
    snack_ = new AppCheckbox(true, [self](bool value) {
        if (!self) return;
        self->snack_->setValue(value);
        self->tiles_->setVisible(value);
    }, {}, body);
    snack_->setObjectName(QStringLiteral("dietRoomShowSnack"));
    snackRow->addWidget(snack_);
    snackRow->addWidget(HIS_LOCAL::plainLabel(translate("Show_snack"), "dietRoomShowSnackLabel", body), 1);
    column->addLayout(snackRow);

    // The room's order of the meals, each in its calendar colour.
    struct Meal {
        const char* key;
        std::size_t colour;
    };
    // The number is an index into the palette, not the place in the list: Dinner stands third but
    // takes colour 3, and Snacks/tea stands last with colour 2.
    const Meal meals[] = {{"Breakfast", 0}, {"Lunch", 1}, {"Dinner", 3}, {"Snacks/tea", 2}};
    const std::string day = diet_.selectedDate().toDateString();
    for (const Meal& meal : meals) {
        auto* card = new DietCard(translate(meal.key), theme::diet::mealCard[meal.colour], "", day, nullptr, body);
        card->setFixedHeight(HIS_LOCAL::kCardHeight);
        column->addWidget(card);
        // Kept so that render can give the same cards a new day instead of building them again.
        cards_.push_back(card);
    }

    tiles_ = new QWidget(body);
    tiles_->setObjectName(QStringLiteral("dietRoomSnackTiles"));
    auto* tileRow = new QHBoxLayout(tiles_);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(t.space.sm);
    // The tiles draw on the same palette as the meal cards: the first has Breakfast's colour 0,
    // the second Lunch's 1 and the third that of Snacks/tea, 2.
    const std::pair<const char*, std::size_t> snacks[] = {
        {"Morning\nSnack", 0}, {"Afernoon\nSnack", 1}, {"Evening\nSnack", 2}};
    for (const auto& [key, colour] : snacks)
        tileRow->addWidget(new HIS_LOCAL::SnackTile(translate(key), theme::diet::mealCard[colour], tiles_), 1);
    column->addWidget(tiles_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppCard(body, {}, nullptr, theme::cardPadding(), this));
    setFixedWidth(HIS_LOCAL::kInfoWidth);
}

// Renews only the day, in the picker and on the meal cards. The snack checkbox and the tiles keep
// the state the user left them in.
void DietInformationBox::render() {
    date_->setSelectedDate(diet_.selectedDate());
    const std::string day = diet_.selectedDate().toDateString();
    for (DietCard* card : cards_) card->model().setDate(day);
}

// ---- Count boxes

DietCountsBox::DietCountsBox(DietRoomCountsState::Kind kind, QWidget* parent) : QFrame(parent), state_(kind) {
    using T = DietMealsTableModel;
    // No page source is set for this table. Its rows come from state_ and are put in by render, so
    // search, pages and the toolbar are off.
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->hideToolbar = true;
    meta->itemCount = 10;
    // A missing count leaves the cell without a value, which is not the same as a count of zero: 0
    // becomes "0" and 12 becomes "12".
    const auto count = [](const T& r) { return r.count ? std::optional(std::to_string(*r.count)) : std::nullopt; };
    // The same kind was given to state_, so the columns and the records it loads have to be
    // changed together. Only the ward table has a ward column, and it shows the category under the
    // heading "Dietary_name".
    if (kind == DietRoomCountsState::Kind::category) {
        meta->tableKey = "diet_meals_box";
        meta->columns = {
            {1, recordColumn<T>("category", "Category", &T::category)},
            {2, recordColumn<T>("count", "Quantity", count)},
        };
    } else {
        meta->tableKey = "diet_wards_box";
        meta->columns = {
            {1, recordColumn<T>("ward", "Ward", &T::ward)},
            {2, recordColumn<T>("category", "Dietary_name", &T::category)},
            {3, recordColumn<T>("count", "Quantity", count)},
        };
    }
    table_ = new AppTable(std::move(meta), {}, nullptr);
    table_->setFixedHeight(HIS_LOCAL::kTableHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppCard(table_, {}, nullptr, theme::cardPadding(), this));
    // Nothing is loaded by the constructor. The table stays empty until getNutritionCategory is
    // called and the state signals its rows.
    connect(&state_, &DietRoomCountsState::changed, this, [this] { render(); });
}

void DietCountsBox::getNutritionCategory(const std::string& date) {
    // DietRoom::render calls this at every change of the provider, even when the day is the same.
    // Comparing with the day the state already holds drops those calls, which would otherwise ask
    // for the same counts again.
    if (date == state_.date()) return;
    (void)state_.getNutritionCategory(date);
}

void DietCountsBox::render() {
    // The whole set is replaced each time, so no row of an earlier day can remain; if the state
    // has no rows the table becomes empty.
    TableRows rows;
    for (const DietMealsTableModel& row : state_.rows()) rows.push_back(TableRow::of(row));
    table_->setRows(std::move(rows));
}

DietMealsBox::DietMealsBox(QWidget* parent) : DietCountsBox(DietRoomCountsState::Kind::category, parent) {
    setObjectName(QStringLiteral("dietMealsBox"));
    table()->setObjectName(QStringLiteral("dietMealsTable"));
}

DietWardsBox::DietWardsBox(QWidget* parent) : DietCountsBox(DietRoomCountsState::Kind::categoryAndWard, parent) {
    setObjectName(QStringLiteral("dietWardsBox"));
    table()->setObjectName(QStringLiteral("dietWardsTable"));
}

// ---- Energy calculator

EquationPopUp::EquationPopUp(QWidget* parent) : QWidget(parent) {
    // Data goes round in one direction: fields and dropdowns write into state_, the state signals,
    // and render shows its errors, results and explanation. The results are worked out by the
    // state, on a press of the button beside each result field.
    setObjectName(QStringLiteral("equationPopUp"));
    using M = EquationState::Measure;
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.lg);
    auto* controls = new QVBoxLayout;
    controls->setSpacing(t.space.sm);
    row->addLayout(controls);

    // The order has to match EquationState::Measure, because the loop turns the index into a
    // measure by a cast. Here and in render, index 0 stands for the weight, 1 for the height and 2
    // for the age; names, texts_ and errors_ follow the same order.
    const std::pair<const char*, const char*> measures[] = {{"Weight", "kg"}, {"Height", "cm"}, {"Age", "Years"}};
    const char* names[] = {"equationWeight", "equationHeight", "equationAge"};
    for (std::size_t i = 0; i < 3; ++i) {
        const M m = static_cast<M>(i);
        texts_[i] = new TextController({}, this);
        AppInputField::Options o;
        o.controller = texts_[i];
        // The caption is made of two separate translations, so untranslated keys would read
        // "Weight kg".
        o.label = translate(measures[i].first) + QLatin1Char(' ') + translate(measures[i].second);
        o.width = HIS_LOCAL::kFieldWidth;
        o.inputFormatters = {digitsOnlyFormatter()};
        o.maxLines = 1;
        fields_[i] = new AppInputField(std::move(o), nullptr, this);
        fields_[i]->setObjectName(QString::fromLatin1(names[i]));
        fields_[i]->setFixedWidth(HIS_LOCAL::kFieldWidth);
        // The measure is captured by value, since the loop's variables are gone when the user
        // types.
        connect(texts_[i], &TextController::changed, this, [this, m](const QString& text) { state_.setText(m, text); });
        controls->addWidget(fields_[i]);
        // All three labels carry the same object name, so a search by name cannot tell them apart;
        // render reaches them through errors_.
        errors_[i] = HIS_LOCAL::errorLabel("equationError", this);
        controls->addWidget(errors_[i]);
    }

    // Builds one dropdown whose choice goes straight to the state. The choice is an optional and
    // is passed on unchanged, even when it is empty.
    const auto dropdown = [this](const char* label, std::vector<DropdownItem> items, ChoiceChanged changed,
                                 const char* name) {
        AppDropdown::Options o;
        o.label = translate(label);
        o.width = HIS_LOCAL::kFieldWidth;
        auto* box = new AppDropdown(std::move(items), std::move(changed), std::move(o), nullptr, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setFixedWidth(HIS_LOCAL::kFieldWidth);
        return box;
    };
    controls->addWidget(dropdown("Gender", EquationState::genderOptions(),
                                 [this](const std::optional<QString>& v) { state_.setGender(v); }, "equationGender"));
    controls->addWidget(dropdown("Patient_status", EquationState::statusOptions(),
                                 [this](const std::optional<QString>& v) { state_.setStatus(v); }, "equationStatus"));
    auto* stressRow = new QHBoxLayout;
    stressRow->addWidget(dropdown("Stress_coefficent", EquationState::stressOptions(),
                                  [this](const std::optional<QString>& v) { state_.setStress(v); }, "equationStress"));
    // The button only flips a flag in the state. The explanation appears or disappears in render,
    // once the state signals the change.
    auto* info = new AppIconButton(Glyph::help, [this] { state_.toggleDetails(); }, this);
    info->setObjectName(QStringLiteral("equationDetails"));
    stressRow->addWidget(info, 0, Qt::AlignBottom);
    stressRow->addStretch(1);
    controls->addLayout(stressRow);

    // Builds a read-only result field with its calculate button. The text parameter is a reference
    // to the member pointer, so the call itself sets bmr_ or tee_; both calls must be made before
    // render first runs. The button does not write the field: run changes the state, and render
    // copies the result over.
    const auto result = [this, controls](const char* label, TextController*& text, std::function<void()> run,
                                         const char* name, const char* button) {
        text = new TextController({}, this);
        auto* line = new QHBoxLayout;
        AppInputField::Options o;
        o.controller = text;
        o.label = translate(label);
        o.width = HIS_LOCAL::kFieldWidth;
        o.readOnly = true;
        o.maxLines = 1;
        auto* field = new AppInputField(std::move(o), nullptr, this);
        field->setObjectName(QString::fromLatin1(name));
        field->setFixedWidth(HIS_LOCAL::kFieldWidth);
        line->addWidget(field);
        auto* go = new AppIconButton(Glyph::checkCircle, std::move(run), this);
        go->setObjectName(QString::fromLatin1(button));
        line->addWidget(go, 0, Qt::AlignBottom);
        line->addStretch(1);
        controls->addLayout(line);
    };
    result("Basal_metabolic_rate_(kcal)", bmr_, [this] { state_.calculateBMR(); }, "equationBmr", "equationBmrCalculate");
    // Added between the two result lines, because the layout shows its items in the order they are
    // added and this note belongs to the basal rate.
    note_ = HIS_LOCAL::errorLabel("equationBmrNote", this);
    controls->addWidget(note_);
    result("Total_energy_expenditure", tee_, [this] { state_.calculateTEE(); }, "equationTee", "equationTeeCalculate");
    controls->addStretch(1);

    details_ = HIS_LOCAL::plainLabel(QString(), "equationExplanation", this);
    details_->setWordWrap(true);
    details_->setFixedWidth(HIS_LOCAL::kDetailsWidth);
    details_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Its room is kept while hidden, so that showing it does not outgrow the pop-up.
    QSizePolicy keep = details_->sizePolicy();
    // The policy is a copy, so the change takes effect only when it is set on the label again.
    keep.setRetainSizeWhenHidden(true);
    details_->setSizePolicy(keep);
    details_->hide();
    row->addWidget(details_, 0, Qt::AlignTop);

    connect(&state_, &EquationState::changed, this, [this] { render(); });
    // Shows the state's starting values. It comes last because render uses the error labels, both
    // result texts, the note and the explanation, all of which must exist by then.
    render();
}

// Runs at every signal of the state and leaves the typed texts alone. Writing them back here would
// fire their changed signals, which lead into the state again. The two result texts have no such
// connection in this class.
void EquationPopUp::render() {
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<QString>& error = state_.error(static_cast<EquationState::Measure>(i));
        // A field without an error gets an empty text and is hidden, so an old message does not
        // stay behind once the input is accepted.
        errors_[i]->setText(error.value_or(QString()));
        errors_[i]->setVisible(error.has_value());
    }
    bmr_->setText(state_.bmrText());
    tee_->setText(state_.teeText());
    note_->setText(state_.bmrNote().value_or(QString()));
    note_->setVisible(state_.bmrNote().has_value());
    // Set even while the label is hidden, because the room kept for it depends on the text: at the
    // fixed width a longer explanation wraps onto more lines.
    details_->setText(translate(state_.explanationKey()));
    details_->setVisible(state_.showDetails());
}

// ---- Restriction period

RestrictionPopUp::RestrictionPopUp(QWidget* parent) : QWidget(parent) {
    // Each meal key gets one row of six columns: meal, start, tilde, end, checkbox and its
    // caption. The row number is also the index under which state_ keeps the meal's times and its
    // off flag, so the rows must follow the order of mealKeys().
    setObjectName(QStringLiteral("restrictionPopUp"));
    const auto& t = theme::current();
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(t.space.sm);
    grid->setVerticalSpacing(t.space.sm);
    const auto& keys = RestrictionState::mealKeys();
    // Builds one time field. Its caption stays empty because column 0 already names the meal. An
    // empty time is handed to the state like any other.
    const auto picker = [this](std::function<void(std::optional<DateTime>)> changed, const QString& name) {
        AppTimePicker::Options o;
        o.label = QString();
        o.onChange = std::move(changed);
        auto* field = new AppTimePicker(std::move(o), nullptr, this);
        field->setObjectName(name);
        return field;
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int r = static_cast<int>(i);
        grid->addWidget(HIS_LOCAL::plainLabel(translate(keys[i]), "restrictionMeal", this), r, 0);
        grid->addWidget(picker([this, i](std::optional<DateTime> time) { state_.setStart(i, std::move(time)); },
                               QStringLiteral("restrictionStart:%1").arg(r)),
                        r, 1);
        grid->addWidget(HIS_LOCAL::plainLabel(QStringLiteral(" ~ "), "restrictionTilde", this), r, 2);
        grid->addWidget(picker([this, i](std::optional<DateTime> time) { state_.setEnd(i, std::move(time)); },
                               QStringLiteral("restrictionEnd:%1").arg(r)),
                        r, 3);
        auto* off = new AppCheckbox(false, nullptr, {}, this);
        off->setObjectName(QStringLiteral("restrictionOff:%1").arg(r));
        QPointer<AppCheckbox> box(off);
        // The state is changed first, and the box then shows what the state holds, so the two stay
        // in step. If the flag of row 1 is false, a click calls setOff(1, true) and the box is
        // ticked from the value read back.
        connect(off, &QAbstractButton::clicked, this, [this, i, box] {
            if (!box) return;
            state_.setOff(i, !state_.off(i));
            box->setValue(state_.off(i));
        });
        grid->addWidget(off, r, 4);
        grid->addWidget(HIS_LOCAL::plainLabel(translate("Dietary_restriction_period_off"), "restrictionOffLabel", this),
                        r, 5);
    }
    // The first row after the meals: four keys would fill rows 0 to 3 and put this line in row 4.
    // It spans all six columns, so its long caption does not widen any single one.
    const int last = static_cast<int>(keys.size());
    auto* prohibit = new AppCheckbox(false, nullptr, {}, this);
    prohibit->setObjectName(QStringLiteral("restrictionProhibit"));
    QPointer<AppCheckbox> box(prohibit);
    connect(prohibit, &QAbstractButton::clicked, this, [this, box] {
        if (!box) return;
        // As in the meal rows, the box takes its value from the state after the change and not
        // from the click.
        state_.setProhibit(!state_.prohibit());
        box->setValue(state_.prohibit());
    });
    auto* lastRow = new QHBoxLayout;
    lastRow->setSpacing(t.space.sm);
    lastRow->addWidget(prohibit);
    lastRow->addWidget(
        HIS_LOCAL::plainLabel(translate("Prohibit_modification_of_past_dieta"), "restrictionProhibitLabel", this), 1);
    grid->addLayout(lastRow, last, 0, 1, 6);
}

// ---- Screen

DietRoom::DietRoom(DietProvider& diet, QWidget* parent) : QWidget(parent), diet_(diet) {
    // The page is built from the top down: the bar, then the information box and meal counts on
    // the left, with the ward counts beside them. The scroll area takes over the finished page, so
    // a small window scrolls it instead of squeezing it.
    setObjectName(QStringLiteral("dietRoom"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("dietRoomScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll_);

    auto* page = new QWidget(scroll_->viewport());
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.md);
    column->addWidget(renderSubHeader(page));
    auto* row = new QHBoxLayout;
    row->setSpacing(t.space.md);
    auto* left = new QVBoxLayout;
    left->setSpacing(t.space.md);
    info_ = new DietInformationBox(diet_, page);
    left->addWidget(info_);
    meals_ = new DietMealsBox(page);
    meals_->setFixedWidth(HIS_LOCAL::kInfoWidth);
    left->addWidget(meals_);
    left->addStretch(1);
    row->addLayout(left);
    wards_ = new DietWardsBox(page);
    wards_->setFixedWidth(HIS_LOCAL::kWardsWidth);
    row->addWidget(wards_, 0, Qt::AlignTop);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    scroll_->setWidget(page);

    connect(&diet_, &DietProvider::changed, this, [this] { render(); });
    // Has to stay last: render uses dateChange_, info_, meals_ and wards_ without a null test.
    // This first call also gives both count boxes their first day, and without it the tables would
    // wait for the next change of the provider.
    render();
}

// Besides building the bar it sets dateChange_, which render needs, so it must be called before
// the first render. The bar is made without a parent and handed to the card that is returned.
QWidget* DietRoom::renderSubHeader(QWidget* parent) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.md);
    dateChange_ = addDietDayStepper(row, bar, diet_, QStringLiteral("dietRoomToday"));
    // The click drops the task that onChange returns. The coroutine has already started by then
    // and goes on by itself until the pop-up is closed.
    auto* restriction = new AppOutlinedButton(translate("Dietary_restriction_period"), [this] { (void)onChange(); }, bar);
    restriction->setObjectName(QStringLiteral("dietRoomRestriction"));
    row->addWidget(restriction);
    auto* equation = new AppOutlinedButton(translate("Harris_benedict_equation"), [this] { (void)onEquation(); }, bar);
    equation->setObjectName(QStringLiteral("dietRoomEquation"));
    row->addWidget(equation);
    auto* card = new AppCard(bar, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("dietRoomSubHeader"));
    return card;
}

// Runs at every change of the provider, whatever it was. The stepper and the information box
// simply take the day again, while each count box decides by itself whether it has to ask for new
// counts.
void DietRoom::render() {
    dateChange_->setDate(diet_.selectedDate());
    info_->render();
    const std::string day = diet_.selectedDate().toDateString();
    meals_->getNutritionCategory(day);
    wards_->getNutritionCategory(day);
}

// Each opening makes a new EquationPopUp with a new state, so nothing typed earlier comes back. It
// is created without a parent, and showUnsavedPopUp finds it a place in the pop-up.
QCoro::Task<void> DietRoom::onEquation() {
    co_await diet_room_view_detail::showUnsavedPopUp(this, translate("Harris_benedict_equation"), new EquationPopUp,
                                         QStringLiteral("equationPopup"));
}

// Opens the restriction periods, despite its general name. Here too the content is new each time,
// so times and ticks are gone once the pop-up is closed.
QCoro::Task<void> DietRoom::onChange() {
    co_await diet_room_view_detail::showUnsavedPopUp(this, translate("Dietary_restriction_period"), new RestrictionPopUp,
                                         QStringLiteral("restrictionPopup"));
}

} // namespace his

#include "moc_diet_room.cpp"
