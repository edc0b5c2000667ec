/*
 * Shows the written reports of one study in a plain table inside a dialog. The constructor builds
 * the table and starts one search; when the reply arrives, the reports are stored, turned into
 * rows and loaded is emitted. The search outlives no dialog: it holds a guarded pointer and stops
 * if the dialog was closed and deleted meanwhile.
 */
#include "ui/radiology/radiology_reports_dialog.h"

#include <algorithm>

#include <QPointer>
#include <QVBoxLayout>

#include "core/base/base_filter.h"
#include "core/radiology/radiology_repo.h"
#include "core/store/translator.h"
#include "ui/common/table/app_table.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kHeightMargin = 240;

std::shared_ptr<AppTableMeta> reportsMeta() {
    using T = RadiologyStudyReport;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 50;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->hideToolbar = true;
    meta->columns = {
        {1, recordColumn<T>("dateCreated", "Date", &T::dateCreated, EnumTableColumnType::datetime, 100)},
        {2, recordColumn<T>("reportText", "Note", &T::reportText)},
        {3, recordColumn<T>("reportedBy/fullName", "Written_by",
                            [](const T& r) { return r.reportedBy ? std::optional(r.reportedBy->fullName()) : std::nullopt; },
                            EnumTableColumnType::string, 100)},
    };
    return meta;
}

} // namespace HIS_LOCAL
} // namespace

RadiologyReportsDialog::RadiologyReportsDialog(QWidget* parent, std::string studyId)
    : DivavEduvAlertDialog(parent, translate("Notes")), studyId_(std::move(studyId)) {
    setObjectName(QStringLiteral("radiologyReportsDialog"));
    setLoading(false);
    AppTable::Options options;
    // The table has to exist before getReports runs, because render uses table_ without a null
    // check.
    table_ = new AppTable(HIS_LOCAL::reportsMeta(), std::move(options), body());
    table_->setObjectName(QStringLiteral("radiologyReportsTable"));
    addChild(table_);
    (void)getReports();
}

BaseFilter RadiologyReportsDialog::reportFilter(const std::string& studyId) {
    BaseFilter filter;
    filter.setFilterAnd("studyId", "eq", Json(studyId));
    // One request for up to 100 reports; the table has pagination off, so later ones are not
    // reachable here.
    filter.setRange(100, 0);
    filter.setSort(false, "dateCreated");
    return filter;
}

QCoro::Task<void> RadiologyReportsDialog::getReports() {
    QPointer<RadiologyReportsDialog> self(this);
    const BaseFilter filter = reportFilter(studyId_);
    const ResponseHelper<ListResponse<RadiologyStudyReport>> reply = co_await RadiologyRepoImpl::searchStudyReport(filter);
    if (!self) co_return;
    // A failed reply leaves reports_ unchanged, and the table is still drawn and loaded still
    // emitted, so a listener hears of the end either way.
    if (reply.isSuccess && reply.result) self->reports_ = reply.result->data;
    self->render();
    emit self->loaded();
}

void RadiologyReportsDialog::render() {
    TableRows rows;
    for (const RadiologyStudyReport& report : reports_) rows.push_back(TableRow::of(report));
    table_->setRows(std::move(rows));
}

void RadiologyReportsDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    // Leaves 240 of the host's height for the rest: 800 gives a table of 560, and anything under
    // 240 gives 0.
    table_->setFixedHeight(std::max(0, size.height() - HIS_LOCAL::kHeightMargin));
}

} // namespace his

#include "moc_radiology_reports_dialog.cpp"
