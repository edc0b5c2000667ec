/*
 * Paints the grid's cells, measures how wide their content is and builds the input widgets for
 * cells being edited. The painter, contentWidth and createEditor each switch on the column's type,
 * and the painter and createEditor both ask the model's showsEditor, so a cell gets either painted
 * content or an editor. The texts, tones and entry kinds come from the model's roles, while the
 * ticked state comes from the holder. Editors hold no state for the table: their callbacks send
 * each reported change to the model's applyChange as text. The measures in contentWidth repeat the
 * paddings and default sizes used for painting, so the two must be changed together.
 */
#include "ui/common/table/app_table_delegate.h"

#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextDocument>

#include "core/app/table/app_table_provider.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/text_controller.h"
#include "ui/common/table/table_barcode.h"
#include "ui/common/table/table_cells.h"
#include "ui/common/table/table_pictures.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Space in pixels kept free at the left and right of a cell's content; contentWidth adds it twice,
// once for each side.
constexpr int kPad = 10;

// A column's own size and weight replace those of the theme's style one by one, so a column that
// sets just the weight keeps the theme's size. A column's own colour is not part of the font; the
// painter reads it separately.
QFont styled(const theme::Tokens& t, theme::TextStyle style, const std::optional<TableTextStyle>& own) {
    if (own && own->size) style.size = *own->size;
    if (own && own->weight) style.weight = *own->weight;
    return theme::fontFor(t, style);
}

// Draws one line inside the padding and cuts a longer text with an ellipsis. The metrics must come
// from the same font the painter uses, or the cut would fall in the wrong place.
void paintText(QPainter& p, const QRect& r, const QString& text, const QColor& color, const QFont& font,
               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(font);
    p.setPen(color);
    const QRect inner = r.adjusted(kPad, 0, -kPad, 0);
    p.drawText(inner, int(align), QFontMetrics(font).elidedText(text, Qt::ElideRight, inner.width()));
}

