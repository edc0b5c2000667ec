/*
 * Holds the values of a form, decides which conditional cells show, and sends the values as a
 * create or an update. Edits go through change, which runs the form's callback and starts a
 * delayed visibility check; store does neither. A save validates, builds the body, derives the
 * address from it and then awaits the reply. Success closes a dialog, or returns any other form to
 * its initial values.
 */
#include "core/app/form/app_form_state.h"

#include <QPointer>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/base/notifier.h"
#include "core/net/endpoint.h"
#include "core/net/pms_api.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A record chosen in a search cell travels as the JSON text of its map.
std::optional<Json> decodedRecord(const QString& value) {
    // Plain text, broken JSON and JSON other than a map all give nothing, which lets
    // chooseSuggestion fall back to using the value as it is.
    if (value.isEmpty()) return std::nullopt;
    JsonParsed parsed = parseJsonLimited(value.toStdString());
    if (!parsed.ok() || !parsed.value.is_object()) return std::nullopt;
    return std::move(parsed.value);
}

// The id of an update: the text of the body's "id"; none when it is missing, null or empty.
std::optional<std::string> recordId(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    const auto it = body.find("id");
    if (it == body.end() || it->is_null()) return std::nullopt;
    std::string text = textForm(*it);
    if (text.empty()) return std::nullopt;
    return text;
}

// Where a save goes: the address, or for an update the address and the record's id as one
// encoded segment; none for an update without an id.
std::optional<std::string> saveAddress(const AppFormSetup& setup, const Json& body) {
    // A create without a configured address yields empty text, not nothing; nothing is kept for an
    // update that lacks its id.
    const std::string address = setup.url.value_or("");
    if (!setup.isUpdate) return address;
    const auto id = recordId(body);
    if (!id) return std::nullopt;
    return endpoint(address + "/{}", {*id});
}

} // namespace HIS_LOCAL
} // namespace

AppFormState::AppFormState(AppFormView& view, AppFormSetup setup, std::vector<FormCellCondition> conditions,
                           QObject* parent)
    : QObject(parent),
      view_(view),
      setup_(std::move(setup)),
      conditions_(std::move(conditions)),
      values_(setup_.initialValues),
      visibilityTimer_(new DelayTimer(this)) {
    // Single-shot, so the check does not repeat until another change starts the timer.
    visibilityTimer_->setSingleShot(true);
    visibilityTimer_->setInterval(kVisibilityDelay);
    connect(visibilityTimer_, &DelayTimer::timeout, this, [this] { visibleCheckAllItems(); });
    // Run at once, so the conditions already apply to the initial values before the first edit.
    visibleCheckAllItems();
}

AppFormState::~AppFormState() = default;

// A cell without a condition has no entry in the map and counts as shown.
bool AppFormState::isShown(const std::string& cellKey) const {
    const auto it = visible_.find(cellKey);
    return it == visible_.end() || it->second;
}

bool AppFormState::visibilityCheckPending() const { return visibilityTimer_->isActive(); }

// Visibility follows later, through the timer, so a listener to this notification may still read
// the previous state from isShown.
void AppFormState::change(const std::string& key, FormValue value) {
    values_.set(key, std::move(value));
    if (setup_.onChanged) setup_.onChanged(values_);
    visibilityTimer_->start();
    emit changed();
}

void AppFormState::store(const std::string& key, FormValue value) {
    values_.set(key, std::move(value));
    emit changed();
}

void AppFormState::chooseOption(const std::string& key, const std::optional<std::string>& objectKey,
                                const std::optional<QString>& code) {
    // The parsed option is set before change runs, so the callback sees both values together. A
    // missing or unparsable code stores null under the object key.
    if (objectKey) {
        const auto parsed = code ? parseJsonLimited(code->toStdString()) : JsonParsed{};
        values_.set(*objectKey, parsed.ok() ? parsed.value : Json());
    }
    change(key, code ? FormValue(code->toStdString()) : FormValue());
}

void AppFormState::chooseSuggestion(const std::string& key, const std::optional<std::string>& objectKey,
                                    const AutocompleteItem& item) {
    // The visible text is kept beside the value under a derived key: for "doctor" it is
    // "doctor|LABEL".
    values_.set(key + "|LABEL", item.label.toStdString());
    if (auto record = HIS_LOCAL::decodedRecord(item.value)) {
        // The id is copied out before the record is moved away below; a record without one gives
        // null.
        const Json id = record->value("id", Json());
        if (objectKey) values_.set(*objectKey, std::move(*record));
        change(key, id);
        return;
    }
    change(key, item.value.toStdString());
}

bool AppFormState::visibleCheckAllItems() {
    // The copy lets the result be compared as a whole, so listeners hear only of a real difference
    // in visibility.
    const auto before = visible_;
    for (const auto& [cellKey, condition] : conditions_) visible_[cellKey] = condition.shows(values_);
    if (visible_ == before) return false;
    emit changed();
    return true;
}

// The preparing callback works towards a separate set of values, so the form's own stay unchanged;
// when it gives none, they are sent as they are.
Json AppFormState::requestBody() const {
    std::optional<FormValues> prepared;
    if (setup_.prepareBody) prepared = setup_.prepareBody(values_);
    return (prepared ? *prepared : values_).toJson();
}

QCoro::Task<void> AppFormState::save() {
    try {
        const QStringList messages = view_.validateInputs();
        if (!messages.isEmpty()) {
            Notifier::error(translate("Required"), messages);
            co_return;
        }
        Json body = requestBody();
        auto address = HIS_LOCAL::saveAddress(setup_, body);
        if (!address) {
            view_.showError(translate("Form_update_without_id"));
            co_return;
        }
        // Taken only once there is something to send, and handed on so that send can judge its
        // reply by it.
        const LoadSlot::Ticket ticket = saving_.begin();
        co_await send(std::move(*address), std::move(body), ticket);
    } catch (const std::exception& error) {
        Notifier::error(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> AppFormState::send(std::string address, Json body, LoadSlot::Ticket ticket) {
    const bool update = setup_.isUpdate;
    ResponseHelper<NoResult> reply;
    if (update)
        reply = co_await PmsApi::updateRequest(std::move(address), std::move(body));
    else
        reply = co_await PmsApi::createRequest(std::move(address), std::move(body));
    // A ticket that no longer holds ends the work here, before the view or the members are used.
    if (!ticket) co_return;
    if (reply.isSuccess)
        succeeded();
    else
        view_.showError(replyMessageOr(reply, translate("Error")));
}

void AppFormState::succeeded() {
    // The success callback may destroy this form. The guard is taken before the call and tested
    // after it, since reading the setup of a destroyed form would be undefined behaviour.
    const QPointer<AppFormState> self(this);
    if (setup_.onSuccess)
        setup_.onSuccess(values_);
    else
        Notifier::success(translate("Successfully"));
    if (!self) return;  // the caller closed the form
    if (setup_.isDialog)
        view_.closeDialog(true);
    else
        clear();
}

void AppFormState::clear() {
    // In a dialog, clearing means closing without an answer, unlike the true given after a save.
    if (setup_.isDialog) {
        view_.closeDialog(std::nullopt);
        return;
    }
    // The inputs are reset before the values are assigned, so whatever they write back while
    // resetting is overwritten by the initial values.
    view_.resetInputs();
    values_ = setup_.initialValues;
    // The start's visibility goes with the start's values.
    visibleCheckAllItems();
    // The visibility check is silent when no cell changes, so the restored values need a
    // notification of their own.
    emit changed();
}

} // namespace his

#include "moc_app_form_state.cpp"
