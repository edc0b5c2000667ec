/*
 * Builds widgets from record groups and single JSON records that are already in memory. The work
 * happens in the constructors and nothing re-renders later, so a changed expansion or selection
 * shows only in a newly built widget. Clicks on the list tile leave through the two callbacks
 * handed to it, while a badge opens its own link. The lines of a card come from fhirCardLines and
 * the table's meta from fhirGroupTableMeta; the code here maps them to rows, fields and badges.
 */
#include "ui/fhir/fhir_group_views.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/app/brand_colors.h"
#include "core/fhir/fhir_group_table.h"
#include "core/fhir/fhir_links.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/emr/episode_dialogs.h"
#include "ui/fhir/fhir_value_widgets.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr double kTitleSize = 12;
constexpr double kItemSize = 10;

// Its own style sheet, so the application's style for labels does not override it.
void colorText(QLabel* label, const QColor& color) {
    theme::setDataInk(label, color);
}

QString labelOf(const FhirCardCell& cell) {
    // An empty label never reaches the translator; otherwise the cell itself says whether its
    // label is a key to translate or text to show as it stands.
    if (cell.label.empty()) return {};
    return cell.translated ? translate(QString::fromStdString(cell.label)) : QString::fromStdString(cell.label);
}

QWidget* fieldOf(const FhirCardCell& cell, QWidget* parent) {
    const auto& t = theme::current();
    AppFormField::Options options;
    options.label = labelOf(cell);
    options.initialValue = QString::fromStdString(cell.text);
    // The field serves only to show the value, so it is disabled and has no parent form logic
    // behind it.
    options.enabled = false;
    options.maxLines = 1;
    options.labelTextStyle = t.titleSmall;
    auto* field = new AppFormField(std::move(options), nullptr, parent);
    field->setObjectName(QStringLiteral("fhirCardField"));
    return field;
}

QWidget* badgesOf(const FhirCardLine& line, QWidget* parent) {
    const auto& t = theme::current();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(t.space.sm);
    for (const FhirCardBadges& group : line.badgeGroups) {
        auto* caption = new QLabel(translate(QString::fromStdString(group.labelKey)) + QLatin1Char(':'), row);
        caption->setFont(theme::fontFor(t, t.titleSmall));
        layout->addWidget(caption);
        for (const FhirCardBadge& badge : group.badges) layout->addWidget(new FhirStatusBadge(badge, row));
        // The stretch closes each group, so the spare width gathers behind its badges instead of
        // widening them, and the next caption starts clear of them.
        layout->addStretch(1);
    }
    return row;
}

} // namespace HIS_LOCAL
} // namespace

// ---- group table

FhirRecordsGroupListTable::FhirRecordsGroupListTable(const RecordExplorerHistory& group, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("fhirGroupTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    TableRows rows;
    // Only the first item's tableRows are read, whatever else the group holds. An empty group
    // leaves rows empty, and the check keeps front() from being called on an empty container.
    if (!group.items.empty())
        for (const Json& row : group.items.front().tableRows) rows.push_back(TableRow(row));
    auto meta = fhirGroupTableMeta(group.title);
    // Ten a page out of the handed rows; nothing is asked of the server.
    meta->fetch = localPageSource(std::move(rows));
    // The meta is moved away here, so its page source has to be set before this line.
    table_ = new AppTable(std::move(meta), AppTable::Options{}, this);
    table_->setObjectName(QStringLiteral("fhirGroupTableGrid"));
    column->addWidget(table_);
}

// ---- list tile

FhirTapLine::FhirTapLine(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    // QLabel guesses the format by default, and a record title that looks like markup would be
    // rendered as rich text.
    setTextFormat(Qt::PlainText);
}

// Accepting the press makes this widget receive the release too; an ignored press would go on to
// the parent and no tap would be reported.
void FhirTapLine::mousePressEvent(QMouseEvent* event) { event->accept(); }

void FhirTapLine::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the line before letting go cancels the tap, because the release still arrives
    // here but lies outside the rectangle.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
}

