/*
 * Keeps what the user types into one specimen's antibiotic table and carries it to and from the
 * laboratory repository. start launches the loads of the lines and of the panel choices; the
 * fetched lines fill two text maps, the setters overwrite them, and inputResult builds its body
 * from those maps. Each request takes a ticket from its own LoadSlot, raises the shared pending
 * count, and after its wait checks that the object still lives before touching members. endLoad
 * lowers the count on each path that goes on from there.
 */
#include "core/lab/lab_bacteria_entry_state.h"

#include <QStringList>

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/lab/lab_repo.h"
#include "core/net/reply_message.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace lab_bacteria_entry_detail {

BaseFilter classSearch() {
    BaseFilter filter;
    filter.setRange(100, 0);
    return filter;
}

// A class without an id gets an empty value, which setAstBacteria treats as no choice.
DropdownItem panelChoice(const LabBacteriaList& bacteriaClass) {
    return DropdownItem(QString::fromStdString(bacteriaClass.name.value_or("")),
                        QString::fromStdString(bacteriaClass.id.value_or("")), QString());
}

QString textOf(const std::map<std::string, QString>& entries, const std::string& key) {
    const auto found = entries.find(key);
    return found == entries.end() ? QString() : found->second;
}

} // namespace lab_bacteria_entry_detail
using namespace lab_bacteria_entry_detail;

LabBacteriaEntryState::LabBacteriaEntryState(std::string specimenId, QObject* parent)
    : QObject(parent), specimenId_(std::move(specimenId)) {}

// A line with id "7" is kept under "id:7"; one without an id but named "Amikacin" under
// "name:Amikacin".
std::string LabBacteriaEntryState::entryKey(const LabBacteria& line) {
    // Ids and names never meet: each kind has its own prefix.
    if (line.id && !line.id->empty()) return "id:" + *line.id;
    return "name:" + line.antibioticName.value_or("");
}

void LabBacteriaEntryState::choosePanel(std::optional<QString> classId) {
    chosenPanel_ = std::move(classId);
    emit changed();
}

QString LabBacteriaEntryState::interpretationOf(const LabBacteria& line) const {
    return textOf(interpretations_, entryKey(line));
}

QString LabBacteriaEntryState::amountOf(const LabBacteria& line) const { return textOf(amounts_, entryKey(line)); }

// Emits nothing; the text is read back when inputResultBody builds the body.
void LabBacteriaEntryState::setInterpretation(const LabBacteria& line, const QString& text) {
    interpretations_[entryKey(line)] = text;
}

void LabBacteriaEntryState::setAmount(const LabBacteria& line, const QString& text) { amounts_[entryKey(line)] = text; }

LabBacteriaBody LabBacteriaEntryState::panelBody(const std::string& classId) const {
    LabBacteriaBody body;
    body.bacteriaId = classId;
    body.specimenId = specimenId_;
    return body;
}

std::optional<LabBacteriaBody> LabBacteriaEntryState::emptyPanelBody() const {
    // The emptiness test comes first because front() on an empty vector is undefined.
    if (!lines_ || lines_->empty()) return std::nullopt;
    return panelBody(lines_->front().id.value_or(""));
}

CreateBodyInputBacResult LabBacteriaEntryState::inputResultBody() const {
    CreateBodyInputBacResult body;
    // Walking the lines, not the maps, keeps entries left from an earlier fetch out of the body.
    if (lines_)
        for (const LabBacteria& line : *lines_) {
            LabBacResults result;
            result.id = line.id.value_or("");
            result.resultAmount = amountOf(line).toStdString();
            result.resultSIR = interpretationOf(line).toStdString();
            body.results.push_back(std::move(result));
        }
    body.specimenId = specimenId_;
    return body;
}

void LabBacteriaEntryState::beginLoad() {
    ++pending_;
    emit changed();
}

// With both start loads running the count is 2; the first to finish leaves 1, so isLoading stays
// true until the second ends.
void LabBacteriaEntryState::endLoad() {
    if (pending_ > 0) --pending_;
    emit changed();
}

// QCoro tasks begin running when called, so both requests are under way at once, and dropping the
// returned tasks does not cancel them.
void LabBacteriaEntryState::start() {
    (void)getDetails();
    (void)getBacteriaList();
}

