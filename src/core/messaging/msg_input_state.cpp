/*
 * Keeps the draft of a message and takes it through one send at a time. sendMessage checks
 * canSend, copies what it needs, posts it, then cuts the sent part out of the draft and hands the
 * new message's id to the DiscussProvider. The draft may change while the post is under way, so
 * the steps after the wait work with the copies taken before it.
 */
#include "core/messaging/msg_input_state.h"

#include <algorithm>
#include <cctype>

#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/base/notifier.h"
#include "core/base/string_extensions.h"
#include "core/messaging/discuss_provider.h"
#include "core/messaging/mail_repo.h"
#include "core/net/guarded_reply.h"
#include "core/store/translator.h"
#include "core/templates/template_bodies.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Empty text counts as blank, since all_of is true for an empty range. The unsigned char parameter
// matters: std::isspace is undefined for negative values, which bytes of non-ASCII text can be
// where char is signed.
bool onlyBlanks(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

CreateBodyMessage messageBody(std::int64_t author, std::int64_t channel, const std::string& text) {
    CreateBodyMessage body(author, channel);
    body.body = text;
    return body;
}

} // namespace HIS_LOCAL
} // namespace

MsgInputState::MsgInputState(DiscussProvider* discuss, QObject* parent) : QObject(parent), discuss_(discuss) {}

void MsgInputState::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    emit changed();
}

bool MsgInputState::canSend() const {
    return discuss_ && discuss_->currentPartnerId() && discuss_->activeChannel() && !sending_ &&
           !HIS_LOCAL::onlyBlanks(text_);
}

// A body that is not JSON ends at the object check, as a discarded value is no object. The id may
// be a string or a number: {"id": "42"} and {"id": 42} both read as 42.
std::int64_t MsgInputState::postedId(const std::string& replyBody) {
    const Json reply = parseJsonOrDiscarded(replyBody);
    if (!reply.is_object()) return 0;
    const auto id = reply.find("id");
    if (id == reply.end()) return 0;
    return StringExtensions::toInt(id->is_string() ? id->get<std::string>() : textForm(*id));
}

// With "Hi" sent, a draft of "Hi\nthere" leaves "there" and "Hi" leaves "". A draft edited to
// "Hello" no longer begins with "Hi" and stays whole.
std::string MsgInputState::withoutSent(const std::string& text, const std::string& sent) {
    if (text.compare(0, sent.size(), sent) != 0) return text;
    std::string rest = text.substr(sent.size());
    // The line break typed between the sent text and what followed goes with it.
    if (!rest.empty() && rest.front() == '\n') rest.erase(0, 1);
    return rest;
}

QCoro::Task<void> MsgInputState::sendMessage() {
    if (!canSend()) co_return;
    const LoadSlot::Ticket ticket = sendSlot_.begin();
    // Taken before the wait, so that afterwards it tells whether the channel the text was posted
    // to is still the active one.
    const std::optional<LoadSlot::Ticket> channel = discuss_->activeChannelTicket();
    const std::string sent = text_;
    const CreateBodyMessage body =
        HIS_LOCAL::messageBody(*discuss_->currentPartnerId(), discuss_->activeChannel()->getId(), sent);
    // Set before the first suspension, so a second call made during the post fails canSend and
    // cannot send the same text twice.
    sending_ = true;
    emit changed();
    ResponseHelper<NoResult> reply = co_await guardedReply(MailRepoImpl::instance().createMessage(body));
    // Checked before any member is touched, because this object may have gone during the wait.
    if (!ticket) co_return;
    sending_ = false;
    if (!reply.isSuccess) {
        emit changed();
        co_return;
    }
    const std::int64_t id = postedId(reply.body.value_or(""));
    // Cut from the current draft rather than cleared, since setText stays open while the post
    // runs.
    text_ = withoutSent(text_, sent);
    emit changed();
    // A reply for a channel left (or a screen gone) appends nothing.
    if (discuss_ && channel && *channel) {
        // The parentheses matter: this is one element holding id, while braces would make a list
        // of two, 1 and id.
        std::vector<std::int64_t> ids(1, id);
        discuss_->onSentMessage(std::move(ids));
    }
}

bool MsgInputState::chooseFile(std::vector<PickedFile> chosen) {
    if (chosen.empty()) return true;
    // All sizes are checked before any file is moved, which keeps the choice all or nothing. The
    // limit itself passes: 2097152 bytes is accepted, 2097153 is not.
    const bool tooLarge =
        std::any_of(chosen.begin(), chosen.end(), [](const PickedFile& f) { return f.size > kMaxFileBytes; });
    if (tooLarge) {
        Notifier::error(translate("File_size_must_be_less_than_2MB"));
        return false;
    }
    for (auto& file : chosen) files_.push_back(std::move(file));
    emit changed();
    return true;
}

void MsgInputState::removeFile(int index) {
    // The size is cast to int so that a negative index is compared as negative. An index out of
    // range changes nothing and sends no signal.
    if (index < 0 || index >= static_cast<int>(files_.size())) return;
    files_.erase(files_.begin() + index);
    emit changed();
}

} // namespace his

#include "moc_msg_input_state.cpp"
