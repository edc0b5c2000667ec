/*
 * Lets the user pick one option from a list, through two controls and a helper that fills a given
 * QMenu. AppDropdown has its own box: an event filter on box_ turns clicks and keys into
 * openMenu(), picks and the clear icon go through choose(), and render() sets the text and icons
 * from the current state. AppFormDropdown wraps a QComboBox and reports picks straight to
 * onChanged. The helper and the combo box carry a missing value as an invalid QVariant, which
 * keeps it apart from an empty text.
 */
#include "ui/common/app_dropdowns.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <optional>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/language_follow.h"
#include "ui/common/field_label.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The font of an option menu; its rows, rules and colours are the stylesheet's.
void styleMenu(QMenu* menu, const theme::TextStyle& style) { menu->setFont(theme::fontFor(theme::current(), style)); }

} // namespace HIS_LOCAL
} // namespace

// Appends to whatever the menu already holds and returns just the new actions, in item order; the
// menu owns them. No pick is connected here, so the caller reads the value from the action's
// data().
QList<QAction*> convertToPopupMenuItem(const std::vector<DropdownItem>& items, QMenu* menu) {
    menu->setProperty("optionMenu", QStringLiteral("popup"));
    HIS_LOCAL::styleMenu(menu, theme::TextStyle{14, 500, 0});
    const QColor color = theme::current().text;
    QList<QAction*> actions;
    for (const DropdownItem& item : items) {
        auto* action = menu->addAction(item.label);
        if (item.icon) action->setIcon(Glyph::icon(*item.icon, 16, color));
        action->setData(item.value ? QVariant(*item.value) : QVariant());
        actions << action;
    }
    return actions;
}

// ---- AppDropdown

AppDropdown::AppDropdown(std::vector<DropdownItem> items, ChoiceChanged onChanged, Options o, FormScope* form,
                         QWidget* parent)
    : ChoiceField(std::move(items), std::move(onChanged), o.selectedValue,
                  Labeling{o.label, o.required, o.hideLabel, o.labelHint, o.labelTextStyle, o.labelGap}, parent),
      options_(std::move(o)) {
    // The base class is initialised before options_, so it can still copy the selected value and
    // label settings out of o before the move empties it.
    setObjectName(QStringLiteral("appDropdown"));
    buildFrame(form);
    box_->setFixedWidth(options_.width);
    box_->setCursor(Qt::PointingHandCursor);
    box_->setFocusPolicy(options_.enabled ? Qt::StrongFocus : Qt::NoFocus);
    setFocusProxy(box_);
    box_->installEventFilter(this);
    auto* row = new QHBoxLayout(box_);
    const QMargins& pad = options_.padding;
    row->setContentsMargins(pad.left() + 2, pad.top() + 2, pad.right() + 2, pad.bottom() + 2);
    row->setSpacing(4);
    text_ = new QLabel(box_);
    text_->setObjectName(QStringLiteral("dropdownText"));
    QFont f = theme::fontFor(theme::current(), theme::current().bodySmall);
    f.setPointSizeF(options_.fontSize);
    text_->setFont(f);
    text_->setMinimumWidth(0);
    // Ignored makes the layout disregard the text's own width, so a long option cannot push the
    // icons out of the fixed-width box. render() shortens the text to fit.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text_, 1);
    arrow_ = new AppGlyph(Glyph::arrowDown, 12, theme::current().primaryTone, box_);
    arrow_->setObjectName(QStringLiteral("dropdownArrow"));
    row->addWidget(arrow_);
    clear_ = new AppIconButton(Glyph::clear, [this] { choose(std::nullopt); },
                               AppIconButton::Options{theme::current().primaryTone, 16, 16, 16, {}}, box_);
    clear_->setObjectName(QStringLiteral("dropdownClear"));
    clear_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(clear_);
    // A hint that is the translator's text follows a language switch, as the options do.
    followLanguage(this, [this](const QString& from, const QString& to) {
        if (const std::optional<QString> text = switchedText(options_.hintText, from, to)) {
            options_.hintText = *text;
            refresh();
        }
    });
    refresh();
}

QString AppDropdown::shownText() const {
    if (const DropdownItem* shown = shownOption()) return shown->label;
    return options_.hintText.isEmpty() ? translate("Select_option") : options_.hintText;
}

QColor AppDropdown::idleBorder() const { return options_.borderColor.value_or(theme::current().inputOutline); }

