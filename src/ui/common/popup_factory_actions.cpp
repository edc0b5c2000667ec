// The failure text of every note action and the record-tab opener of an outpatient row.
#include "ui/common/popup_factory.h"

#include "core/app/context_extensions.h"
#include "core/app/outpatient_record_tab.h"
#include "core/app/url_opener.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/store/translator.h"
#include "ui/common/pop_ups.h"

namespace his::PopupFactory {

// The fallback key is translated on every call, even when the reply brings its own message.
QString failureText(const ResponseMeta& reply, const char* fallbackKey) {
    return replyMessageOr(reply, translate(fallbackKey));
}

void showAppointmentOrderHistory(QWidget* parent, std::string patientId, std::optional<Json> row) {
    const OutpatientRecordOpening opening = outpatientRecordOpening(row, patientId);
    switch (opening.kind) {
    case OutpatientRecordOpening::Kind::noVisit:
        showInfo(parent, translate("Not_found_visit"));
        return;
    case OutpatientRecordOpening::Kind::videoMeeting: {
        const QUrl site = videoMeetingAddress();
        // An address that is empty, invalid or not openable ends the call quietly, without a
        // notice.
        if (site.isValid() && !site.isEmpty() && urlOpener().canOpen(site)) urlOpener().open(site);
        return;
    }
    case OutpatientRecordOpening::Kind::recordTab:
        // parent is only a condition here: without a calling widget no tab is added, and addTab
        // does not receive it.
        if (parent) addTab(opening.title, opening.path, std::nullopt, opening.color);
        return;
    }
}

} // namespace his::PopupFactory
