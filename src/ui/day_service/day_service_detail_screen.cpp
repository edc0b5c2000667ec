#include "ui/day_service/day_service_detail_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/common/default_card.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// What an empty field shows.
QString detailShown(const std::string& value) {
    return value.empty() ? QStringLiteral("—") : QString::fromStdString(value);
}

QString detailGender(const std::string& code) {
    if (code.empty()) return detailShown(code);
    return genderMap().label(code).value_or(QString::fromStdString(code));
}

} // namespace HIS_LOCAL
} // namespace

DayServicePatientDetailScreen::DayServicePatientDetailScreen(const std::optional<QVariant>& queue, QWidget* parent)
    : QWidget(parent), detail_(readDayServiceDetail(queue)) {
    setObjectName(QStringLiteral("dayServicePatientDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(theme::margins(theme::current().space.lg));
    if (!detail_) {
        layout->addWidget(new AppNotfound(translate("Not_found"), this), 1);
        return;
    }
    buildCard(*detail_);
    layout->addWidget(card_, 0, Qt::AlignTop);
    layout->addStretch(1);
}

void DayServicePatientDetailScreen::buildCard(const DayServiceDetail& detail) {
    using namespace HIS_LOCAL;
    const theme::Tokens& t = theme::current();
    auto* column = new QWidget(this);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(theme::margins(t.space.lg));
    box->setSpacing(t.space.md);
    auto* heading = new QLabel(translate("Patient_details"), column);
    heading->setObjectName(QStringLiteral("dayServiceDetailTitle"));
    heading->setFont(theme::fontFor(t, t.titleMedium));
    box->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(t.space.xl);
    grid->setVerticalSpacing(t.space.sm);
    const struct {
        const char* key;
        QString value;
    } lines[] = {
        {"Patient_name", detailShown(detail.patientName)},
        {"National_id", detailShown(detail.nationalId)},
        {"Age", detailShown(detail.age)},
        {"Gender", detailGender(detail.gender)},
        {"Title", detailShown(detail.title)},
        {"Start_date", detailShown(detail.startDate)},
        {"End_date", detailShown(detail.endDate)},
        {"Status", detailShown(detail.status)},
    };
    int row = 0;
    for (const auto& line : lines) {
        auto* label = new QLabel(translate(line.key), column);
        label->setObjectName(QStringLiteral("detailLabel_") + QString::fromLatin1(line.key));
        auto* value = new QLabel(line.value, column);
        value->setObjectName(QStringLiteral("detailValue_") + QString::fromLatin1(line.key));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setFont(theme::fontFor(t, t.bodyMedium));
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    box->addLayout(grid);
    card_ = backgroundCard(column, this);
    card_->setObjectName(QStringLiteral("dayServiceDetailCard"));
}

QString DayServicePatientDetailScreen::valueOf(const char* key) const {
    auto* value = findChild<QLabel*>(QStringLiteral("detailValue_") + QString::fromLatin1(key));
    return value ? value->text() : QString();
}

} // namespace his

#include "moc_day_service_detail_screen.cpp"