QCoro::Task<void> LabBacteriaEntryState::getDetails() {
    const LoadSlot::Ticket ticket = details_.begin();
    beginLoad();
    ResponseHelper<ListResponse<LabBacteria>> found = co_await LabRepoImpl::instance().labBacteriaDetail(specimenId_);
    // This test has to come straight after the wait: without a living holder, the members below
    // must not be used.
    if (!ticket.holderAlive()) co_return;
    // A ticket that no longer holds skips the update but still reaches endLoad, or the count would
    // not return to 0.
    if (ticket && found.isSuccess && found.result) {
        lines_ = std::move(found.result->data);
        for (const LabBacteria& line : *lines_) {
            const std::string key = entryKey(line);
            // A new fetch replaces what was typed for the same line; a missing result becomes "".
            interpretations_[key] = QString::fromStdString(line.resultSIR.value_or(""));
            amounts_[key] = QString::fromStdString(line.resultAmount.value_or(""));
        }
        emit linesChanged();
    }
    endLoad();
}

QCoro::Task<void> LabBacteriaEntryState::getBacteriaList() {
    const LoadSlot::Ticket ticket = classes_.begin();
    beginLoad();
    const ResponseHelper<ListResponse<LabBacteriaList>> found = co_await LabRepoImpl::instance().getBacteriaList(classSearch());
    if (!ticket.holderAlive()) co_return;
    if (ticket && found.isSuccess && found.result) {
        // Cleared inside the success branch, so a failed fetch leaves the earlier choices in
        // place.
        panels_.clear();
        for (const LabBacteriaList& bacteriaClass : found.result->data) panels_.push_back(panelChoice(bacteriaClass));
    }
    endLoad();
}

QCoro::Task<void> LabBacteriaEntryState::setAstBacteria() {
    if (!chosenPanel_ || chosenPanel_->isEmpty()) {
        const QString message = QStringLiteral("Please_choose_panel");
        const QStringList none;
        co_await Ports::popup().warning(message, none);
        co_return;
    }
    const LoadSlot::Ticket ticket = panel_.begin();
    beginLoad();
    const LabBacteriaBody body = panelBody(chosenPanel_->toStdString());
    const ResponseHelper<ListResponse<LabBacteria>> reply = co_await LabRepoImpl::instance().getLabBacteria(body);
    if (!ticket.holderAlive()) co_return;
    // Ends the load before a popup is awaited, so the wait for the popup does not count as
    // loading.
    endLoad();
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QStringLiteral("Failed"));
        co_await Ports::popup().error(message);
        co_return;
    }
    emit changeNotice(true);
    const QString message = QStringLiteral("Success");
    co_await Ports::popup().success(message);
}

QCoro::Task<void> LabBacteriaEntryState::emptyBacteria() {
    const std::optional<LabBacteriaBody> body = emptyPanelBody();
    if (!body) co_return;
    const LoadSlot::Ticket ticket = emptying_.begin();
    beginLoad();
    const ResponseHelper<ResponseBody> reply = co_await LabRepoImpl::instance().emptyAstBacteria(*body);
    if (!ticket.holderAlive()) co_return;
    if (!reply.isSuccess) {
        endLoad();
        const QString message = replyMessageOr(reply, QStringLiteral("Failed"));
        co_await Ports::popup().error(message);
        co_return;
    }
    // Raised before endLoad, because endLoad's changed signal is what tells listeners to look at
    // the new count.
    ++reloadCounter_;
    endLoad();
    emit changeNotice(true);
    const QString message = QStringLiteral("Success");
    co_await Ports::popup().success(message);
}

QCoro::Task<void> LabBacteriaEntryState::inputResult() {
    const LoadSlot::Ticket ticket = sending_.begin();
    beginLoad();
    // The body is built before the wait, so text typed while the request runs does not alter it.
    const CreateBodyInputBacResult body = inputResultBody();
    const ResponseHelper<ResponseBody> reply = co_await LabRepoImpl::instance().inputLabBacteriaResult(body);
    if (!ticket.holderAlive()) co_return;
    endLoad();
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QStringLiteral("Failed"));
        co_await Ports::popup().error(message);
        co_return;
    }
    emit changeNotice(true);
    const QString message = QStringLiteral("Success");
    co_await Ports::popup().success(message);
}

} // namespace his

#include "moc_lab_bacteria_entry_state.cpp"
