/*
 * Turns an encounter into label and text pairs for display, and holds one encounter read by its
 * id. The holder's constructor starts the read without waiting; until a successful reply is stored
 * and signalled, the encounter stays empty.
 */
#include "core/emr/record_info_states.h"

#include <exception>

#include "core/app/table/table_row.h"
#include "core/base/log.h"
#include "core/emr/encounter_repo.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {

std::vector<std::pair<const char*, QString>> encounterSummaryLines(const Encounter& e) {
    const auto q = [](const std::optional<std::string>& text) { return QString::fromStdString(text.value_or("")); };
    QString status;
    // A status the table has no label for falls back to its raw code, which then goes through the
    // translator like a label would.
    if (e.status) status = translate(statusMap().label(*e.status).value_or(QString::fromStdString(*e.status)));
    return {
        {"Practitioner", e.practitioner ? QString::fromStdString(e.practitioner->fullName()) : QString()},
        {"Purpose", q(e.purpose)},
        {"Duration", QString::fromStdString(e.getDuration())},
        {"Outcome", q(e.outcome)},
        {"Status", status},
        {"Location", q(nested(e.location, &Location::name))},
        {"Episode", q(nested(e.episode, &Episode::title))},
    };
}

EncounterSmallInfoState::EncounterSmallInfoState(std::string id, QObject* parent)
    : QObject(parent), id_(std::move(id)) {
    (void)getEncounter();
}

QCoro::Task<void> EncounterSmallInfoState::getEncounter() {
    const LoadSlot::Ticket ticket = encounterSlot_.begin();
    try {
        auto reply = co_await EncounterRepoImpl::instance().getEncounter(id_);
        // The ticket is tested first after the await, so a read whose ticket no longer holds ends
        // before it touches a member.
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        encounter_ = std::move(reply.result);
        emit changed();
    } catch (const std::exception& e) {
        diag::print(std::string("Encounter not read: ") + e.what());
    }
}

} // namespace his

#include "moc_record_info_states.cpp"
