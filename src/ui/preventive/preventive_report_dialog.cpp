#include "ui/preventive/preventive_report_dialog.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QVBoxLayout>
#include <QWidget>

#include "core/app/dialogs/preventive_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/base/json.h"
#include "core/preventive/preventive_report_tables.h"
#include "core/store/translator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_header_view.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The tool row, the header's two levels and the grid's empty state.
constexpr int kReportGridHeight = 470;
constexpr double kHeightShare = 0.8;

// Each part as wide as its whole heading, and together at least as wide as their group's.
void fitPartsToHeadings(AppTableMeta& meta) {
    for (NumberedColumn& numbered : meta.columns) {
        AppTableColumnMeta& column = numbered.column;
        if (!TableHeaderView::hasChildren(column)) continue;
        AppTableColumnMeta group = column;
        group.children.reset();
        const int parts = int(column.children->size());
        const int share = (TableHeaderView::labelWidth(group) + parts - 1) / parts;
        for (AppTableColumnMeta& part : *column.children) part.width = std::max(TableHeaderView::labelWidth(part), share);
    }
}

} // namespace HIS_LOCAL
} // namespace

PreventiveReportDialog::PreventiveReportDialog(QWidget* parent, const QString& name)
    : DivavEduvAlertDialog(parent, translate(name)), name_(name) {
    setObjectName(QStringLiteral("preventiveReportDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(1.0);
    setLoading(false);
    if (std::shared_ptr<AppTableMeta> meta = preventiveReportTable(name)) {
        HIS_LOCAL::fitPartsToHeadings(*meta);
        // The grid scrolls sideways by itself when its columns are wider than the window.
        auto* box = new QWidget(body());
        box->setObjectName(QStringLiteral("preventiveReportBox"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        table_ = new AppTable(std::move(meta), AppTable::Options{}, box);
        table_->setObjectName(QStringLiteral("preventiveReportTable"));
        column->addWidget(table_, 1);
        box->setFixedHeight(HIS_LOCAL::kReportGridHeight);
        addChild(box);
        growBodyWithContent(HIS_LOCAL::kHeightShare);
    }
}

QCoro::Task<void> showReportDialog(QWidget* parent, QString name) {
    co_await showModal(new PreventiveReportDialog(parent, name));
}

void registerPreventiveReportDialog(DialogRegistry& dialogs) {
    dialogs.add(preventive_dialogs::kPreventiveReport, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<Json>> {
        const Json given = arguments.is_object() ? arguments.value("name", Json()) : Json();
        // A named local: a temporary made inside the awaited call would not outlive the dialog.
        QString name;
        if (given.is_string()) name = QString::fromStdString(given.get<std::string>());
        co_await showReportDialog(parent, name);
        co_return std::nullopt;
    });
}

} // namespace his

#include "moc_preventive_report_dialog.cpp"
