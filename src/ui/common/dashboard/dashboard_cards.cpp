#include "ui/common/dashboard/dashboard_cards.h"

#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kPicture = 40;
constexpr int kLittlePicture = 18;
constexpr int kAvatar = 40;

void paintCard(QWidget* widget) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& t = theme::current();
    p.setPen(QPen(t.cardBorder, 1));
    p.setBrush(t.surface);
    p.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.lg, t.radius.lg);
}

QLabel* text(const QString& value, const char* name, const theme::TextStyle& style, QWidget* parent,
             QColor theme::Tokens::* role = &theme::Tokens::text) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(QString::fromLatin1(name));
    theme::follow(label, [label, style, role] {
        const auto& t = theme::current();
        label->setFont(theme::fontFor(t, style));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, t.*role);
        label->setPalette(palette);
    });
    return label;
}

QString count(const std::optional<std::int64_t>& value) { return QString::number(value.value_or(0)); }

// A caption over its number.
QWidget* figure(const char* key, const QString& value, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.xxs);
    column->addWidget(text(translate(key), "dashboardFigureCaption", {12, 500, 0}, box, &theme::Tokens::mutedText));
    column->addWidget(text(value, "dashboardFigureValue", {16, 700, 0}, box));
    return box;
}

} // namespace HIS_LOCAL
} // namespace

InfoCard::InfoCard(const QString& title, const QString& picture, const QString& value, const QString& subtitle,
                   QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("infoCard"));
    const auto& t = theme::current();
    setMinimumWidth(200);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.sm);
    auto* top = new QHBoxLayout;
    top->addWidget(HIS_LOCAL::text(title, "infoCardTitle", {14, 500, 0}, this, &theme::Tokens::figureTitle));
    top->addStretch(1);
    top->addWidget(new AppSvg(picture, HIS_LOCAL::kPicture, HIS_LOCAL::kPicture, std::nullopt, this));
    column->addLayout(top);
    value_ = HIS_LOCAL::text(value, "infoCardValue", {28, 700, 0}, this);
    column->addWidget(value_);
    if (!subtitle.isEmpty())
        column->addWidget(HIS_LOCAL::text(subtitle, "infoCardSubtitle", {12, 500, 0}, this, &theme::Tokens::mutedText));
    column->addStretch(1);
}

void InfoCard::setValue(const QString& value) { value_->setText(value); }

void InfoCard::paintEvent(QPaintEvent*) { HIS_LOCAL::paintCard(this); }

InfoCardLittle::InfoCardLittle(const QString& title, const QString& picture, const QString& value, QWidget* parent)
    : InfoCardLittle(title, picture, value, QString(), kDefaultGap, parent) {}

InfoCardLittle::InfoCardLittle(const QString& title, const QString& picture, const QString& value,
                               const QString& subtitle, int gap, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("infoCardLittle"));
    const auto& t = theme::current();
    setMinimumWidth(200);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.md, t.space.sm, t.space.md, t.space.sm);
    row->setSpacing(t.space.sm);
    auto* named = new QHBoxLayout;
    named->setSpacing(gap);
    named->addWidget(new AppSvg(picture, HIS_LOCAL::kLittlePicture, HIS_LOCAL::kLittlePicture, std::nullopt, this));
    named->addWidget(HIS_LOCAL::text(title, "infoCardLittleTitle", {13, 500, 0}, this, &theme::Tokens::figureTitle), 1);
    row->addLayout(named, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(0);
    value_ = HIS_LOCAL::text(value, "infoCardLittleValue", {18, 700, 0}, this);
    figures->addWidget(value_, 0, Qt::AlignRight);
    if (!subtitle.isEmpty()) {
        figures->addWidget(HIS_LOCAL::text(subtitle, "infoCardLittleSubtitle", {12, 500, 0}, this, &theme::Tokens::mutedText),
                           0, Qt::AlignRight);
    }
    row->addLayout(figures);
}

void InfoCardLittle::setValue(const QString& value) { value_->setText(value); }

void InfoCardLittle::paintEvent(QPaintEvent*) { HIS_LOCAL::paintCard(this); }

DashboardLoading::DashboardLoading(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardLoading"));
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->addWidget(new AppLoadingAnimation(200, 200, this), 0, Qt::AlignCenter);
}

