/*
 * Builds the widgets of a choice dialog and keeps no state of its own. The pane function hands out
 * the column that lines go into and that clear empties again, while choiceLine and checkAllHeading
 * pass the user's presses to the caller's callbacks. The callbacks may rebuild the very widgets
 * that called them, which is why deletion and the line's callback are deferred.
 */
#include "ui/common/report_choice_panes.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his::report_panes {

namespace {
namespace HIS_LOCAL {
constexpr int kPanePadding = 12;
} // namespace HIS_LOCAL
} // namespace

QLabel* caption(const QString& text, QWidget* parent, bool strong) {
    auto* label = new QLabel(text, parent);
    const theme::Tokens& t = theme::current();
    label->setFont(theme::fontFor(t, strong ? t.titleSmall : t.bodySmall));
    return label;
}

// Both out-pointers are written unconditionally, so neither may be null. The widgets they receive
// live inside the returned holder and go with it.
QWidget* pane(const QString& title, const char* name, QVBoxLayout** column, QWidget** content, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.sm);
    layout->addWidget(caption(title, holder, true));
    auto* scroll = new QScrollArea(holder);
    scroll->setObjectName(QLatin1String(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::Box);
    *content = new QWidget(scroll->viewport());
    *column = new QVBoxLayout(*content);
    (*column)->setContentsMargins(HIS_LOCAL::kPanePadding, HIS_LOCAL::kPanePadding, HIS_LOCAL::kPanePadding, HIS_LOCAL::kPanePadding);
    (*column)->setSpacing(theme::current().space.xs);
    // The content already has its layout here, as QScrollArea needs before it is given a widget;
    // the scroll area then owns it.
    scroll->setWidget(*content);
    layout->addWidget(scroll, 1);
    return holder;
}

// takeAt hands over the layout item, which is deleted here, but the widget is only scheduled for
// deletion, so a line still delivering its click survives until control is back in the event loop.
void clear(QVBoxLayout* column) {
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

QWidget* choiceLine(const DropdownItem& item, bool chosen, const QString& namePrefix, const QString& toggleName,
                    std::function<void()> onToggle, QWidget* parent) {
    auto* line = new QWidget(parent);
    // Prefix "row_" and value "7" give "row_7"; an item without a value gets the bare prefix.
    line->setObjectName(namePrefix + item.value.value_or(QString()));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(item.label, line);
    const theme::Tokens& t = theme::current();
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    QPalette dimmed = label->palette();
    dimmed.setColor(QPalette::WindowText, t.mutedText);
    label->setPalette(dimmed);
    layout->addWidget(label, 1);
    AppIconButton::Options options;
    options.iconSize = 16;
    options.width = 24;
    options.height = 24;
    options.colorRole = &theme::Tokens::primaryTone;
    // Queued: the press may rebuild the lines, this button among them.
    auto* toggle = new AppIconButton(chosen ? Glyph::minus : Glyph::plus, [line, onToggle = std::move(onToggle)] {
        // The call is tied to the line's parent rather than the line, so it still runs if the line
        // is deleted first and is dropped if the parent goes. The parent is looked up at the
        // press, because adding the line to a layout can change it; it must exist by then.
        QMetaObject::invokeMethod(line->parentWidget(), onToggle, Qt::QueuedConnection);
    }, options, line);
    toggle->setObjectName(toggleName);
    layout->addWidget(toggle);
    return line;
}

// The box is written unconditionally, so it may not be null; the pointer it receives belongs to
// the row and is good only as long as the row lives.
QWidget* checkAllHeading(const QString& title, bool all, std::function<void(bool)> onToggle, AppCheckbox** box,
                         QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption(title, row, true), 1);
    layout->addWidget(caption(translate("Check_all"), row, false));
    // The rebuild a toggle causes deletes this box later, after the click.
    *box = new AppCheckbox(all, std::move(onToggle), {}, row);
    layout->addWidget(*box);
    return row;
}

} // namespace his::report_panes
