/*
 * Wires a search provider to a table in a modal dialog and hands one chosen record to a callback.
 * The provider is created as a child of the dialog and feeds the table through its meta object,
 * while its changed signal runs render, which only shows or hides the failure note. Apply asks the
 * provider for the choice, passes it on and leaves; closing skips the callback.
 */
#include "ui/orders/diagnose_list_dialog.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

DiagnoseListDialog::DiagnoseListDialog(QWidget* parent, std::string core, OnApply onApply)
    : DivavEduvAlertDialog(parent, translate("Diagnoses")),
      holder_(new DiagnoseListProvider(std::move(core), this)),
      onApply_(std::move(onApply)) {
    setObjectName(QStringLiteral("diagnoseListDialog"));
    setBodyWidthFactor(1.0);
    setLoading(false);
    const auto& t = theme::current();

    AppTable::Options options;
    // As high as the first page; a larger page size scrolls inside.
    options.height = int(DiagnoseListProvider::kRows * holder_->meta()->rowHeight) + 160;
    table_ = new AppTable(holder_->meta(), std::move(options), body());
    table_->setObjectName(QStringLiteral("diagnoseListTable"));
    addChild(table_);
    failedNote_ = new QLabel(translate("Search_failed"));
    failedNote_->setObjectName(QStringLiteral("diagnoseSearchFailed"));
    failedNote_->setAlignment(Qt::AlignCenter);
    failedNote_->setFont(theme::fontFor(t, t.bodyMedium));
    addChild(failedNote_);
    addChild(new AppDivider(1));
    auto* gap = new QWidget;
    gap->setFixedHeight(t.space.lg);
    addChild(gap);

    const QMargins padding(t.space.xl, t.space.lg, t.space.xl, t.space.lg);
    auto* close = new AppOutlinedButton(QStringLiteral("Close"), [this] { leave(); });
    close->setObjectName(QStringLiteral("diagnoseListClose"));
    close->setTextRole(&theme::Tokens::primaryTone);
    close->setPadding(padding);
    auto* apply = new AppSolidButton(QStringLiteral("Apply"), [this]() -> QCoro::Task<void> {
        // Inside this initializer the plain name apply already means the local button, so the
        // method has to be reached through this.
        this->apply();
        co_return;
    });
    apply->setObjectName(QStringLiteral("diagnoseListApply"));
    apply->setPadding(padding);
    auto* spacing = new QWidget;
    spacing->setFixedWidth(t.space.sm);
    setActions({close, spacing, apply});
    close_ = close;
    apply_ = apply;

    connect(holder_, &DiagnoseListProvider::changed, this, &DiagnoseListDialog::render);
    // No signal has fired yet, so the note gets its first visibility here; a plain label would
    // otherwise appear together with the dialog.
    render();
}

QCoro::Task<void> DiagnoseListDialog::open(QWidget* parent, std::string core, OnApply onApply) {
    co_await showModal(new DiagnoseListDialog(parent, std::move(core), std::move(onApply)));
}

void DiagnoseListDialog::apply() {
    const std::optional<SolrDiagnose> chosen = holder_->apply();
    // Without a chosen record the dialog stays open and the callback is not run.
    if (!chosen) return;
    // The callback runs before the dialog leaves, and an empty one is allowed.
    if (onApply_) onApply_(*chosen);
    leave();
}

void DiagnoseListDialog::render() { failedNote_->setVisible(holder_->searchFailed()); }

} // namespace his

#include "moc_diagnose_list_dialog.cpp"