DateChange::DateChange(QString pattern, std::function<void()> onSubtract, std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent), pattern_(std::move(pattern)) {
    setObjectName(QStringLiteral("dateChange"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    back_ = new AppIconButton(Glyph::chevronLeft, std::move(onSubtract), this);
    back_->setObjectName(QStringLiteral("dashboardDateBack"));
    row->addWidget(back_);
    date_ = HIS_LOCAL::text(QString(), "dashboardDate", {16, 700, 0}, this);
    row->addWidget(date_);
    on_ = new AppIconButton(Glyph::chevronRight, std::move(onAdd), this);
    on_->setObjectName(QStringLiteral("dashboardDateOn"));
    row->addWidget(on_);
}

void DateChange::setDate(const DateTime& date) {
    date_->setText(QString::fromStdString(DateTimeFormatting::toStringFormatted(date, pattern_.toStdString())));
}

AppointmentDashboardDateFilter::AppointmentDashboardDateFilter(std::function<void()> onSubtract,
                                                               std::function<void()> onAdd, QWidget* parent)
    : DateChange(QStringLiteral("MMM dd, yyyy"), std::move(onSubtract), std::move(onAdd), parent) {
    setObjectName(QStringLiteral("appointmentDashboardDateFilter"));
}

LaboratoryDashboardDateFilter::LaboratoryDashboardDateFilter(LaboratoryDashboardProvider& provider, QWidget* parent)
    : QWidget(parent), provider_(provider) {
    setObjectName(QStringLiteral("laboratoryDashboardDateFilter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    QPointer<LaboratoryDashboardProvider> holder(&provider);
    change_ = new DateChange(
        QStringLiteral("MMM dd, yyyy"),
        [holder] {
            if (holder) holder->subtractDate();
        },
        [holder] {
            if (holder) holder->addDate();
        },
        this);
    row->addStretch(1);
    row->addWidget(change_);
    row->addStretch(1);
    connect(&provider, &LaboratoryDashboardProvider::changed, this, &LaboratoryDashboardDateFilter::render);
    render();
}

void LaboratoryDashboardDateFilter::render() { change_->setDate(provider_.currentDate()); }

DashboardListCard::DashboardListCard(const char* name, const QString& title, int rowSpacing, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QString::fromLatin1(name));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.md);
    column->addWidget(HIS_LOCAL::text(title, (std::string(name) + "Title").c_str(), {16, 700, 0}, this));
    list_ = new QVBoxLayout;
    list_->setSpacing(rowSpacing);
    column->addLayout(list_);
    column->addStretch(1);
}

void DashboardListCard::clearRows() {
    for (QWidget* row : rows_) {
        list_->removeWidget(row);
        delete row;
    }
    rows_.clear();
}

void DashboardListCard::addRow(QWidget* line) {
    list_->addWidget(line);
    rows_.push_back(line);
}

void DashboardListCard::paintEvent(QPaintEvent*) { HIS_LOCAL::paintCard(this); }

DoctorsCard::DoctorsCard(QWidget* parent)
    : DashboardListCard("doctorsCard", translate("Appointment_by_doctors"), theme::current().space.md, parent) {}

void DoctorsCard::setRows(const std::vector<LcAppointmentDashboardPractitionerCount>& rows) {
    clearRows();
    const auto& t = theme::current();
    for (const auto& entry : rows) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("doctorsCardRow"));
        auto* column = new QVBoxLayout(line);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(t.space.xs);
        auto* who = new QHBoxLayout;
        AppCircleAvatar::Options avatar;
        avatar.size = HIS_LOCAL::kAvatar;
        auto* picture = new AppCircleAvatar(avatar, line);
        if (entry.practitioner.imagePath) picture->setImage(QString::fromStdString(*entry.practitioner.imagePath));
        who->addWidget(picture);
        auto* names = new QVBoxLayout;
        names->addWidget(HIS_LOCAL::text(QString::fromStdString(entry.practitioner.fullName()), "doctorsCardName",
                                         {14, 700, 0}, line));
        names->addWidget(HIS_LOCAL::text(QString::fromStdString(entry.practitioner.getSpecialityNames()),
                                         "doctorsCardSpecialities", {12, 500, 0}, line, &theme::Tokens::mutedText));
        who->addLayout(names, 1);
        column->addLayout(who);
        auto* appointments = new QHBoxLayout;
        appointments->addWidget(HIS_LOCAL::text(translate("Appointments"), "doctorsCardAppointments", {12, 600, 0}, line), 1);
        appointments->addWidget(HIS_LOCAL::figure("Finished", HIS_LOCAL::count(entry.fulfilled), line));
        appointments->addWidget(HIS_LOCAL::figure("Ordered", HIS_LOCAL::count(entry.total), line));
        appointments->addWidget(HIS_LOCAL::figure("Total_slot", HIS_LOCAL::count(entry.slotCount), line));
        column->addLayout(appointments);
        auto* queue = new QHBoxLayout;
        queue->addWidget(HIS_LOCAL::text(translate("Queue"), "doctorsCardQueue", {12, 600, 0}, line), 1);
        queue->addWidget(HIS_LOCAL::figure("Finished", QStringLiteral("0"), line));
        queue->addWidget(HIS_LOCAL::figure("Ordered", HIS_LOCAL::count(entry.queueCount), line));
        queue->addWidget(HIS_LOCAL::figure("Total_slot", HIS_LOCAL::count(entry.queueCapacity), line));
        column->addLayout(queue);
        column->addWidget(new AppDivider(1, line));
        addRow(line);
    }
}

DepartmentsCard::DepartmentsCard(QWidget* parent)
    : DashboardListCard("departmentsCard", translate("Appointments_by_ward"), theme::current().space.sm, parent) {}

void DepartmentsCard::setRows(const std::vector<LcAppointmentDashboardWardCount>& rows) {
    clearRows();
    for (const auto& ward : rows) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("departmentsCardRow"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        const QString name = ward.ward ? QString::fromStdString(ward.ward->name.value_or(std::string())) : QString();
        row->addWidget(HIS_LOCAL::text(name, "departmentsCardName", {14, 500, 0}, line), 1);
        row->addWidget(HIS_LOCAL::text(QString::number(ward.count), "departmentsCardCount", {14, 700, 0}, line));
        addRow(line);
    }
}

RenderChart::RenderChart(const std::vector<PatientVisit>& visits, const DateTime& date, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("renderChart"));
    GraphFactory::Points points;
    for (const PatientVisit& visit : visits) {
        ChartData point;
        point.y = double(visit.count);
        point.dateValue = visit.date;
        points.push_back(std::move(point));
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    GraphCard* card = GraphFactory::lastWeekVisits(std::move(points), {}, {}, date);
    card->setParent(this);
    column->addWidget(card);
}

} // namespace his

#include "moc_dashboard_cards.cpp"
