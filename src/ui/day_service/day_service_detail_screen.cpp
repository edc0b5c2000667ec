/*
 * Shows one day-service entry as a card of labelled, read-only values, or a not-found notice when
 * the entry cannot be read. The constructor, updateArgs() and a language change all lead to
 * showEntry(), which reads queue_ again and replaces the whole body. valueOf() finds a displayed
 * value through the object name that buildCard() gave its label.
 */
#include "ui/day_service/day_service_detail_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/common/default_card.h"
#include "ui/common/language_follow.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// What an empty field shows.
QString detailShown(const std::string& value) {
    return value.empty() ? QStringLiteral("—") : QString::fromStdString(value);
}

// An empty code becomes the dash before any lookup, and a code the table does not know is shown as
// it is, so an unexpected value stays visible.
QString detailGender(const std::string& code) {
    if (code.empty()) return detailShown(code);
    return genderMap().label(code).value_or(QString::fromStdString(code));
}

} // namespace HIS_LOCAL
} // namespace

DayServicePatientDetailScreen::DayServicePatientDetailScreen(const std::optional<QVariant>& queue, QWidget* parent)
    : QWidget(parent), queue_(queue) {
    setObjectName(QStringLiteral("dayServicePatientDetail"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(theme::margins(theme::current().space.lg));
    showEntry();
    // The labels are translated while they are built, so a new language takes effect only by
    // building the body again.
    followLanguage(this, [this](const QString&, const QString&) { showEntry(); });
}

void DayServicePatientDetailScreen::updateArgs(const DayServiceDetailArgs& args) {
    queue_ = args.queue;
    showEntry();
}

// The old body leaves the layout and is hidden at once, because deleteLater() destroys it only
// when control returns to the event loop; otherwise both bodies could be visible until then.
void DayServicePatientDetailScreen::showEntry() {
    if (body_) {
        layout_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    detail_ = readDayServiceDetail(queue_);
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    if (detail_) {
        // The card keeps its natural height at the top, with the stretch taking the rest; the
        // notice below instead fills the whole area.
        column->addWidget(buildCard(*detail_, body_), 0, Qt::AlignTop);
        column->addStretch(1);
    } else {
        column->addWidget(new AppNotfound(translate("Not_found"), body_), 1);
    }
    layout_->addWidget(body_, 1);
}

QWidget* DayServicePatientDetailScreen::buildCard(const DayServiceDetail& detail, QWidget* parent) {
    const theme::Tokens& t = theme::current();
    auto* column = new QWidget(parent);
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
    // The order here is the order on screen. Each key serves both as translation key and as the
    // end of the object names, so it must be unique within the list.
    const struct {
        const char* key;
        QString value;
    } lines[] = {
        {"Patient_name", HIS_LOCAL::detailShown(detail.patientName)},
        {"National_id", HIS_LOCAL::detailShown(detail.nationalId)},
        {"Age", HIS_LOCAL::detailShown(detail.age)},
        {"Gender", HIS_LOCAL::detailGender(detail.gender)},
        {"Title", HIS_LOCAL::detailShown(detail.title)},
        {"Start_date", HIS_LOCAL::detailShown(detail.startDate)},
        {"End_date", HIS_LOCAL::detailShown(detail.endDate)},
        {"Status", HIS_LOCAL::detailShown(detail.status)},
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
    // The value column takes all spare width, which keeps the labels in a narrow column.
    grid->setColumnStretch(1, 1);
    box->addLayout(grid);
    QWidget* card = backgroundCard(column, parent);
    card->setObjectName(QStringLiteral("dayServiceDetailCard"));
    return card;
}

// Searches only the current body, so a replaced one still awaiting deletion cannot answer. An
// unknown key, or the not-found state, gives an empty string, whereas an empty field gives the
// dash it displays.
QString DayServicePatientDetailScreen::valueOf(const char* key) const {
    auto* value = body_ ? body_->findChild<QLabel*>(QStringLiteral("detailValue_") + QString::fromLatin1(key)) : nullptr;
    return value ? value->text() : QString();
}

} // namespace his

#include "moc_day_service_detail_screen.cpp"
