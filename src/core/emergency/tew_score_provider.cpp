/*
 * Keeps the state of one score card while it is filled in, from reading the table file to sending
 * the assessment. Loading parses the file and takes the rows of the current age group; a change of
 * age takes rows again from the parsed data without reading the file. Each choice updates the
 * total, which sets the colour, and a colour picked by hand replaces that until the next choice.
 * Saving builds the body from this state and sends it, with a flag that blocks a second save
 * meanwhile.
 */
#include "core/emergency/tew_score_provider.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/emergency/emergency_bodies.h"
#include "core/emergency/emergency_repo.h"
#include "core/net/reply_message.h"
#include "core/store/asset_root.h"

namespace his {

const QString& TewScoreProvider::assetFile() {
    static const QString file = QStringLiteral("assets/data/score_data.json");
    return file;
}

TewScoreProvider::TewScoreProvider(EmergencyCase emergencyCase, std::optional<std::int64_t> nextTriageSeconds,
                                   QObject* parent)
    : QObject(parent), case_(std::move(emergencyCase)), nextTriageSeconds_(nextTriageSeconds) {
    ageGroup_ = tew_score::ageGroupOf(case_.patient ? case_.patient->age : std::nullopt);
    // Deferred to the event loop, so the creator can connect to the signal before the first load
    // emits it.
    QTimer::singleShot(0, this, [this] { getScoreData(); });
}

const std::vector<DropdownItem>& TewScoreProvider::ageGroups() const {
    static const std::vector<DropdownItem> items = {{tew_score::kAgeInfant, tew_score::kAgeInfant},
                                                    {tew_score::kAgeChild, tew_score::kAgeChild},
                                                    {tew_score::kAgeOlder, tew_score::kAgeOlder}};
    return items;
}

bool TewScoreProvider::canSave() const { return !choices_.empty() && loadError_.isEmpty() && !saving_; }

void TewScoreProvider::getScoreData(const QString& file) {
    const QString path = file.isEmpty() ? assetPath(assetFile()) : file;
    QFile in(path);
    // Old data and error are dropped first, so after a failed read takeRows leaves the card
    // without rows.
    scoreData_ = Json();
    loadError_.clear();
    if (!in.open(QIODevice::ReadOnly)) {
        loadError_ = QStringLiteral("Cannot read ") + path;
    } else {
        Json decoded = parseJsonOrDiscarded(in.readAll().toStdString());
        if (!decoded.is_object() || !decoded.contains("scoreData") || !decoded["scoreData"].is_object())
            loadError_ = QStringLiteral("Not a score table: ") + path;
        else
            scoreData_ = std::move(decoded);
    }
    takeRows();
    emit changed();
}

void TewScoreProvider::takeRows() {
    rows_.clear();
    if (!scoreData_.is_object()) return;
    const Json& groups = scoreData_["scoreData"];
    // With no age group chosen the card is empty, which is not an error.
    if (ageGroup_.isEmpty()) return;
    const auto group = groups.find(ageGroup_.toStdString());
    if (group == groups.end() || !group->is_object()) {
        loadError_ = QStringLiteral("No rows for ") + ageGroup_;
        return;
    }
    for (const auto& [name, cells] : group->items()) {
        QStringList texts;
        // A cell that is not text becomes an empty string and still counts, so the columns after
        // it keep their places and points.
        if (cells.is_array())
            for (const Json& cell : cells) texts << (cell.is_string() ? QString::fromStdString(cell.get<std::string>()) : QString());
        if (texts.size() != tew_score::kValueColumns) {
            // One malformed row discards the rows already taken, so a partial card is not shown.
            rows_.clear();
            loadError_ = QStringLiteral("A row without seven cells: ") + QString::fromStdString(name);
            return;
        }
        rows_.emplace_back(QString::fromStdString(name), std::move(texts));
    }
}

void TewScoreProvider::setAge(const std::optional<QString>& group) {
    ageGroup_ = group.value_or(QString());
    takeRows();
    emit changed();
}

void TewScoreProvider::changeSelection(const QString& parameter, int column, const QString& text) {
    // A new choice replaces the row's earlier one, so a row counts once in the total.
    choices_[parameter] = ScoreKey{column, text, tew_score::pointsOf(column)};
    // A level picked by hand belonged to the old total, so it is dropped before the colour is
    // worked out again.
    pickedLevel_.reset();
    calculateTotalScore();
    emit changed();
}

void TewScoreProvider::calculateTotalScore() {
    int total = 0;
    // Choices worth 3, 2 and 0 points total 5, which is level 4.
    for (const auto& [name, choice] : choices_) total += choice.points;
    totalScore_ = total;
    calculateTriageColor();
    emit changed();
}

void TewScoreProvider::calculateTriageColor() { triageColor_ = tew_score::colorOf(tew_score::levelOf(totalScore_)); }

void TewScoreProvider::onChoseColor(Argb color) {
    triageColor_ = color;
    // The total stays as it is; the picked level travels beside it into the body.
    pickedLevel_ = tew_score::levelOfColor(color);
    emit changed();
}

bool TewScoreProvider::validateInput(const QString& typed, const QString& cellText) {
    const auto outcome = tew_score::validateInput(typed, cellText);
    if (!outcome.toast.isEmpty()) (void)Ports::popup().error(outcome.toast);
    return outcome.ok;
}

QCoro::Task<std::optional<EmergencyTriageQueue>> TewScoreProvider::updatePatient() {
    if (!canSave()) co_return std::nullopt;
    // Set before the request is sent, so a second call during the wait fails canSave and returns
    // at once.
    saving_ = true;
    emit changed();
    // The body is a local of the coroutine, so the reference passed to the request stays valid
    // while it is suspended.
    const auto body = tew_score::buildBody(
        case_, {choices_, totalScore_, pickedLevel_, Clock::now(), nextTriageSeconds_});
    const QPointer<TewScoreProvider> self(this);
    auto reply = co_await EmergencyRepoImpl::instance().createTriageQueue(body);
    // The provider may be gone after the wait, so no member is touched before this test.
    if (!self) co_return std::nullopt;
    // Cleared on success and failure alike, before the signal, so listeners see that saving is
    // possible again.
    saving_ = false;
    emit changed();
    if (reply.isSuccess && reply.result) co_return std::move(reply.result);
    co_await Ports::popup().error(replyMessageOr(reply, QStringLiteral("Error")));
    co_return std::nullopt;
}

} // namespace his

#include "moc_tew_score_provider.cpp"
