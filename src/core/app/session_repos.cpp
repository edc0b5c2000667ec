/*
 * Supplies the shared repository instances and the file calls whose replies need their own
 * parsing. A file call builds its address, awaits the raw reply, and hands it to a plain function
 * that turns the JSON into a typed list. Parsing errors do not leave those functions: they come
 * back as a failed answer.
 */
#include "core/app/session_repos.h"

#include <stdexcept>

#include "core/base/json_parse.h"
#include "core/directory/practitioner_bodies.h"
#include "core/app/notification_item.h"
#include "core/app/session_endpoints.h"
#include "core/app/auth_records.h"
#include "core/directory/registry_records.h"
#include "core/store/env.h"

namespace his {

AuthRepoImpl& AuthRepoImpl::instance() {
    // Built at the first call, once even when threads race for it; the other repositories follow
    // the same pattern.
    static AuthRepoImpl repo;
    return repo;
}


void AuthRepoImpl::registerUser() { throw std::logic_error("register is not implemented"); }


MainRepoImpl& MainRepoImpl::instance() {
    static MainRepoImpl repo;
    return repo;
}



NotificationRepoImpl& NotificationRepoImpl::instance() {
    static NotificationRepoImpl repo;
    return repo;
}




FileRepoImpl& FileRepoImpl::instance() {
    static FileRepoImpl repo;
    return repo;
}

namespace {
// The reply text as an array of objects; throws when it is anything else.
Json fileRepoObjects(const ResponseHelper<>& r) {
    // A reply without a body is parsed as empty text, which is not valid JSON, so it ends as a
    // format error and not as an empty list.
    const Json list = parseJsonOrThrow(r.body.value_or(""));
    if (!list.is_array()) throw std::runtime_error("type error: the reply is not a list");
    for (const auto& e : list)
        if (!e.is_object()) throw std::runtime_error("type error: a list element is not an object");
    return list;
}
} // namespace

namespace {
// The image addresses of a study reply (coroutine bodies stay free of parsing: g++ 12).
ResponseHelper<std::vector<std::string>> fileRepoImageUrls(const ResponseHelper<>& raw) {
    ResponseHelper<std::vector<std::string>> out(raw.meta());
    // Gives the result an empty list before any return, so that callers can read it after a
    // refusal and the loop below has something to append to.
    out.result.emplace();
    if (!raw.isSuccess) return out;
    try {
        const std::string base = Env::value("BASE_URL");
        // The two parts are joined as they are, with no slash added between them.
        for (const auto& e : fileRepoObjects(raw)) out.result->push_back(base + e.at("url").get<std::string>());
    } catch (const std::exception& error) {
        // Drops what was collected before the error: if the third of five elements has no url, the
        // first two are not returned either.
        out.result->clear();
        out.fail(error.what());
    }
    return out;
}

ResponseHelper<std::vector<FileExamItem>> fileRepoExamItems(const ResponseHelper<>& raw) {
    ResponseHelper<std::vector<FileExamItem>> out(raw.meta());
    out.result.emplace();
    if (!raw.isSuccess) return out;
    try {
        for (const auto& e : fileRepoObjects(raw)) out.result->push_back(FileExamItem::fromJson(e));
    } catch (const std::exception& error) {
        out.result->clear();
        out.fail(error.what());
    }
    return out;
}
} // namespace

namespace {
// The address is taken by value so that the coroutine owns it across the await; a reference to the
// caller's temporary would dangle.
QCoro::Task<ResponseHelper<std::vector<std::string>>> fileRepoImageList(std::string url) {
    const auto raw = co_await BaseRepo::send(BaseRepo::request(std::string("GET"), url));
    co_return fileRepoImageUrls(raw);
}
} // namespace

QCoro::Task<ResponseHelper<std::vector<std::string>>> FileRepoImpl::studyImages(const std::string& studyId) {
    return fileRepoImageList(endpoint("BASE_URL/images/{}", {studyId}));
}

QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> FileRepoImpl::examList(std::string url) {
    const auto raw = co_await send(request(std::string("GET"), url));
    co_return fileRepoExamItems(raw);
}

QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> FileRepoImpl::getBase64Items(const std::string& key) {
    return examList(endpoint("BASE_URL/file/exam/list/base64/{}", {key}));
}

QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> FileRepoImpl::getExamItems(const std::string& key) {
    return examList(endpoint("BASE_URL/file/exam/list/{}", {key}));
}

} // namespace his
