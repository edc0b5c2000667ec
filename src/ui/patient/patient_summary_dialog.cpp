/*
 * Shows a dialog with a heading and a table of fixed height for each section, in the order in
 * which the sections are given. Each table is built from the description its section carries, and
 * open ends once the dialog is closed.
 */
#include "ui/patient/patient_summary_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

QLabel* heading(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("patientSummaryHeading"));
    // The font is read inside the callback, so each run takes it from the theme then in force.
    theme::follow(label, [label] {
        const auto& t = theme::current();
        label->setFont(theme::fontFor(t, t.titleMedium));
    });
    return label;
}

} // namespace HIS_LOCAL
} // namespace

PatientSummaryDialog::PatientSummaryDialog(QWidget* parent, Patient)
    : DivavEduvAlertDialog(parent, translate("Summary")), holder_(new PatientSummaryDialogProvider(this)) {
    setObjectName(QStringLiteral("patientSummaryDialog"));
    setBodyWidthFactor(1.0);
    const int gap = theme::current().space.md;
    for (const PatientSummarySection& section : patientSummarySections()) {
        addChild(HIS_LOCAL::heading(section.heading));
        auto* table = new AppTable(section.table, {});
        table->setObjectName(QStringLiteral("patientSummaryTable"));
        table->setFixedHeight(kTableHeight);
        // Kept in section order, so an index here matches the section's index; the list does not
        // own the tables.
        tables_.push_back(table);
        addChild(table);
        bodyLayout()->addSpacing(gap);
    }
    bodyLayout()->addSpacing(30);
}

QCoro::Task<void> PatientSummaryDialog::open(QWidget* parent, Patient patient) {
    auto* dialog = new PatientSummaryDialog(parent, std::move(patient));
    co_await showModal(dialog);
}

} // namespace his

#include "moc_patient_summary_dialog.cpp"