FhirEncounterListTile::FhirEncounterListTile(const RecordExplorerHistory& group,
                                             std::function<void(const FhirHistoryItem&)> onSelect,
                                             std::function<void(bool expanded)> onExpansionChanged,
                                             const std::optional<FhirHistoryItem>& selectedItem, QWidget* parent)
    : QWidget(parent), expanded_(group.isExpanded) {
    setObjectName(QStringLiteral("fhirListTile"));
    const auto& t = theme::current();
    const QColor brand = QColor::fromRgba(kBrandColor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.xs);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(t.space.sm);
    if (!group.showAsTable) {
        auto* icon = new AppGlyph(expanded_ ? Glyph::minus : Glyph::addBoxOutline, kIconSize, brand, this);
        icon->setObjectName(QStringLiteral("fhirListTileIcon"));
        titleRow->addWidget(icon);
    }
    // The number is the count of items, shown collapsed or expanded: three items give the
    // translated title followed by " (3)".
    header_ = new FhirTapLine(translate(QString::fromStdString(group.title)) + QStringLiteral(" (%1)").arg(group.items.size()),
                              this);
    header_->setObjectName(QStringLiteral("fhirListTileHeader"));
    header_->setFont(theme::fontFor(t, {HIS_LOCAL::kTitleSize, t.titleSmall.weight, t.titleSmall.spacing}));
    titleRow->addWidget(header_, 1);
    column->addLayout(titleRow);
    // The lambda captures the state the tile was built with and reports its opposite. A collapsed
    // tile reports true on each tap, since expanded_ is not changed by tapping; the receiver has
    // to rebuild the tile.
    const bool expanded = expanded_;
    connect(header_, &FhirTapLine::tapped, this, [onExpansionChanged, expanded] {
        if (onExpansionChanged) onExpansionChanged(!expanded);
    });
    // A collapsed tile ends here, so lines_ stays empty and onSelect is never called.
    if (!expanded_) return;
    for (const FhirHistoryItem& item : group.items) {
        auto* line = new FhirTapLine(QString::fromStdString(item.title), this);
        line->setObjectName(QStringLiteral("fhirListTileItem"));
        line->setFont(theme::fontFor(t, {HIS_LOCAL::kItemSize, t.bodySmall.weight, t.bodySmall.spacing}));
        // Title and id must both match, so two records that share a title are not both marked.
        // Without a selected item no line is.
        const bool selected = selectedItem && selectedItem->title == item.title && selectedItem->id == item.id;
        line->setProperty("selected", selected);
        HIS_LOCAL::colorText(line, selected ? t.ink : brand);
        // The item is captured by copy because the tap comes long after the loop, when the group
        // passed in may be gone.
        connect(line, &FhirTapLine::tapped, this, [onSelect, item] {
            if (onSelect) onSelect(item);
        });
        QWidget* shown = line;
        // The hover panel needs a string id. The type is tested first because get<std::string>()
        // throws on any other JSON type; without such an id the plain line goes into the layout.
        if (item.encounterInfo && item.encounterInfo->is_object() && item.encounterInfo->contains("id") &&
            (*item.encounterInfo)["id"].is_string()) {
            AppHover::Options hover;
            shown = new AppHover(line, new EncounterSmallInfo((*item.encounterInfo)["id"].get<std::string>()), hover, this);
        }
        auto* indented = new QHBoxLayout;
        indented->setContentsMargins(kIndent, 0, 0, 0);
        indented->addWidget(shown, 1);
        column->addLayout(indented);
        // The line itself is kept, not its hover wrapper, so lines() gives the widgets that emit
        // tapped.
        lines_.push_back(line);
    }
}

// ---- resource card

FhirStatusBadge::FhirStatusBadge(const FhirCardBadge& badge, QWidget* parent)
    : StatusCard(QString::fromStdString(badge.text), QColor::fromRgba(kBrandColor),
                 {QMargins(theme::current().space.sm, theme::current().space.xs, theme::current().space.sm,
                           theme::current().space.xs),
                  std::nullopt},
                 parent),
      link_(badge.link) {
    setObjectName(QStringLiteral("fhirStatusBadge"));
    setToolTip(QString::fromStdString(badge.tooltip));
    // The hand cursor appears only where a click has an effect: mouseReleaseEvent does nothing
    // without a link.
    if (link_) setCursor(Qt::PointingHandCursor);
}

void FhirStatusBadge::mousePressEvent(QMouseEvent* event) { event->accept(); }

void FhirStatusBadge::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (link_) openFhirLink(*link_);
}

FhirResourceListTile::FhirResourceListTile(const Json& resource, std::string resourceType, QWidget* parent)
    : QFrame(parent), resourceType_(std::move(resourceType)) {
    setObjectName(QStringLiteral("fhirResourceCard"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    // The member is read here because the parameter of nearly the same name was moved from in the
    // initializer list. Each line takes one form, tested in the order coded value, badges, cells;
    // a coded line shows nothing of its other parts.
    for (const FhirCardLine& line : fhirCardLines(resourceType_, resource)) {
        if (line.coded) {
            // A coded value that cannot be read costs only its own line; the loop goes on with the
            // rest of the card.
            try {
                column->addWidget(new FhirCodeWidget(FhirCode::fromJson(*line.coded), this));
            } catch (const std::exception&) {
            }
            continue;
        }
        if (!line.badgeGroups.empty()) {
            column->addWidget(HIS_LOCAL::badgesOf(line, this));
            continue;
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(t.space.sm);
        for (const FhirCardCell& cell : line.cells) {
            QWidget* field = HIS_LOCAL::fieldOf(cell, this);
            // Narrow cells keep a fixed width and the others share the rest by equal stretch. In a
            // row 500 wide with one narrow and two wide cells, the wide ones split 400 less the
            // gaps.
            if (cell.narrow) {
                field->setFixedWidth(kNarrowWidth);
                row->addWidget(field);
            } else {
                row->addWidget(field, 1);
            }
        }
        column->addLayout(row);
    }
}

} // namespace his

#include "moc_fhir_group_views.cpp"