// A missing value or one that is not a string, such as a number, gives no date instead of making
// the JSON getter throw.
std::optional<DateTime> startDate(const Json* value) {
    if (value && value->is_string()) return DateTime::parseIso(value->get<std::string>());
    return std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

// The picture store is a child of the delegate and is deleted with it. The model and the holder
// are plain pointers that must stay valid as long as the delegate is used.
AppTableDelegate::AppTableDelegate(AppTableModel* model, AppTableProvider* holder, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), holder_(holder), pictures_(new TablePictures(this)) {}

// Lays the actions side by side as one group centred in the cell, giving one rectangle per action
// in the same order, so an index into one list fits the other. Two icon actions without a width in
// a cell from x 0 to 199 total 64 px: the centre is 99, so they start at 67 and 99. Widths are not
// shrunk to the cell, but heights are capped at its height.
std::vector<QRect> AppTableDelegate::actionRects(const QRect& cell, const std::vector<AppTableCellActionMeta>& actions) {
    std::vector<QRect> rects;
    int total = 0;
    std::vector<QSize> sizes;
    for (const auto& action : actions) {
        // Without a width of its own a labelled action takes 80 px and an icon 32; contentWidth
        // counts with the same defaults.
        const int w = action.width > 0 ? int(action.width) : (action.label ? 80 : 32);
        const int h = action.height > 0 ? int(action.height) : 28;
        sizes.emplace_back(w, std::min(h, cell.height()));
        total += w;
    }
    int x = cell.center().x() - total / 2;
    for (const QSize& size : sizes) {
        rects.emplace_back(QPoint(x, cell.center().y() - size.height() / 2), size);
        x += size.width();
    }
    return rects;
}

// The chip is the text plus 8 px on each side, cut to the cell less its margins. A 60 px text with
// margin 16 in a 100 px cell wants 76 but gets 68. At least 8 px of the cell's height stay free,
// and a cell narrower than its margins gives width 0, not a negative one.
QRect AppTableDelegate::chipRect(const QRect& cell, const QString& text, const QFont& font, int maxHeight, int margin) {
    const int width = std::min(QFontMetrics(font).horizontalAdvance(text) + 16, cell.width() - 2 * margin);
    const int height = std::min(maxHeight, cell.height() - 8);
    return QRect(cell.left() + margin, cell.center().y() - height / 2 + 1, std::max(width, 0), height);
}

// Draws the background and the bottom line for all entries, then lets the entry kind and the
// column type decide the content. Pen, font, clip and translation set on the way are undone by
// restore, so every return after save needs its own restore.
void AppTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const theme::Tokens& t = theme::current();
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // The fill goes first; drawn later it would cover the line and the content.
    if (const QVariant fill = index.data(Qt::BackgroundRole); fill.isValid()) p.fillRect(r, fill.value<QColor>());
    p.setPen(t.border);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto entry = AppTableModel::EntryKind(index.data(AppTableModel::EntryRole).toInt());
    // A group entry shows its text from the first column alone, and without clipping, so a long
    // group title may run past that column's edge.
    if (entry == AppTableModel::EntryKind::group) {
        if (index.column() == 0) {
            p.setFont(theme::fontFor(t, {12, 700, 0}));
            p.setPen(t.onSurfaceText);
            p.drawText(r.adjusted(HIS_LOCAL::kPad, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
        }
        p.restore();
        return;
    }
    // An editor widget covers such a cell, and an expanded entry has no cell content of its own,
    // so painting stops after background and line. Text drawn here could show around the editor.
    if (entry == AppTableModel::EntryKind::expanded || model_->showsEditor(index.row(), index.column())) {
        p.restore();
        return;
    }
    const AppTableColumnMeta& column = model_->column(index.column());
    const QFont body = HIS_LOCAL::styled(t, t.bodySmall, column.style);
    const QColor textColor = column.style && column.style->color ? toColor(*column.style->color) : t.onSurfaceText;
    const QVariant tone = index.data(AppTableModel::ColorRole);
    const bool editing = model_->isEditing(index.row()) || entry == AppTableModel::EntryKind::create;
    switch (column.type) {
    case EnumTableColumnType::checkbox: {
        // A row being edited and the create row show no tick box.
        if (editing) break;
        const bool checked = holder_->isChecked(model_->rowAt(index.row()));
        const QRect box(r.left() + HIS_LOCAL::kPad, r.center().y() - 10, 20, 20);
        Glyph::paint(p, box, checked ? Glyph::checkBox : Glyph::checkBoxBlank, checked ? t.primary : t.mutedText);
        break;
    }
    case EnumTableColumnType::status: {
        const QColor color = tone.isValid() ? tone.value<QColor>() : t.onSurfaceText;
        const QRect chip = chipRect(r, text, body, 30, 16);
        // Alpha 26 of 255 is about a tenth, a light tint of the tone.
        const QColor tint = theme::withAlpha(color, 26);
        if (tone.isValid()) {
            QPainterPath path;
            path.addRoundedRect(chip, t.radius.sm, t.radius.sm);
            p.fillPath(path, tint);
        }
        p.setFont(body);
        // The ink is matched to the colour that is really seen behind the text, the translucent
        // tint laid over the surface, not to the tint by itself.
        p.setPen(theme::readableInk(t, color, theme::over(tint, t.surface)));
        p.drawText(chip, Qt::AlignCenter, text);
        break;
    }
    case EnumTableColumnType::statusText: {
        QFont bold = body;
        bold.setWeight(QFont::Bold);
        HIS_LOCAL::paintText(p, r, text, tone.isValid() ? theme::readableInk(t, tone.value<QColor>(), t.surface) : t.onSurfaceText,
                             bold);
        break;
    }
    case EnumTableColumnType::category: {
        const QRect chip = chipRect(r, text, body, 25, HIS_LOCAL::kPad);
        if (tone.isValid()) {
            QPainterPath path;
            path.addRoundedRect(chip, t.radius.sm, t.radius.sm);
            // The reverse of the status chip: here the text colour is fixed, so the fill is
            // adjusted until that text can be read on it.
            p.fillPath(path, theme::readableFill(t, theme::over(tone.value<QColor>(), t.surface), t.onPrimary));
        }
        p.setFont(body);
        p.setPen(t.onPrimary);
        p.drawText(chip, Qt::AlignCenter, text);
        break;
    }
    case EnumTableColumnType::barcode: {
        if (text.isEmpty()) break;
        // Bars and caption share this height. In a 40 px row it is 25, so a caption 12 px high
        // leaves 13 for the bars, and the bars never get less than 4.
        const int height = std::min(25, r.height() - 4);
        QFont label = theme::fontFor(t, t.labelSmall);
        label.setPointSizeF(8);
        const int textHeight = QFontMetrics(label).height();
        const QImage bars = code128Image(text, t.ink, t.paper, std::max(height - textHeight, 4));
        const QRect area(r.left() + HIS_LOCAL::kPad, r.center().y() - height / 2, std::min(bars.width(), r.width() - 2 * HIS_LOCAL::kPad), height);
        p.fillRect(area, t.paper);
        // The target takes the area's width, so an image wider than the cell is squeezed sideways
        // instead of cut off.
        p.drawImage(QRect(area.topLeft(), QSize(area.width(), bars.height())), bars);
        p.setFont(label);
        p.setPen(t.ink);
        p.drawText(QRect(area.left(), area.top() + bars.height(), area.width(), textHeight), Qt::AlignCenter, text);
        break;
    }
    case EnumTableColumnType::html: {
        QTextDocument document;
        document.setDefaultFont(body);
        document.setHtml(text);
        document.setTextWidth(r.width() - 2 * HIS_LOCAL::kPad);
        // The document draws from its own origin, so the painter is moved to the cell first; the
        // clip after it is therefore given from 0, 0. The text wraps at the padded width, and the
        // clip cuts lines that do not fit the row's height.
        p.translate(r.left() + HIS_LOCAL::kPad, r.top());
        p.setClipRect(QRect(0, 0, r.width() - 2 * HIS_LOCAL::kPad, r.height()));
        document.drawContents(&p);
        break;
    }
    case EnumTableColumnType::avatar: {
        AppCircleAvatar::Options ring;
        ring.borderColor = t.profileRing;
        ring.borderWidth = 2;
        // The store may have no picture to give for this text; the circle is then painted with an
        // empty pixmap and its ring.
        const QPixmap* picture = pictures_->picture(text);
        AppCircleAvatar::paintCircle(p, QRectF(r.left() + HIS_LOCAL::kPad, r.center().y() - 15, 30, 30),
                                     picture ? *picture : QPixmap(), ring);
        break;
    }
    case EnumTableColumnType::action: {
        if (!column.actions) break;
        const auto rects = actionRects(r, *column.actions);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const auto& action = (*column.actions)[i];
            const QColor color = action.color ? toColor(*action.color) : t.primaryTone;
            if (action.label) {
                // paintText takes the padding off both sides again, so widening the rectangle by
                // it first leaves the label the action's full width: 80 becomes 100 and then 80.
                HIS_LOCAL::paintText(p, rects[i].adjusted(-HIS_LOCAL::kPad, 0, HIS_LOCAL::kPad, 0), translate(*action.label), color, body,
                                     Qt::AlignCenter);
            } else {
                const int size = action.iconSize > 0 ? int(action.iconSize) : 18;
                const QRect icon(rects[i].center() - QPoint(size / 2, size / 2), QSize(size, size));
                Glyph::paint(p, icon, action.icon.value_or(Glyph::smoothLine), color);
            }
        }
        break;
    }
    case EnumTableColumnType::countDown:
        HIS_LOCAL::paintText(p, r, text, tone.isValid() ? theme::readableInk(t, tone.value<QColor>(), t.surface) : textColor, body);
        break;
    default: HIS_LOCAL::paintText(p, r, text, textColor, body); break;
    }
    p.restore();
}

// Gives the width at which the painter shows the text uncut. For a status text 50 px wide it is 51
// + 16 + 32 = 99; chipRect then has 67 px to offer and needs 66.
int AppTableDelegate::contentWidth(const AppTableColumnMeta& column, const QString& text) {
    const theme::Tokens& t = theme::current();
    const QFont body = HIS_LOCAL::styled(t, t.bodySmall, column.style);
    const int pad = 2 * HIS_LOCAL::kPad;
    // One pixel of slack: the painter's text rectangle rounds.
    const auto textWidth = [&text](const QFont& font) { return QFontMetrics(font).horizontalAdvance(text) + 1; };
    switch (column.type) {
    case EnumTableColumnType::checkbox: return 20 + pad;
    case EnumTableColumnType::avatar: return 30 + pad;
    // Zero stands for no width measured from the text; sizeHint leaves barcode columns at the
    // default hint for this reason.
    case EnumTableColumnType::barcode: return 0;
    case EnumTableColumnType::status: return textWidth(body) + 16 + 2 * 16;
    case EnumTableColumnType::category: return textWidth(body) + 16 + pad;
    case EnumTableColumnType::statusText: {
        QFont bold = body;
        bold.setWeight(QFont::Bold);
        return textWidth(bold) + pad;
    }
    case EnumTableColumnType::html: {
        QTextDocument document;
        document.setDefaultFont(body);
        document.setHtml(text);
        // The ideal width is a fraction, and rounding it down could make the last word wrap.
        return int(std::ceil(document.idealWidth())) + pad;
    }
    case EnumTableColumnType::action: {
        int width = 0;
        if (column.actions)
            for (const auto& action : *column.actions) width += action.width > 0 ? int(action.width) : (action.label ? 80 : 32);
        return width + pad;
    }
    default: return textWidth(body) + pad;
    }
}

// A row's cell is as wide as its content painted whole, as the column widths count it.
QSize AppTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The height stays as the base class gives it; just the width is replaced. Group, expanded and
    // create entries and columns past the model's own keep the base hint, and the column check
    // must come before the column is looked up.
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    if (AppTableModel::EntryKind(index.data(AppTableModel::EntryRole).toInt()) != AppTableModel::EntryKind::row ||
        index.column() >= model_->columnCount())
        return hint;
    const AppTableColumnMeta& column = model_->column(index.column());
    if (column.type != EnumTableColumnType::barcode)
        hint.setWidth(contentWidth(column, index.data(Qt::DisplayRole).toString()));
    return hint;
}