void AppDropdown::render() {
    const bool hint = showsHint();
    const QString shown = shownText();
    // Takes off the padding, the 2 extra pixels per side from the constructor, and 20 for the
    // 4-pixel spacing and a 16-pixel icon. Width 200 with padding 8 on both sides leaves 200 - 8 -
    // 8 - 4 - 20 = 160. qMax stops a narrow box from giving a negative width.
    const int room = qMax(0, options_.width - options_.padding.left() - options_.padding.right() - 4 - 20);
    text_->setText(text_->fontMetrics().elidedText(shown, Qt::ElideRight, room));
    // The hint's and the brand tone's colours are the stylesheet's; a colour of the caller's is the text's own.
    text_->setProperty("hint", hint);
    theme::setDataInk(text_, hint ? std::nullopt : options_.txtColor);
    box_->setToolTip(shown);
    // The arrow goes with the hint and the clear icon with a value, so at most one is visible. A
    // value with canClear off shows neither.
    arrow_->setVisible(hint);
    clear_->setVisible(!hint && options_.canClear);
}

void AppDropdown::setBoxWidth(int width) {
    if (width == options_.width) return;
    options_.width = width;
    box_->setFixedWidth(width);
    render();
}

void AppDropdown::setDropdownEnabled(bool enabled) {
    if (enabled == options_.enabled) return;
    options_.enabled = enabled;
    box_->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    refresh();
}

QMenu* AppDropdown::menu() const { return menu_ && menu_->isVisible() ? menu_ : nullptr; }

void AppDropdown::openMenu() {
    if (!options_.enabled || menu()) return;
    // A closed menu stays allocated until the next opening, which is why menu() also tests
    // visibility. Rebuilding here picks up the current items_.
    delete menu_;
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("dropdownMenu"));
    HIS_LOCAL::styleMenu(menu_, theme::current().bodySmall);
    menu_->setMinimumWidth(box_->width());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        QAction* action = menu_->addAction(items_[i].label);
        // The action keeps its own copy of the option, so a pick stays valid if items_ changes
        // while the menu is open.
        connect(action, &QAction::triggered, this, [this, option = items_[i]] { choose(option); });
    }
    menu_->popup(box_->mapToGlobal(QPoint(0, 35)));
}

bool AppDropdown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openMenu();
        return true;
    }
    if (watched == box_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            openMenu();
            // Ending the event here keeps Enter from also pressing a dialog's default button. A
            // disabled dropdown swallows these keys too, because the enabled test sits in
            // openMenu().
            return true;
        }
    }
    return ChoiceField::eventFilter(watched, event);
}

// ---- AppFormDropdown

AppFormDropdown::AppFormDropdown(Options o, FormScope* form, QWidget* parent) : QWidget(parent), options_(std::move(o)) {
    setObjectName(QStringLiteral("appFormDropdown"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new FieldLabel(options_.label, false, {}, {}, this));
    column->addSpacing(8);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("formDropdownCombo"));
    combo_->setPlaceholderText(options_.hintText);
    const auto& t = theme::current();
    combo_->setFont(theme::fontFor(t, t.bodySmall));
    if (!options_.items.empty()) {
        // This row carries no data, so picking it reports no value. Without items it is left out,
        // and the empty combo box has just its placeholder text.
        combo_->addItem(translate("Select_option"));
        combo_->setItemData(0, t.inputHint, Qt::ForegroundRole);
        for (const DropdownItem& item : options_.items)
            combo_->addItem(item.label, item.value ? QVariant(*item.value) : QVariant());
    }
    column->addWidget(combo_);
    setValue(options_.value);
    // activated fires for the user's picks, even of the row already shown, but not for
    // setCurrentIndex(). options_.value is not updated here and keeps what setValue() last
    // received.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (syncing_ || !options_.onChanged) return;
        const QVariant data = combo_->itemData(index);
        options_.onChanged(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt);
    });
    if (form) form->add(this);
}

void AppFormDropdown::setValue(const std::optional<QString>& value) {
    options_.value = value;
    syncing_ = true;
    // Stays -1, which shows the placeholder, for no value or one not in the list. The loop does
    // not stop at a match, so of two rows with the same value the later wins. The isValid() test
    // skips rows without data, which would otherwise match an empty text.
    int index = -1;
    if (value)
        for (int i = 0; i < combo_->count(); ++i)
            if (combo_->itemData(i).isValid() && combo_->itemData(i).toString() == *value) index = i;
    combo_->setCurrentIndex(index);
    syncing_ = false;
}

void AppFormDropdown::focusInput() { combo_->setFocus(Qt::OtherFocusReason); }

} // namespace his

#include "moc_app_dropdowns.cpp"
