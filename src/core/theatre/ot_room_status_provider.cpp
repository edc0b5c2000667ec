/*
 * Holds the theatres and the room states on offer, each filled by its own request, and sends a
 * change of one theatre's state. The two loads do not depend on each other and may finish in
 * either order; each announces its result by itself. A state change updates the local theatre only
 * after the server has accepted it.
 */
#include "core/theatre/ot_room_status_provider.h"

#include <utility>

#include <QPointer>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "core/theatre/operation_bodies.h"
#include "core/theatre/ot_repo.h"

namespace his {

OtRoomStatusProvider::OtRoomStatusProvider(QObject* parent, bool load) : QObject(parent) {
    if (!load) return;
    (void)searchOtRoom();
    (void)getEnums();
}

QString OtRoomStatusProvider::statusLabel(const std::string& code) {
    return translate(capitalizeCode(QString::fromStdString(code)));
}

QCoro::Task<void> OtRoomStatusProvider::searchOtRoom() {
    const LoadSlot::Ticket ticket = theatreSearch_.begin();
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setSort(false, "dateCreated");
    ResponseHelper<ListResponse<OperationTheatre>> reply = co_await guardedReply(OtRepoImpl::searchOt(filter));
    // An empty list is treated like a failure, so the theatres already shown stay.
    if (!ticket || !reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
    theatres_ = std::move(reply.result->data);
    emit changed();
}

QCoro::Task<void> OtRoomStatusProvider::getEnums() {
    const LoadSlot::Ticket ticket = enumsRead_.begin();
    ResponseHelper<OtEnums> reply = co_await guardedReply(OtRepoImpl::getOtEnums());
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    // The label is for reading only; the untouched code travels as the option's value and is what
    // a state change sends back.
    for (const std::string& code : reply.result->operationTheatreStatus)
        statusOptions_.emplace_back(statusLabel(code), QString::fromStdString(code));
    emit changed();
}

// The guard pointer lets the request finish after the provider is gone: the caller still gets the
// outcome, and only the local update is skipped.
QCoro::Task<std::optional<QString>> OtRoomStatusProvider::onChangeRoomStatus(std::string theatreId, std::string code) {
    OtStatusBody body;
    body.status = code;
    QPointer<OtRoomStatusProvider> self(this);
    ResponseHelper<Surgery> reply = co_await guardedReply(OtRepoImpl::updateOtRoomStatus(theatreId, body));
    // The reply's message comes first, then its error text, and an empty string when it has
    // neither. Even that empty string means failure, as success is the answer without a value.
    if (!reply.isSuccess)
        co_return replyMessageOr(reply, QString::fromStdString(reply.error.value_or(std::string())));
    if (self) {
        for (OperationTheatre& theatre : self->theatres_)
            if (theatre.id == theatreId) theatre.status = code;
    }
    co_return std::nullopt;
}

} // namespace his

#include "moc_ot_room_status_provider.cpp"