// Builds the input widget that fits the column's type, filled with the cell's value. Null means no
// editor, both for cells the model does not open and for types without an input.
QWidget* AppTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    if (!model_->showsEditor(index.row(), index.column())) return nullptr;
    const AppTableColumnMeta& column = model_->column(index.column());
    const Json held = model_->valueAt(index.row(), index.column());
    // Points into the local copy above, so it is good during this call alone; callbacks must not
    // capture it.
    const Json* value = held.is_null() ? nullptr : &held;
    const int row = index.row();
    const std::string key = column.key;
    AppTableModel* model = model_;
    // Captures the row number and a copy of the key, since the index is not meant to be kept. The
    // row is fixed when the editor is made, so changes go to that row number even if the rows move
    // later.
    auto report = [model, row, key](const std::string& text, bool isReference) {
        model->applyChange(row, key, text, isReference);
    };
    // A cleared date is reported as an empty text.
    auto reportDate = [report](std::optional<DateTime> date) { report(date ? date->toIsoString() : std::string(), false); };
    QWidget* editor = nullptr;
    switch (column.type) {
    case EnumTableColumnType::string: {
        AppFormField::Options options;
        options.initialValue = QString::fromStdString(value ? cellText(*value) : std::string());
        options.onChanged = [report](const QString& text) { report(text.toStdString(), false); };
        editor = new AppFormField(std::move(options), nullptr, parent);
        break;
    }
    case EnumTableColumnType::date: {
        AppDatePicker::Options options;
        // A cell without a text value starts at the current time; that start is not written to the
        // model here.
        options.selectedDate = value && value->is_string() ? HIS_LOCAL::startDate(value) : Clock::now();
        options.onChange = [report](std::optional<DateTime> date) {
            // Unlike the date-time and time editors, this one passes on no change when the date is
            // cleared, so the model keeps its value.
            if (date) report(date->toIsoString(), false);
        };
        editor = new AppDatePicker(std::move(options), nullptr, parent);
        break;
    }
    case EnumTableColumnType::datetime: {
        AppDateTimePicker::Options options;
        options.selectedDate = value && value->is_string() ? HIS_LOCAL::startDate(value) : Clock::now();
        options.onChange = reportDate;
        editor = new AppDateTimePicker(std::move(options), nullptr, parent);
        break;
    }
    case EnumTableColumnType::time: {
        AppTimePicker::Options options;
        options.selectedTime = value && value->is_string() ? HIS_LOCAL::startDate(value) : Clock::now();
        options.onChange = reportDate;
        editor = new AppTimePicker(std::move(options), nullptr, parent);
        break;
    }
    case EnumTableColumnType::dropdown: {
        AppDropdown::Options options;
        options.hideLabel = true;
        // With no value the selection stays unset, which is different from selecting an empty
        // text.
        if (value && !value->is_null()) options.selectedValue = QString::fromStdString(cellText(*value));
        auto onChanged = [report](const std::optional<QString>& chosen) {
            report(chosen ? chosen->toStdString() : std::string(), false);
        };
        editor = new AppDropdown(column.options.value_or(std::vector<DropdownItem>{}), std::move(onChanged),
                                 std::move(options), nullptr, parent);
        break;
    }
    case EnumTableColumnType::autoComplete: {
        // The field starts with the value's text without searching for it.
        auto* start = new TextController(QString::fromStdString(value ? cellText(*value) : std::string()));
        AppAutoCompleteAsync::Options options;
        options.controller = start;
        options.search = column.search;
        // Reports the chosen item's value and marks it as a reference, the one editor here that
        // does so.
        options.onSelected = [report](const AutocompleteItem& item) { report(item.value.toStdString(), true); };
        editor = new AppAutoCompleteAsync(std::move(options), nullptr, parent);
        // The controller has to exist before the editor, so it is made without a parent and handed
        // over here; from then on it is deleted together with the editor.
        start->setParent(editor);
        break;
    }
    default: return nullptr;
    }
    // The name carries the column's key but not the row, so editors of the same column in
    // different rows share it.
    editor->setObjectName(QStringLiteral("appTableEditor:") + QString::fromStdString(key));
    return editor;
}

} // namespace his

#include "moc_app_table_delegate.cpp"
