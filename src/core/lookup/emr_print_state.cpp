/*
 * Gathers the data for printing an examination in one coroutine started by the constructor, and
 * holds the user's choice of files beside it. init() does the local reads first and then awaits
 * three loads in turn. The visit's files must come before the study pictures, because getFiles()
 * replaces the list while getStudyImages() appends to it. After a wait, a ticket or a QPointer
 * tells whether the object may still be touched.
 */
#include "core/lookup/emr_print_state.h"

#include <algorithm>
#include <exception>

#include <QFile>

#include "core/base/log.h"
#include "core/base/string_extensions.h"
#include "core/emr/emr_provider.h"
#include "core/emr/record_files.h"
#include "core/lookup/visit_lookups.h"
#include "core/app/session_repos.h"
#include "core/store/asset_root.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A font that cannot be opened is logged and gives empty bytes, so the loading goes on without it.
QByteArray assetBytes(const char* path) {
    QFile file(assetPath(QString::fromLatin1(path)));
    if (!file.open(QIODevice::ReadOnly)) {
        diag::print(std::string("Print font not read: ") + path);
        return {};
    }
    return file.readAll();
}

// Entries made in getStudyImages() carry only a media type and a name, so these two fields
// identify a file.
bool sameFile(const FileExamItem& a, const FileExamItem& b) { return a.name == b.name && a.mediaType == b.mediaType; }

// Empty text is refused separately, since all_of is true for an empty range.
bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace HIS_LOCAL
} // namespace

EmrPrintState::EmrPrintState(std::string visitId, std::string patientId, EmrProvider* record, QObject* parent)
    : QObject(parent), visitId_(std::move(visitId)), patientId_(std::move(patientId)), record_(record) {
    // Not awaited: each step checks that the holder is still there.
    (void)init();
}

QCoro::Task<void> EmrPrintState::init() {
    // A second init() takes a new ticket; the earlier run then stops at its next check and leaves
    // ending the load to the newer one.
    const LoadSlot::Ticket ticket = loads_.begin();
    loading_ = true;
    loadOrganization();
    loadFonts();
    co_await getFiles();
    if (!ticket) co_return;
    co_await getChiefComplaint();
    if (!ticket) co_return;
    co_await getStudyImages();
    if (!ticket) co_return;
    loading_ = false;
    emit changed();
}

void EmrPrintState::loadOrganization() {
    // An exception let through here would end init() early, and loading_ would stay true.
    try {
        if (const auto stored = sharedPref().getLoggedOrganization()) organization_ = Organization::fromJson(*stored);
    } catch (const std::exception& e) {
        diag::print(std::string("Logged organization not read: ") + e.what());
    }
}

void EmrPrintState::loadFonts() {
    fontRegular_ = HIS_LOCAL::assetBytes("fonts/Manrope-Regular.ttf");
    fontBold_ = HIS_LOCAL::assetBytes("fonts/Manrope-Bold.ttf");
}

QCoro::Task<void> EmrPrintState::getFiles() {
    // The QPointer turns null if the object is deleted during the wait, so it is checked before
    // files_ is touched.
    QPointer<EmrPrintState> self(this);
    std::vector<FileExamItem> listed = co_await visitFiles(visitId_, VisitFilesOrder::examinationFirst);
    if (!self) co_return;
    files_ = std::move(listed);
    emit changed();
}

QCoro::Task<void> EmrPrintState::getChiefComplaint() {
    QPointer<EmrPrintState> self(this);
    Json data = co_await Helper::getVisitMainOpenEhrData(patientId_, visitId_);
    if (!self) co_return;
    // A text key cannot be set on an array or a plain value, so such data is replaced by an empty
    // object first.
    if (!data.is_object()) data = Json::object();
    // record_ may have gone during the wait; the key is then still written, holding null.
    data["descriptions"] = record_ ? Json(record_->emdDescription()) : Json();
    mainData_ = std::move(data);
}

std::optional<std::string> EmrPrintState::imageId() const {
    if (!record_) return std::nullopt;
    if (const auto& study = record_->study()) {
        // An empty uid counts as missing, and the patient's number is tried next.
        if (study->studyInstanceUid && !study->studyInstanceUid->empty()) return study->studyInstanceUid;
    }
    const auto& patient = record_->patient();
    if (!patient || !patient->nationalityId || patient->nationalityId->empty()) return std::nullopt;
    std::string digits = StringExtensions::nationalityIdToNumber(*patient->nationalityId);
    if (!HIS_LOCAL::allDigits(digits)) return std::nullopt;
    return digits;
}

QCoro::Task<void> EmrPrintState::getStudyImages() {
    const std::optional<std::string> id = imageId();
    if (!id) co_return;
    QPointer<EmrPrintState> self(this);
    try {
        const auto reply = co_await FileRepoImpl::instance().studyImages(*id);
        if (!self || !reply.isSuccess || !reply.result) co_return;
        // Each address becomes the name of an entry, so toggle() and isChosen() treat a picture
        // like a visit file. A second call without getFiles() before it appends the pictures
        // again.
        for (const std::string& address : *reply.result) {
            FileExamItem picture;
            picture.mediaType = "image";
            picture.name = address;
            files_.push_back(std::move(picture));
        }
        emit changed();
    } catch (const std::exception& e) {
        diag::print(std::string("Study pictures not read: ") + e.what());
    }
}

// The list holds copies in the order of ticking; a file unticked and ticked again moves to the
// end.
void EmrPrintState::toggle(const FileExamItem& file) {
    const auto it = std::find_if(chosen_.begin(), chosen_.end(),
                                 [&](const FileExamItem& c) { return HIS_LOCAL::sameFile(c, file); });
    if (it == chosen_.end())
        chosen_.push_back(file);
    else
        chosen_.erase(it);
    emit changed();
}

bool EmrPrintState::isChosen(const FileExamItem& file) const {
    return std::any_of(chosen_.begin(), chosen_.end(),
                       [&](const FileExamItem& c) { return HIS_LOCAL::sameFile(c, file); });
}

} // namespace his

#include "moc_emr_print_state.cpp"
