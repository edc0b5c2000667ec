/*
 * Holds the state behind the profile menu, announces its changes with changed(), and has the
 * picture upload beside it. The practitioner shown at first is the one the application already
 * has, replaced when the loaded one arrives. Clearing the cache and logging out are coroutines
 * that the menu may not outlive, so they watch it through a QPointer made before the first wait.
 * The upload functions are free functions and share none of that state.
 */
#include "core/app/profile_menu_provider.h"

#include <nlohmann/json.hpp>

#include <QPointer>

#include "core/app/app_provider.h"
#include "core/app/session_exit.h"
#include "core/base/json_parse.h"
#include "core/directory/practitioner.h"
#include "core/net/pms_api.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {

const std::vector<ProfileMenuProvider::Language>& ProfileMenuProvider::languages() {
    static const std::vector<Language> list{
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("assets/svg/language/en.svg")},
        {QStringLiteral("mn"), QStringLiteral("Монгол"), QStringLiteral("assets/svg/language/mn.svg")},
    };
    return list;
}

ProfileMenuProvider::ProfileMenuProvider(AppProvider* app, ProfileMenuView* view, QObject* parent)
    : QObject(parent), app_(app), view_(view), language_(Translator::instance().language()) {
    if (app_) {
        practitioner_ = app_->loggedPractitioner();
        (void)loadPractitioner();
    }
}

QCoro::Task<void> ProfileMenuProvider::loadPractitioner() {
    const LoadSlot::Ticket ticket = practitionerSlot_.begin();
    auto found = co_await app_->getLoggedUser();
    // A ticket that no longer holds, or an answer without a practitioner, leaves the earlier value
    // in place. The ticket is tested before any member is touched.
    if (!ticket || !found) co_return;
    practitioner_ = std::move(found);
    emit changed();
}

QString ProfileMenuProvider::headline() const {
    // Without a practitioner the headline is " ()", with the blank in front.
    const std::string name = practitioner_ ? practitioner_->fullName() : std::string();
    const std::string code = practitioner_ ? practitioner_->code.value_or("") : std::string();
    return QString::fromStdString(name + " (" + code + ")");
}

QString ProfileMenuProvider::imagePath() const {
    return practitioner_ ? QString::fromStdString(practitioner_->imagePath.value_or("")) : QString();
}

const ProfileMenuProvider::Language& ProfileMenuProvider::currentLanguageEntry() const {
    for (const auto& l : languages())
        if (l.code == language_) return l;
    // A code outside the list shows the first entry, "en". The reference stays valid because the
    // list is static.
    return languages().front();
}

void ProfileMenuProvider::setLanguageListOpen(bool open) {
    if (listOpen_ == open) return;
    listOpen_ = open;
    emit changed();
}

void ProfileMenuProvider::chooseLanguage(const QString& code) {
    if (app_) app_->changeLanguage(code);
    if (Injector::instance().hasSharedPref()) sharedPref().setLanguage(code.toStdString());
    language_ = code;
    emit changed();
}

QCoro::Task<bool> ProfileMenuProvider::clearCache() {
    const QPointer<ProfileMenuProvider> self(this);
    if (!view_) co_return false;
    const std::optional<bool> answer = co_await view_->confirm(QStringLiteral("Are you sure you want to clear cache?"));
    // A question closed without an answer stops here just as a "no" does. self is tested before
    // view_ is read again, since the menu may have gone during the question.
    if (!self || answer != true) co_return false;
    SessionExit::clearCache();
    view_->showSuccess(translate("Cache cleared"));
    co_return true;
}

QCoro::Task<void> ProfileMenuProvider::logOut() {
    const QPointer<ProfileMenuProvider> self(this);
    AppProvider* app = app_;
    co_await SessionExit::logOut();
    if (self && app) SessionExit::leaveForWelcome(*app);
}

namespace {
namespace HIS_LOCAL {
// With the key "fileName", {"fileName":"a.png"} gives a.png, while a number under that key or an
// array as the reply gives nothing.
std::optional<std::string> replyText(const std::string& replyBody, const char* key) {
    const Json reply = parseJsonOrDiscarded(replyBody);
    if (!reply.is_object()) return std::nullopt;
    const auto value = reply.find(key);
    if (value == reply.end() || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}
} // namespace HIS_LOCAL
} // namespace

std::optional<std::string> uploadedFileName(const std::string& replyText) {
    return HIS_LOCAL::replyText(replyText, "fileName");
}

QCoro::Task<ResponseHelper<std::string>> uploadPicture(PickedFile file) {
    std::vector<PickedFile> files;
    files.push_back(std::move(file));
    const ResponseHelper<> reply = co_await PmsApi::uploadFiles(std::move(files));
    // The result starts from the reply's meta, so both outcomes below change only what differs.
    ResponseHelper<std::string> out(reply.meta());
    if (!reply.isSuccess) {
        // The upload answer carries the status text; the server's own message says more.
        if (auto message = HIS_LOCAL::replyText(reply.body.value_or(""), "message")) out.message = std::move(message);
        co_return out;
    }
    out.result = uploadedFileName(reply.body.value_or(""));
    // A successful upload whose reply names no file goes to fail(), so that the missing name is
    // reported with a reason.
    if (!out.result) out.fail("type error: the upload reply has no \"fileName\"");
    co_return out;
}

} // namespace his

#include "moc_profile_menu_provider.cpp"
