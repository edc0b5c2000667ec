/*
 * Lets the user pick a colour from small round swatches, either in a short palette or in a larger
 * dialog that pairs a swatch grid with a full picker. Each swatch runs its own tap callback, and
 * the dialog around it turns that tap into an answer through leave(), which ends the awaited
 * showModal(). The palette field reads that answer, stores it and reports it; the larger dialog
 * reports through its callback while it is open, and its answer is dropped. A callback may destroy
 * the widget that runs it, so a QPointer is tested before the widget is used again.
 */
#include "ui/common/app_color_picker.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>

#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/flow_layout.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kSwatch = 24;

// fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb would drop, leaving
// the colour opaque.
QColor fromArgb(Argb argb) { return QColor::fromRgba(argb); }

void paintSwatch(QPainter& p, const QRect& rect, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The inset of half a pixel turns a 24 wide rectangle into a circle 23 across, from 0.5 to
    // 23.5, so its smoothed edge is not cut off by the widget's border.
    p.drawEllipse(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
}

// Qt sends the release to the widget that was pressed, even when the pointer has left it, so the
// position test lets the user cancel a tap by dragging away.
bool released(QWidget* w, QMouseEvent* event) {
    return event->button() == Qt::LeftButton && w->rect().contains(event->position().toPoint());
}

} // namespace HIS_LOCAL
} // namespace

bool sameColor(const std::optional<QColor>& a, const std::optional<QColor>& b) {
    // With either side empty the two match only if both are; past this line both can be
    // dereferenced.
    if (!a || !b) return !a && !b;
    // Comparing the packed 8-bit values makes an HSV colour from the picker equal to the same
    // colour held as RGB, which QColor's own operator== would call different.
    return a->rgba() == b->rgba();
}

ColorBox::ColorBox(QColor value, std::optional<QColor> selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), value_(value), selected_(selected), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("colorBox"));
    setFixedSize(HIS_LOCAL::kSwatch, HIS_LOCAL::kSwatch);
    if (onTap_) setCursor(Qt::PointingHandCursor);
}

bool ColorBox::isMarked() const { return selected_ && sameColor(selected_, value_); }

void ColorBox::setSelected(std::optional<QColor> selected) {
    selected_ = selected;
    update();
}

void ColorBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    HIS_LOCAL::paintSwatch(p, rect(), value_);
    // The check mark of 16, 4 from the top and the right edge.
    if (isMarked()) Glyph::paint(p, QRectF(width() - 4 - 16, 4, 16, 16), Glyph::badge, theme::current().swatchMark);
}

void ColorBox::mouseReleaseEvent(QMouseEvent* event) {
    // The callback comes last because it may close the dialog that owns this box; no member is
    // read after it.
    if (onTap_ && HIS_LOCAL::released(this, event)) onTap_();
}

ColorPaletteDialog::ColorPaletteDialog(QWidget* parent, std::optional<QColor> value) : ModalSurface(parent) {
    setObjectName(QStringLiteral("colorPaletteDialog"));
    const auto& t = theme::current();
    panel()->setProperty("kind", QStringLiteral("dialog"));
    auto* box = new QVBoxLayout;
    box->setContentsMargins(theme::margins(t.space.xl));
    box->setSpacing(t.space.lg);
    auto* title = new QLabel(translate("Select_color"), panel());
    title->setObjectName(QStringLiteral("colorPaletteTitle"));
    title->setFont(theme::fontFor(t, t.titleSmall));
    box->addWidget(title);
    auto* scroll = new QScrollArea(panel());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, since setWidget() below hands it to the scroll area, which then owns
    // it.
    auto* swatches = new QWidget;
    swatches->setObjectName(QStringLiteral("colorPaletteSwatches"));
    auto* flow = new FlowLayout(swatches, t.space.lg, t.space.lg);
    for (Argb argb : colorPickerAvailable()) {
        const QColor color = HIS_LOCAL::fromArgb(argb);
        // Each tap handler holds its own copy of the colour and sends it as a QVariant, the form
        // AppColorPicker::open() reads back.
        flow->addWidget(new ColorBox(color, value, [this, color] { leave(QVariant(color)); }, swatches));
    }
    scroll->setWidget(swatches);
    // Five swatches a row.
    scroll->setMinimumWidth(5 * HIS_LOCAL::kSwatch + 4 * t.space.lg + t.space.xs);
    // Room for three rows: 3 × 24 is 72, plus the two gaps between them and a little spare.
    // Further rows are reached by scrolling.
    scroll->setMinimumHeight(3 * HIS_LOCAL::kSwatch + 2 * t.space.lg + t.space.xs);
    box->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    // The label is not translated.
    auto* close = new AppTextButton(QStringLiteral("Close"), [this] { leave(); }, panel());
    close->setObjectName(QStringLiteral("colorPaletteClose"));
    actions->addWidget(close);
    box->addLayout(actions);
    panelLayout()->addLayout(box);
}

AppColorPicker::AppColorPicker(std::optional<QColor> value, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("appColorPicker"));
    setFixedSize(HIS_LOCAL::kSwatch, HIS_LOCAL::kSwatch);
    setCursor(Qt::PointingHandCursor);
}

void AppColorPicker::setValue(std::optional<QColor> value) {
    value_ = value;
    update();
}

QColor AppColorPicker::shownColor() const {
    if (value_) return *value_;
    const auto& palette = colorPickerAvailable();
    return palette.empty() ? QColor() : HIS_LOCAL::fromArgb(palette.front());
}

