/*
 * Lists a patient's black-list reasons in a table that follows a BlackListReasonsProvider. The
 * constructor sets up the table and the Close and Add buttons, then connects the provider's
 * changed signal to render(), which copies the reasons and the loading state into the table. add()
 * opens a separate reason dialog whose callback asks the provider to reload.
 */
#include "ui/patient/black_list_reasons_dialog.h"

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/lookup/history_providers.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/patient/patient_popups.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Subtracted from the host window's height: a window 900 high gives a table 660 high.
constexpr int kTableHeightMargin = 240;

TableRows rowsOf(const std::vector<LcBlackListReasons>& reasons) {
    TableRows rows;
    rows.reserve(reasons.size());
    for (const auto& reason : reasons) rows.push_back(TableRow::of(reason));
    return rows;
}

} // namespace HIS_LOCAL
} // namespace

std::shared_ptr<AppTableMeta> PatientBlackListReasonsDialog::tableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->showPagination = false;
    meta->hideToolbar = true;
    using R = LcBlackListReasons;
    using K = EnumTableColumnType;
    meta->columns = {
        {1, recordColumn<R>("createdAt", "Date", &R::createdAt, K::datetime, 120)},
        {2, recordColumn<R>("reason", "Reason", &R::reason)},
        {3, recordColumn<R>("createdBy/fullName", "Written_by",
                            [](const R& r) { return nested(r.createdBy, &Practitioner::fullName); }, K::string, 140)},
    };
    return meta;
}

PatientBlackListReasonsDialog::PatientBlackListReasonsDialog(QWidget* parent, std::string patientId)
    : DivavEduvAlertDialog(parent, translate("List")),
      holder_(new BlackListReasonsProvider(std::move(patientId), this)) {
    setObjectName(QStringLiteral("patientBlackListReasonsDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(0.8);
    // The wait for the data is shown by the table, not by the dialog as a whole.
    setLoading(false);

    AppTable::Options options;
    options.isLoading = true;
    // Without a host window the height stays at the option's default.
    if (QWidget* host = hostWindow()) options.height = host->height() - HIS_LOCAL::kTableHeightMargin;
    table_ = new AppTable(tableMeta(), std::move(options), body());
    table_->setObjectName(QStringLiteral("blackListTable"));
    addChild(table_);

    const auto& t = theme::current();
    auto* close = new AppOutlinedButton(translate("Close"), [this] { leave(); });
    close->setObjectName(QStringLiteral("blackListClose"));
    close->setPadding(theme::margins(t.space.xl, t.space.lg));
    // add() returns without waiting for the reason dialog, so the button's task ends at once.
    auto* addButton = new AppSolidButton(translate("Add"), [this]() -> QCoro::Task<void> {
        add();
        co_return;
    });
    addButton->setObjectName(QStringLiteral("blackListAdd"));
    addButton->setPadding(theme::margins(t.space.xl, t.space.lg));
    setActions({close, addButton});

    connect(holder_, &BlackListReasonsProvider::changed, this, &PatientBlackListReasonsDialog::render);
    // The signal reports later changes only, so the state the provider already has is drawn here.
    render();
}

void PatientBlackListReasonsDialog::add() {
    // The provider is a child of this dialog and dies with it, while the reason dialog may still
    // be open; the weak pointer turns a late callback into a no-op.
    const QPointer<BlackListReasonsProvider> holder = holder_;
    // Not awaited: the reason dialog runs on its own; a closed list is left alone.
    (void)PopupFactory::showInputBlackListReason(this, holder_->patientId(), [holder](const QString&) {
        if (holder) holder->reload();
    });
}

void PatientBlackListReasonsDialog::render() {
    table_->setRows(HIS_LOCAL::rowsOf(holder_->reasons()));
    table_->setLoading(holder_->isLoading());
}

} // namespace his

#include "moc_black_list_reasons_dialog.cpp"
