/*
 * Lays a patient's diagnosis records out in a six-column grid that is refilled from scratch
 * whenever the provider reports a change. The constructor makes the provider for the patient, sets
 * up the empty grid and draws it once; after that the changed signal runs render(). render()
 * clears the grid, puts the translated headers in row 0 and then adds one row of text cells per
 * record, in the provider's order. Small helpers turn lists and user records into cell text and
 * give an empty text where data is missing.
 */
#include "ui/emr/diagnose_history_dialog.h"

#include <QGridLayout>
#include <QLabel>

#include "core/base/json_text.h"
#include "core/lookup/history_providers.h"
#include "core/store/translator.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The index is the grid column, so this list, kStretch and the cells that render() adds must keep
// the same order and the same six entries.
constexpr const char* kHeaders[] = {"Date", "Practitioner", "Primary diagnosis", "Complication diagnosis",
                                    "Paired organ diagnosis", "Differential diagnosis name"};
constexpr int kStretch[] = {1, 2, 3, 3, 3, 3};

QLabel* bodyCell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
    const auto& t = theme::current();
    auto* cell = new QLabel(text);
    cell->setObjectName(QStringLiteral("diagnoseCell"));
    cell->setFont(theme::fontFor(t, t.bodySmall));
    cell->setWordWrap(true);
    cell->setAlignment(alignment);
    cell->setContentsMargins(theme::margins(t.space.sm));
    QPalette palette = cell->palette();
    palette.setColor(QPalette::WindowText, t.text);
    cell->setPalette(palette);
    return cell;
}

// Two texts "A" and "B" with numbered set give "1) A" over "2) B"; an empty list gives an empty
// text.
QString lines(const std::vector<std::string>& texts, bool numbered) {
    QStringList out;
    for (std::size_t i = 0; i < texts.size(); ++i)
        out << (numbered ? QStringLiteral("%1) ").arg(i + 1) : QString()) + QString::fromStdString(texts[i]);
    return out.join(QLatin1Char('\n'));
}

// Falls back to an empty text at each step that fails: no id, no such user, a user that is not an
// object, or a missing or null fullName.
QString authorName(const std::map<std::string, Json>& users, const std::optional<std::string>& id) {
    if (!id) return {};
    const auto user = users.find(*id);
    if (user == users.end() || !user->second.is_object()) return {};
    const auto name = user->second.find("fullName");
    if (name == user->second.end() || name->is_null()) return {};
    return QString::fromStdString(textForm(*name));
}

} // namespace HIS_LOCAL
} // namespace

QLabel* PatientDiagnoseHistoryDialog::buildTableHeader(const QString& key) {
    const auto& t = theme::current();
    auto* cell = new QLabel(translate(key));
    cell->setObjectName(QStringLiteral("diagnoseHeader"));
    cell->setFont(theme::fontFor(t, t.titleMedium));
    cell->setWordWrap(true);
    cell->setContentsMargins(theme::margins(t.space.sm));
    return cell;
}

PatientDiagnoseHistoryDialog::PatientDiagnoseHistoryDialog(QWidget* parent, std::string patientId)
    : DivavEduvAlertDialog(parent, translate("Patient_diagnose_history")),
      holder_(new DiagnoseHistoryProvider(std::move(patientId), this)),
      table_(new QWidget),
      grid_(new QGridLayout(table_)) {
    setObjectName(QStringLiteral("patientDiagnoseHistoryDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(0.7);
    setLoading(false);
    table_->setObjectName(QStringLiteral("diagnoseHistoryTable"));
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    for (int c = 0; c < 6; ++c) grid_->setColumnStretch(c, HIS_LOCAL::kStretch[c]);
    addChild(table_);
    connect(holder_, &DiagnoseHistoryProvider::changed, this, &PatientDiagnoseHistoryDialog::render);
    render();
}

void PatientDiagnoseHistoryDialog::render() {
    // takeAt() only detaches the item, and deleting an item leaves its widget alive, so both are
    // deleted here; otherwise the old cells would stay on table_ beneath the new ones.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int c = 0; c < 6; ++c) grid_->addWidget(buildTableHeader(QString::fromLatin1(HIS_LOCAL::kHeaders[c])), 0, c);
    int r = 1;
    for (const DiagnoseHistoryRow& row : holder_->diagnoses()) {
        grid_->addWidget(HIS_LOCAL::bodyCell(QString::fromStdString(row.dateCreated.value_or("")), Qt::AlignCenter), r, 0);
        grid_->addWidget(HIS_LOCAL::bodyCell(HIS_LOCAL::authorName(holder_->users(), row.creatorUserId)), r, 1);
        grid_->addWidget(HIS_LOCAL::bodyCell(HIS_LOCAL::lines(row.primaryDiagnoses, true)), r, 2);
        grid_->addWidget(HIS_LOCAL::bodyCell(HIS_LOCAL::lines(row.complication, false)), r, 3);
        grid_->addWidget(HIS_LOCAL::bodyCell(QString()), r, 4);
        grid_->addWidget(HIS_LOCAL::bodyCell(HIS_LOCAL::lines(row.differentialDiagnosis, false)), r, 5);
        ++r;
    }
}

} // namespace his

#include "moc_diagnose_history_dialog.cpp"
