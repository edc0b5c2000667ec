#include "ui/patient/patient_history_tabs.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lookup/history_providers.h"
#include "core/lookup/patient_history_tables.h"
#include "core/orders/table_reference_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/history/audit_history_dialog.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A frameless scrolling column holding `content`.
QScrollArea* scrolling(QWidget* content, const char* name) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

} // namespace HIS_LOCAL
} // namespace

PatientKeyedPage::PatientKeyedPage(QString patientId, QWidget* parent)
    : QWidget(parent), patientId_(std::move(patientId)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void PatientKeyedPage::buildContent() {
    host_ = new RebuildHost([this] { return contentFor(patientId_.toStdString()); }, 0, this);
    layout()->addWidget(host_);
}

void PatientKeyedPage::setPatientId(const QString& patientId) {
    if (patientId == patientId_) return;
    patientId_ = patientId;
    host_->setRevision(host_->revision() + 1);
}

QWidget* PatientKeyedPage::content() const { return host_ ? host_->child() : nullptr; }

PatientClinical::PatientClinical(QString patientId, QWidget* parent) : PatientKeyedPage(std::move(patientId), parent) {
    setObjectName(QStringLiteral("patientClinical"));
    buildContent();
}

QWidget* PatientClinical::contentFor(const std::string& patientId) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.lg);

    encounters_ = new AppTable(encounterHistoryTable(patientId), {.references = repositoryReferenceSources()});
    encounters_->setObjectName(QStringLiteral("encounterHistoryTable"));
    auto* visits = new AppCard(encounters_, translate("Encounter_history"));
    visits->setObjectName(QStringLiteral("encounterHistoryCard"));
    layout->addWidget(visits);
    visitsCard_ = visits;

    labOrders_ = new AppTable(labOrderHistoryTable(patientId),
                              {.showDivider = true, .references = repositoryReferenceSources()});
    labOrders_->setObjectName(QStringLiteral("labOrderHistoryTable"));
    auto* results = new AppCard(labOrders_, translate("Test_results"));
    results->setObjectName(QStringLiteral("labOrderHistoryCard"));
    layout->addWidget(results);
    resultsCard_ = results;
    layout->addStretch(1);
    fitCards();
    return HIS_LOCAL::scrolling(column, "patientClinicalScroll");
}

AppTable* PatientClinical::encounterTable() const { return encounters_.data(); }
AppTable* PatientClinical::labTable() const { return labOrders_.data(); }

void PatientClinical::fitCards() {
    const int height = int(window()->height() / 2.5);
    for (QWidget* card : {visitsCard_.data(), resultsCard_.data()})
        if (card) card->setFixedHeight(height);
}

void PatientClinical::resizeEvent(QResizeEvent* event) {
    PatientKeyedPage::resizeEvent(event);
    fitCards();
}

void PatientClinical::showEvent(QShowEvent* event) {
    PatientKeyedPage::showEvent(event);
    fitCards();
}

PatientLog::PatientLog(QString patientId, QWidget* parent) : PatientKeyedPage(std::move(patientId), parent) {
    setObjectName(QStringLiteral("patientLog"));
    buildContent();
}

AuditHistoryFeed* PatientLog::feed() const { return feed_.data(); }

QWidget* PatientLog::contentFor(const std::string& patientId) {
    feed_ = new AuditHistoryFeed(patientAuditPath(patientId));
    auto* card = new AppCard(feed_);
    card->setObjectName(QStringLiteral("patientLogCard"));
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    layout->addStretch(1);
    return HIS_LOCAL::scrolling(column, "patientLogScroll");
}

} // namespace his
