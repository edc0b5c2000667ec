#include "ui/billing/billing_prototype_cards.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/default_table.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// One sample line: a date, what it is for and its amount.
struct SampleLine {
    QString date;
    QString what;
    QString amount;
};

QWidget* cell(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("billingSampleCell"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

FixedTable* sampleTable(const QStringList& headings, const std::vector<SampleLine>& lines) {
    const std::vector<CellBuilder<SampleLine>> builders = {
        [](const SampleLine& l) { return cell(l.date); },
        [](const SampleLine& l) { return cell(l.what); },
        [](const SampleLine& l) { return cell(l.amount); },
    };
    return DefaultBillingDetailTableGenerator(headings, lines, builders);
}

// The card with its title over the table.
void place(QWidget* owner, const QString& title, FixedTable* table) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppCard(table, title));
}

} // namespace HIS_LOCAL
} // namespace

AppDeposit::AppDeposit(QWidget* parent)
    : QWidget(parent),
      table_(HIS_LOCAL::sampleTable({translate("Date"), translate("Description"), translate("Amount")},
                                    {{QStringLiteral("2024-11-02"), QStringLiteral("Cash"), QStringLiteral("100,000₮")},
                                     {QStringLiteral("2024-11-20"), QStringLiteral("Card"), QStringLiteral("50,000₮")}})) {
    setObjectName(QStringLiteral("appDeposit"));
    HIS_LOCAL::place(this, translate("Deposit"), table_);
}

OutstandingBalance::OutstandingBalance(QWidget* parent)
    : QWidget(parent),
      table_(HIS_LOCAL::sampleTable({translate("Date"), translate("Service"), translate("Amount")},
                                    {{QStringLiteral("2024-10-14"), QStringLiteral("Laboratory"), QStringLiteral("35,000₮")},
                                     {QStringLiteral("2024-11-05"), QStringLiteral("Consultation"), QStringLiteral("20,000₮")}})) {
    setObjectName(QStringLiteral("outstandingBalance"));
    HIS_LOCAL::place(this, translate("Outstanding_balance"), table_);
}

} // namespace his

#include "moc_billing_prototype_cards.cpp"
