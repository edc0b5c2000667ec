#include "ui/emr/emr_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/emr/record_contexts.h"
#include "core/lookup/emr_table_sections.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_scope.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QLabel* cellLabel(const EmrTableRowItem& cell, bool title, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(cell.text), parent);
    label->setObjectName(QStringLiteral("emrTableCell"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const std::optional<std::uint32_t> color = cell.color;
    theme::follow(label, [label, color, title] {
        const auto& tokens = theme::current();
        label->setFont(theme::fontFor(tokens, title ? tokens.titleSmall : tokens.bodySmall));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color ? QColor::fromRgba(*color) : tokens.text);
        label->setPalette(palette);
    });
    return label;
}

QWidget* rowWidget(const EmrTableModelRowLocal& row, int depth, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(depth == 0 ? QStringLiteral("emrTableRow") : QStringLiteral("emrTableChildRow"));
    if (row.id) box->setProperty("rowId", QString::fromStdString(*row.id));
    box->setProperty("rowText", QString::fromStdString(row.text()));
    auto* column = new QVBoxLayout(box);
    const auto& space = theme::current().space;
    column->setContentsMargins(depth * space.lg, space.xxs, 0, space.xxs);
    column->setSpacing(space.xxs);
    auto* line = new QHBoxLayout;
    line->setSpacing(space.sm);
    const bool title = row.style == EmrTableRowStyle::title;
    for (const auto& cell : row.cells) line->addWidget(cellLabel(cell, title, box), cell.flex);
    column->addLayout(line);
    for (const auto& child : row.children) column->addWidget(rowWidget(child, depth + 1, box));
    return box;
}

} // namespace HIS_LOCAL
} // namespace

EmrTableSectionView::EmrTableSectionView(EmrTableSectionState& section, QWidget* parent)
    : QFrame(parent), section_(&section) {
    setObjectName(QStringLiteral("emrTableSection"));
    setProperty("sectionTitle", QString::fromStdString(section.title()));
    const auto& space = theme::current().space;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(space.sm, space.sm, space.sm, space.sm);
    column->setSpacing(space.xs);
    auto* header = new QHBoxLayout;
    title_ = new QToolButton(this);
    title_->setObjectName(QStringLiteral("emrTableSectionTitle"));
    title_->setAutoRaise(true);
    title_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    title_->setText(translate(section.title()));
    header->addWidget(title_);
    header->addStretch(1);
    loading_ = new AppLoading(EnumLoading::text, {}, nullptr, this);
    loading_->setObjectName(QStringLiteral("emrTableSectionLoading"));
    header->addWidget(loading_);
    column->addLayout(header);
    rows_ = new QWidget(this);
    rows_->setObjectName(QStringLiteral("emrTableSectionRows"));
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    column->addWidget(rows_);
    theme::follow(title_, [this] { title_->setFont(theme::fontFor(theme::current(), theme::current().titleMedium)); });

    connect(title_, &QToolButton::clicked, this, [this] {
        if (section_) section_->toggleCollapsed();
    });
    connect(&section, &EmrTableSectionState::changed, this, &EmrTableSectionView::render);
    // After the first frame, as the section's first load.
    QTimer::singleShot(0, this, [this] {
        if (section_ && section_->loads()) (void)section_->search();
    });
    render();
}

void EmrTableSectionView::render() {
    if (!section_) return;
    loading_->setVisible(section_->loading());
    title_->setArrowType(section_->isCollapsed() ? Qt::RightArrow : Qt::DownArrow);
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const auto& row : section_->rows()) rowsLayout_->addWidget(HIS_LOCAL::rowWidget(row, 0, rows_));
    rows_->setVisible(!section_->isCollapsed());
}

EmrTable::EmrTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emrTable"));
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    auto* scope = findContextScope<OrderTableContext>(this);
    scope_ = scope;
    if (scope) {
        // A new visit or patient makes a new table; other changes go to the sections.
        connect(scope, &ContextScopeBase::changed, this, &EmrTable::build);
        connect(scope, &ContextScopeBase::updated, this, &EmrTable::follow);
    }
    build();
}

void EmrTable::build() {
    if (columns_) columns_->deleteLater();
    if (state_) state_->deleteLater();
    const auto* scope = dynamic_cast<ContextScope<OrderTableContext>*>(scope_.data());
    state_ = new EmrTableState(scope ? scope->value() : OrderTableContext(), this);
    columns_ = new QWidget(this);
    auto* row = new QHBoxLayout(columns_);
    const auto& space = theme::current().space;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(space.md);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    for (auto* section : state_->sections())
        (section->title() == "Medication" ? left : right)->addWidget(new EmrTableSectionView(*section, columns_));
    left->addStretch(1);
    right->addStretch(1);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    layout_->addWidget(columns_);
    (void)state_->getVisit();
}

void EmrTable::follow() {
    const auto* scope = dynamic_cast<ContextScope<OrderTableContext>*>(scope_.data());
    if (!scope || !state_) return;
    if (!state_->setTable(scope->value())) return;
    QPointer<EmrTableConsultationSection> consultation = state_->consultation();
    QTimer::singleShot(0, this, [consultation] {
        if (consultation) (void)consultation->search();
    });
}

std::vector<EmrTableSectionView*> EmrTable::sectionViews() const {
    if (!columns_) return {};
    const auto views = columns_->findChildren<EmrTableSectionView*>(QString(), Qt::FindDirectChildrenOnly);
    return std::vector<EmrTableSectionView*>(views.begin(), views.end());
}

EmrTableSectionView* EmrTable::sectionView(std::string_view title) const {
    for (auto* view : sectionViews())
        if (view->section() && view->section()->title() == title) return view;
    return nullptr;
}

void EmrTable::reload(std::string_view title) {
    if (!state_) return;
    if (auto* section = state_->section(title)) (void)section->search();
}

} // namespace his

#include "moc_emr_table.cpp"
