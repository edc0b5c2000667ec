#include "core/lab/lab_bacteria_entry_state.h"

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/lab/lab_repo.h"
#include "core/net/reply_message.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString textOf(const std::map<std::string, QString>& entries, const std::string& key) {
    const auto found = entries.find(key);
    return found == entries.end() ? QString() : found->second;
}

} // namespace HIS_LOCAL
} // namespace

LabBacteriaEntryState::LabBacteriaEntryState(std::string specimenId, QObject* parent)
    : QObject(parent), specimenId_(std::move(specimenId)) {}

std::string LabBacteriaEntryState::entryKey(const LabBacteria& line) {
    const std::string id = line.id.value_or("");
    return id.empty() ? "name:" + line.antibioticName.value_or("") : "id:" + id;
}

QString LabBacteriaEntryState::interpretation(const LabBacteria& line) const {
    return HIS_LOCAL::textOf(interpretations_, entryKey(line));
}
QString LabBacteriaEntryState::amount(const LabBacteria& line) const { return HIS_LOCAL::textOf(amounts_, entryKey(line)); }
void LabBacteriaEntryState::setInterpretation(const LabBacteria& line, const QString& text) {
    interpretations_[entryKey(line)] = text;
}
void LabBacteriaEntryState::setAmount(const LabBacteria& line, const QString& text) { amounts_[entryKey(line)] = text; }

void LabBacteriaEntryState::setLoading(bool on) {
    loading_ += on ? 1 : -1;
    emit changed();
}

void LabBacteriaEntryState::start() {
    (void)getDetails();
    (void)getBacteriaList();
}

QCoro::Task<void> LabBacteriaEntryState::getBacteriaList() {
    QPointer<LabBacteriaEntryState> self(this);
    setLoading(true);
    BaseFilter filter;
    filter.setRange(100, 0);
    const auto reply = co_await LabRepoImpl::instance().getBacteriaList(filter);
    if (!self) co_return;
    if (reply.isSuccess && reply.result) {
        panels_.clear();
        for (const LabBacteriaList& c : reply.result->data)
            panels_.emplace_back(QString::fromStdString(c.name.value_or("")), QString::fromStdString(c.id.value_or("")));
    }
    setLoading(false);
}

QCoro::Task<void> LabBacteriaEntryState::getDetails() {
    QPointer<LabBacteriaEntryState> self(this);
    setLoading(true);
    const std::string id = specimenId_;
    const auto reply = co_await LabRepoImpl::instance().labBacteriaDetail(id);
    if (!self) co_return;
    if (reply.isSuccess && reply.result) {
        lines_ = reply.result->data;
        for (const LabBacteria& line : *lines_) {
            interpretations_[entryKey(line)] = QString::fromStdString(line.resultSIR.value_or(""));
            amounts_[entryKey(line)] = QString::fromStdString(line.resultAmount.value_or(""));
        }
    }
    setLoading(false);
}

QCoro::Task<bool> LabBacteriaEntryState::report(const ResponseMeta& reply) {
    if (reply.isSuccess) {
        co_await Ports::popup().success(QStringLiteral("Success"));
        co_return true;
    }
    const QString message = messageOr(reply.message, QStringLiteral("Failed"));
    co_await Ports::popup().error(message);
    co_return false;
}

LabBacteriaBody LabBacteriaEntryState::panelBody(const QString& classId) const {
    LabBacteriaBody body;
    body.bacteriaId = classId.toStdString();
    body.specimenId = specimenId_;
    return body;
}

LabBacteriaBody LabBacteriaEntryState::emptyBody() const {
    LabBacteriaBody body;
    body.bacteriaId = lines_ && !lines_->empty() ? lines_->front().id.value_or("") : std::string();
    body.specimenId = specimenId_;
    return body;
}

CreateBodyInputBacResult LabBacteriaEntryState::resultBody() const {
    CreateBodyInputBacResult body;
    if (lines_)
        for (const LabBacteria& line : *lines_) {
            LabBacResults result;
            result.id = line.id.value_or("");
            result.resultAmount = amount(line).toStdString();
            result.resultSIR = interpretation(line).toStdString();
            body.results.push_back(std::move(result));
        }
    body.specimenId = specimenId_;
    return body;
}

QCoro::Task<void> LabBacteriaEntryState::setAstBacteria() {
    if (!chosenPanel_ || chosenPanel_->isEmpty()) {
        co_await Ports::popup().error(QStringLiteral("Please_choose_panel"));
        co_return;
    }
    QPointer<LabBacteriaEntryState> self(this);
    setLoading(true);
    const LabBacteriaBody body = panelBody(*chosenPanel_);
    // The lines the reply holds are not shown: the list is read when the table starts.
    const auto listed = co_await LabRepoImpl::instance().getLabBacteria(body);
    if (!self) co_return;
    setLoading(false);
    co_await report(listed);
}

QCoro::Task<void> LabBacteriaEntryState::emptyBacteria() {
    if (!lines_ || lines_->empty()) co_return;
    QPointer<LabBacteriaEntryState> self(this);
    setLoading(true);
    const LabBacteriaBody body = emptyBody();
    const auto reply = co_await LabRepoImpl::instance().emptyAstBacteria(body);
    if (!self) co_return;
    if (reply.isSuccess) ++reloadCount_;
    setLoading(false);
    co_await report(reply);
}

QCoro::Task<void> LabBacteriaEntryState::inputResult() {
    QPointer<LabBacteriaEntryState> self(this);
    setLoading(true);
    const CreateBodyInputBacResult body = resultBody();
    const auto reply = co_await LabRepoImpl::instance().inputLabBacteriaResult(body);
    if (!self) co_return;
    setLoading(false);
    co_await report(reply);
}

} // namespace his

#include "moc_lab_bacteria_entry_state.cpp"