QCoro::Task<void> AppColorPicker::open() {
    QPointer<AppColorPicker> self(this);
    // The palette gets value_ and not shownColor(), so a field without a value shows the first
    // tint but has no swatch marked for it.
    const auto answer = co_await showModal(new ColorPaletteDialog(this, value_));
    if (!self || !answer) co_return;
    const QColor chosen = answer->value<QColor>();
    // The value is stored before the report, so a callback that asks value() gets the new colour;
    // the report comes last as it may delete the field.
    setValue(chosen);
    if (onChanged_) onChanged_(chosen);
}

void AppColorPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    HIS_LOCAL::paintSwatch(p, rect(), shownColor());
}

void AppColorPicker::mouseReleaseEvent(QMouseEvent* event) {
    // The task is not awaited: a QCoro task starts at once and runs on by itself after its handle
    // is dropped.
    if (HIS_LOCAL::released(this, event)) open();
}

MaterialSwatchGrid::MaterialSwatchGrid(QColor selected, std::function<void(QColor)> onChosen, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("materialSwatches"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(theme::current().space.xs);
    const auto& families = materialSwatches();
    for (int row = 0; row < int(families.size()); ++row)
        for (int column = 0; column < int(families[row].size()); ++column) {
            const QColor color = HIS_LOCAL::fromArgb(families[row][column]);
            // Row is the family and column the place within it. onChosen must hold a function, as
            // it is called without a test.
            grid->addWidget(new ColorBox(color, selected, [onChosen, color] { onChosen(color); }, this), row, column);
        }
    grid->setRowStretch(int(families.size()), 1);
    // Spare width goes to column 10, so a family of up to ten swatches, in columns 0 to 9, stays
    // packed at the left; the extra row above does the same for the height.
    grid->setColumnStretch(10, 1);
}

void MaterialSwatchGrid::setSelected(QColor selected) {
    // The boxes are found by type, so no list of them is kept. Each decides for itself whether it
    // matches, and a colour that occurs twice in the grid is marked twice.
    for (ColorBox* box : findChildren<ColorBox*>()) box->setSelected(selected);
}

// Without a value the choice starts at the theme's ink, so the picker and OK have a colour to work
// with; pressing OK at once reports that ink.
ColorPickerDialog::ColorPickerDialog(QWidget* parent, std::optional<QColor> value, OnChanged onChanged)
    : DivavEduvAlertDialog(parent, translate("Select_color")),
      selected_(value.value_or(theme::current().ink)),
      onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("colorPickerDialog"));
    setBodyWidth(640);
    const auto& t = theme::current();
    auto* modes = new QWidget(body());
    auto* row = new QHBoxLayout(modes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    // This helper captures locals by reference and so may only be called while the constructor
    // runs; the actions it passes on hold `this` by value.
    const auto modeButton = [&](const char* key, const char* name, std::function<void()> action) {
        auto* b = new AppTextButton(translate(key), std::move(action), modes);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
    };
    modeButton("Material", "colorPickerMaterial", [this] { setPickerType(PickerType::material); });
    modeButton("Color", "colorPickerColor", [this] { setPickerType(PickerType::color); });
    modeButton("Clear", "colorPickerClear", [this] {
        QPointer<ColorPickerDialog> self(this);
        tell(std::nullopt);
        if (self) leave();
    });
    row->addStretch(1);
    addChild(modes);
    bodyLayout()->addSpacing(t.space.s);

    stack_ = new QStackedWidget(body());
    swatches_ = new MaterialSwatchGrid(selected_, [this](QColor color) {
        QPointer<ColorPickerDialog> self(this);
        selected_ = color;
        tell(color);
        if (self) leave();
    }, stack_);
    stack_->addWidget(swatches_);
    colorPicker_ = new QColorDialog(selected_, stack_);
    colorPicker_->setObjectName(QStringLiteral("colorPickerHsv"));
    // A QColorDialog is a window of its own by default; the plain widget flag lets it sit inside
    // the stack as a page.
    colorPicker_->setWindowFlags(Qt::Widget);
    colorPicker_->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel |
                             QColorDialog::DontUseNativeDialog);
    colorPicker_->setMinimumWidth(300);
    connect(colorPicker_, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
        // Drops changes made while the swatch page is active, and the echo from setPickerType():
        // that call loads selected_ into the picker, whose signal then brings back an equal colour
        // that nobody chose.
        if (pickerType_ != PickerType::color || sameColor(color, selected_)) return;
        selected_ = color;
        tell(color);
    });
    stack_->addWidget(colorPicker_);
    addChild(stack_);

    auto* ok = new AppTextButton(translate("OK"), [this] {
        QPointer<ColorPickerDialog> self(this);
        // OK reports the current colour even if the picker has already done so, so the callback
        // can hear the same colour twice.
        tell(selected_);
        if (self) leave(QVariant(selected_));
    });
    ok->setObjectName(QStringLiteral("colorPickerOk"));
    setActions({ok});
}

void ColorPickerDialog::setPickerType(PickerType type) {
    // The type is set before the picker is loaded, so the signal handler already judges by the new
    // page. Either page takes over selected_ before it is shown, which carries a choice from one
    // to the other.
    pickerType_ = type;
    if (type == PickerType::material) {
        swatches_->setSelected(selected_);
        stack_->setCurrentWidget(swatches_);
    } else {
        colorPicker_->setCurrentColor(selected_);
        stack_->setCurrentWidget(colorPicker_);
    }
}

void ColorPickerDialog::tell(std::optional<QColor> color) {
    if (onChanged_) onChanged_(color);
}

QCoro::Task<void> showColorPicker(QWidget* parent, std::optional<QColor> value, ColorPickerDialog::OnChanged onChanged) {
    // The answer is ignored because the choice has already gone out through onChanged.
    co_await showModal(new ColorPickerDialog(parent, value, std::move(onChanged)));
}

} // namespace his

#include "moc_app_color_picker.cpp"
