/*
 * Gathers a visit's files with two requests, one awaited after the other, and joins them into one
 * list. Both go through a helper that turns an unsuccessful reply or a standard exception into an
 * empty list, so losing one kind still returns the other. The order argument decides only which
 * request goes first.
 */
#include "core/emr/record_files.h"

#include <exception>

#include "core/app/session_repos.h"
#include "core/base/log.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QCoro::Task<std::vector<FileExamItem>> listed(QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> request) {
    try {
        auto reply = co_await std::move(request);
        if (reply.isSuccess && reply.result) co_return std::move(*reply.result);
    } catch (const std::exception& e) {
        diag::print(std::string("Visit files not read: ") + e.what());
    }
    co_return std::vector<FileExamItem>{};
}

} // namespace HIS_LOCAL
} // namespace

std::string endoscopyKey(const std::string& visitId) { return visitId + "_endoscopy"; }

QCoro::Task<std::vector<FileExamItem>> visitFiles(std::string visitId, VisitFilesOrder order) {
    FileRepoImpl& files = FileRepoImpl::instance();
    std::vector<FileExamItem> examination, pictures;
    if (order == VisitFilesOrder::picturesFirst) {
        pictures = co_await HIS_LOCAL::listed(files.getBase64Items(endoscopyKey(visitId)));
        examination = co_await HIS_LOCAL::listed(files.getExamItems(visitId));
    } else {
        examination = co_await HIS_LOCAL::listed(files.getExamItems(visitId));
        pictures = co_await HIS_LOCAL::listed(files.getBase64Items(endoscopyKey(visitId)));
    }
    // The result's order is fixed here: with 2 examination files and 3 pictures, the pictures take
    // indexes 2 to 4 even when they were read first.
    examination.insert(examination.end(), std::make_move_iterator(pictures.begin()),
                       std::make_move_iterator(pictures.end()));
    co_return examination;
}

} // namespace his
