/*
 * Holds the uploaded files of one visit next to the picked files that still wait for upload. A
 * picked file passes choose, may get another description and leaves the waiting list through
 * uploadFile or remove; a successful upload then reads the visit's list again. The file name ties
 * the waiting list, the descriptions and the selection together, so it has to stay unique among
 * the chosen files.
 */
#include "core/emr/uploaded_files_state.h"

#include <algorithm>
#include <exception>

#include <QPointer>

#include "core/app/session_repos.h"
#include "core/app/ui_ports.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/emr/emr_provider.h"
#include "core/emr/record_files.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {

UploadedFilesState::UploadedFilesState(std::string visitId, std::function<void(int)> onCount, QObject* parent)
    : QObject(parent), visitId_(std::move(visitId)), onCount_(std::move(onCount)) {
    (void)getFiles();
}

std::string UploadedFilesState::descriptionOf(const QString& name) const {
    const auto it = descriptions_.find(name);
    return it == descriptions_.end() ? std::string() : it->second;
}

QCoro::Task<void> UploadedFilesState::getFiles() {
    const LoadSlot::Ticket ticket = filesSlot_.begin();
    std::vector<FileExamItem> listed = co_await visitFiles(visitId_, VisitFilesOrder::picturesFirst);
    // Tested before any member is written, so an answer whose ticket no longer holds changes
    // neither the list nor the count.
    if (!ticket) co_return;
    files_ = std::move(listed);
    if (onCount_) onCount_(int(files_.size()));
    emit changed();
}

bool UploadedFilesState::choose(const PickedFile& file) {
    // Compares the name alone: two different files both called "scan.pdf" would share one
    // description, and remove would drop both.
    const bool named = std::any_of(chosen_.begin(), chosen_.end(),
                                   [&](const PickedFile& c) { return c.name == file.name; });
    if (named) {
        Ports::popup().info(QStringLiteral("File already chosen"));
        return false;
    }
    if (aboveSizeLimit(file.size, kSizeLimitMb)) {
        Ports::popup().info(fileSizeLimitText(kSizeLimitMb));
        return false;
    }
    chosen_.push_back(file);
    descriptions_[file.name] = file.name.toStdString();
    selected_ = file.name;
    emit changed();
    return true;
}

void UploadedFilesState::select(const QString& name) {
    selected_ = name;
    emit changed();
}

void UploadedFilesState::clearSelection() {
    selected_.reset();
    emit changed();
}

// The description entry stays behind; choosing a file of that name again resets it to the name.
void UploadedFilesState::remove(const QString& name) {
    std::erase_if(chosen_, [&](const PickedFile& c) { return c.name == name; });
    if (selected_ == name) selected_.reset();
    emit changed();
}

// Emits no changed(), so a view that shows the description elsewhere is not told of the edit.
void UploadedFilesState::rename(const QString& name, std::string description) {
    descriptions_[name] = std::move(description);
}

QCoro::Task<bool> UploadedFilesState::uploadFile(PickedFile file) {
    // One upload at a time: a second call during a running one returns false without a popup.
    if (uploading_) co_return false;
    uploading_ = true;
    emit changed();
    // The state may be destroyed during the upload. The QPointer shows that afterwards, and until
    // it is tested only locals and the by-value file may be used.
    QPointer<UploadedFilesState> self(this);
    // Named values only around the awaits: g++ 12 mishandles temporaries there.
    const std::string description = descriptionOf(file.name);
    const std::string creator = loggedUserPractitionerId();
    ResponseHelper<> reply;
    try {
        reply = co_await FileRepoImpl::uploadExamFile(visitId_, description, creator, file);
    } catch (const std::exception& e) {
        // An exception becomes a failed reply, so it takes the same path as a server refusal and
        // uploading_ is still reset.
        reply.fail(e.what());
    }
    if (!self) co_return reply.isSuccess;
    // Reset before the popup is awaited, so an open error message does not block the next upload.
    uploading_ = false;
    if (!reply.isSuccess) {
        emit changed();
        const QString message = replyMessageOr(reply, QStringLiteral("Error"));
        co_await Ports::popup().error(message);
        co_return false;
    }
    Notifier::success(translate("Uploaded"));
    std::erase_if(chosen_, [&](const PickedFile& c) { return c.name == file.name; });
    selected_.reset();
    emit changed();
    // The result stays true however this reload ends, because the file is already stored.
    co_await getFiles();
    co_return true;
}

// A server refusal and an exception both give false without a popup; the caller has to tell the
// user.
QCoro::Task<bool> UploadedFilesState::saveDescription(std::string name, std::string description) {
    if (description.empty()) {
        Notifier::error(translate("Name_cannot_be_empty"));
        co_return false;
    }
    try {
        const auto reply = co_await FileRepoImpl::updateExamFileDescription(visitId_, name, description);
        co_return reply.isSuccess;
    } catch (const std::exception& e) {
        diag::print(std::string("File description not sent: ") + e.what());
        co_return false;
    }
}

} // namespace his

#include "moc_uploaded_files_state.cpp"
