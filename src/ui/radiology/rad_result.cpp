/*
 * Searches the template results of one visit, reads the archetypes they name and draws one framed
 * form per archetype. A search clears both lists, draws the busy animation, awaits up to two
 * repository calls and draws again, so the widgets follow busy_ and archetypes_. The constructor
 * and a change of study id start it. The forms come from one maker shared by the whole process,
 * which has to be installed before the drawing that is to use it.
 */
#include "ui/radiology/rad_result.h"

#include <utility>

#include <QGroupBox>
#include <QPointer>
#include <QVBoxLayout>

#include "core/templates/report_repo.h"
#include "core/templates/template_bodies.h"
#include "ui/common/app_loading.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Built empty on the first call and shared by every view, which is why framed tests it before
// calling it.
RadResultFormMaker& maker() {
    static RadResultFormMaker installed;
    return installed;
}

TemplateResultSearch searchOf(const std::string& visitId) {
    TemplateResultSearch search;
    search.visitIds = std::vector<std::string>{visitId};
    return search;
}

// Keeps the order and any repeats: results with the ids "a", none and "a" give {"a", "a"}.
std::vector<std::string> archetypeIdsOf(const std::vector<ArcheTypeResult>& results) {
    std::vector<std::string> ids;
    for (const ArcheTypeResult& r : results)
        if (r.archetypeId && !r.archetypeId->empty()) ids.push_back(*r.archetypeId);
    return ids;
}

// The frame around one archetype's form, its label as the legend over the top border.
QWidget* framed(const ArchType& archType, const std::string& patientId, const std::string& visitId, QWidget* parent) {
    const auto& t = theme::current();
    auto* frame = new QGroupBox(QString::fromStdString(archType.label.value_or("")), parent);
    frame->setObjectName(QStringLiteral("radResultFrame"));
    QFont legend = theme::fontFor(t, t.bodyMedium);
    legend.setWeight(QFont::DemiBold);
    frame->setFont(legend);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(t.space.md, t.space.lg, t.space.md, t.space.md);
    // With no maker, or one that returns null, the frame stays with its legend alone.
    if (maker()) {
        RadResultFormArgs args{archType, archType.id.value_or(""), patientId, visitId};
        if (QWidget* form = maker()(args, frame)) column->addWidget(form);
    }
    return frame;
}

} // namespace HIS_LOCAL
} // namespace

RadResultFormMaker installRadResultFormMaker(RadResultFormMaker maker) {
    // Returning the former maker lets a caller put it back later. Frames already drawn keep their
    // forms.
    return std::exchange(HIS_LOCAL::maker(), std::move(maker));
}

RadResult::RadResult(RadiologyStudy study, QWidget* parent)
    : QWidget(parent), study_(std::move(study)), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("radResult"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(theme::current().space.md);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    (void)getResult();
}

void RadResult::setStudy(RadiologyStudy study) {
    // Compared before the move below overwrites the old id.
    const bool other = study.id != study_.id;
    study_ = std::move(study);
    if (other) (void)getResult();
}

QList<QWidget*> RadResult::frames() const {
    return findChildren<QWidget*>(QStringLiteral("radResultFrame"), Qt::FindDirectChildrenOnly);
}

std::optional<std::pair<std::string, std::string>> RadResult::placement() const {
    const RadiologyOrder* order = study_.order ? &**study_.order : nullptr;
    if (!order || !order->visitId || order->visitId->empty()) return std::nullopt;
    if (!study_.patientId || study_.patientId->empty()) return std::nullopt;
    return std::pair(*order->visitId, *study_.patientId);
}

QCoro::Task<void> RadResult::getResult() {
    // Each call takes a new number, so an overtaken one can tell. If call 1 is still waiting when
    // call 2 starts, generation_ is 2 and the reply to call 1 is dropped.
    const std::uint64_t generation = ++generation_;
    results_.clear();
    archetypes_.clear();
    const auto place = placement();
    if (!place) {
        // Without a visit or a patient no form can be placed: nothing is asked.
        busy_ = false;
        render();
        // Nothing was awaited on this path, so the signal goes out before getResult returns; for
        // the constructor's call, that is before a caller can connect.
        emit settled();
        co_return;
    }
    busy_ = true;
    render();
    QPointer<RadResult> self(this);
    const TemplateResultSearch search = HIS_LOCAL::searchOf(place->first);
    std::vector<ArcheTypeResult> found = co_await ReportRepoImpl::instance().searchResult(search);
    // The pointer is tested first because generation_ is read through it; the view may have been
    // deleted during the wait.
    if (!self || generation != self->generation_) co_return;
    self->results_ = std::move(found);
    const std::vector<std::string> ids = HIS_LOCAL::archetypeIdsOf(self->results_);
    if (!ids.empty()) {
        std::vector<ArchType> read = co_await ReportRepoImpl::instance().archeTypeGetMany(ids);
        if (!self || generation != self->generation_) co_return;
        self->archetypes_ = std::move(read);
    }
    self->busy_ = false;
    self->render();
    emit self->settled();
}

void RadResult::render() {
    // Deleting a layout item does not delete its widget, so both are deleted. takeAt gives null
    // once the layout is empty.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (busy_) {
        auto* busy = new AppLoadingAnimation(48, 48, this);
        busy->setObjectName(QStringLiteral("radResultBusy"));
        layout_->addWidget(busy, 0, Qt::AlignCenter);
        return;
    }
    const auto place = placement();
    if (!place) return;
    for (const ArchType& archType : archetypes_) {
        if (!archType.id || archType.id->empty()) continue;
        // The pair holds visit then patient, while framed takes patient then visit.
        layout_->addWidget(HIS_LOCAL::framed(archType, place->second, place->first, this));
    }
}

} // namespace his

#include "moc_rad_result.cpp"
