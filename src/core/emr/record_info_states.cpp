#include "core/emr/record_info_states.h"

#include <exception>

#include "core/base/log.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/record_files.h"

namespace his {

UploadedFilesState::UploadedFilesState(std::string visitId, std::function<void(int)> onCount, QObject* parent)
    : QObject(parent), visitId_(std::move(visitId)), onCount_(std::move(onCount)) {
    (void)getFiles();
}

QCoro::Task<void> UploadedFilesState::getFiles() {
    const LoadSlot::Ticket ticket = filesSlot_.begin();
    std::vector<FileExamItem> listed = co_await visitFiles(visitId_, VisitFilesOrder::picturesFirst);
    if (!ticket) co_return;
    files_ = std::move(listed);
    if (onCount_) onCount_(int(files_.size()));
    emit changed();
}

EncounterSmallInfoState::EncounterSmallInfoState(std::string id, QObject* parent)
    : QObject(parent), id_(std::move(id)) {
    (void)getEncounter();
}

QCoro::Task<void> EncounterSmallInfoState::getEncounter() {
    const LoadSlot::Ticket ticket = encounterSlot_.begin();
    try {
        auto reply = co_await EncounterRepoImpl::instance().getEncounter(id_);
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        encounter_ = std::move(reply.result);
        emit changed();
    } catch (const std::exception& e) {
        diag::print(std::string("Encounter not read: ") + e.what());
    }
}

} // namespace his

#include "moc_record_info_states.cpp"
