/*
 * Shows the modal bed transfer form and turns its outcome into an optional bed id. The registered
 * opener reads three records from the JSON arguments, builds the dialog and waits for its answer.
 * Inside the dialog the room field passes searches, picks and clears to state_, and Save reads the
 * chosen bed id back from there. The caller gets nullopt when there is no valid answer.
 */
#include "ui/inpatient/bed_transfer_dialog.h"

#include <exception>
#include <string>

#include <QLabel>
#include <QVariant>

#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/screen_ports.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The bed type's name, " - " and the code.
QString currentBedText(const std::optional<Bed>& bed) {
    if (!bed) return QStringLiteral(" - ");
    // A missing type or code counts as empty text while the separator stays: type "Standard" with
    // code "B2" gives "Standard - B2", and without a type the text is " - B2".
    const std::string type = bed->bedType ? bed->bedType->name.value_or("") : std::string();
    return QString::fromStdString(type + " - " + bed->code.value_or(""));
}

// The record under the key; none when it is missing or cannot be read.
template <class R> std::optional<R> recordAt(const Json& arguments, const char* key) {
    // A null or other non-object value counts as absent, so a caller may send null for a record it
    // lacks. The key is looked up before its value is read.
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_object()) return std::nullopt;
    try {
        return R::fromJson(arguments[key]);
    } catch (const std::exception& e) {
        // A record that cannot be read is logged and dropped; the dialog still opens with the
        // others.
        diag::print(std::string("bed transfer: ") + key + ": " + e.what());
        return std::nullopt;
    }
}

QCoro::Task<std::optional<std::string>> open(QWidget* parent, Json arguments) {
    auto* dialog = new BedTransferDialog(parent, recordAt<Bed>(arguments, "bed"), recordAt<Patient>(arguments, "patient"),
                                         recordAt<Location>(arguments, "location"));
    const std::optional<QVariant> answer = co_await showModal(dialog);
    // A missing answer and an invalid QVariant both become nullopt, so the caller has one case to
    // test.
    if (!answer || !answer->isValid()) co_return std::nullopt;
    co_return answer->toString().toStdString();
}

} // namespace HIS_LOCAL
} // namespace

BedTransferDialog::BedTransferDialog(QWidget* parent, std::optional<Bed> bed, std::optional<Patient> patient,
                                     std::optional<Location> location)
    : DivavEduvAlertDialog(parent, translate("Transfer_room")), state_(std::move(location)) {
    setObjectName(QStringLiteral("bedTransferDialog"));
    const auto& t = theme::current();
    if (patient) addChild(new SimpleProfileCard(std::move(patient)));

    AppFormField::Options current;
    current.label = translate("Current_room");
    current.initialValue = HIS_LOCAL::currentBedText(bed);
    current.readOnly = true;
    currentRoom_ = new AppFormField(std::move(current));
    currentRoom_->setObjectName(QStringLiteral("bedTransferCurrentRoom"));
    addChild(currentRoom_);
    bodyLayout()->addSpacing(t.space.m);

    AppAutoCompleteAsync::Options rooms;
    rooms.label = translate("Transfer_room");
    rooms.search = [this](QString text) -> QCoro::Task<std::vector<AutocompleteItem>> {
        co_return state_.fetchSuggestions(text);
    };
    rooms.onSelected = [this](const AutocompleteItem& item) { state_.onSelectLocation(item); };
    // A clear goes to the same state method as a pick, with nullopt, so state_ hears of both.
    rooms.onClear = [this] { state_.onSelectLocation(std::nullopt); };
    roomField_ = new AppAutoCompleteAsync(std::move(rooms));
    roomField_->setObjectName(QStringLiteral("bedTransferRoom"));
    addChild(roomField_);

    // The location was moved into state_, so the ward is asked for there. With a ward noWard_
    // stays null, and users of noWardNote() must expect that.
    if (!state_.hasWard()) {
        noWard_ = new QLabel(translate("No_ward_for_transfer"));
        noWard_->setObjectName(QStringLiteral("bedTransferNoWard"));
        noWard_->setWordWrap(true);
        addChild(noWard_);
    }
    bodyLayout()->addSpacing(t.space.lg);

    auto* save = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        // The id is read at the moment of the click, so the latest pick counts.
        const auto& bedId = state_.chosenBedId();
        if (bedId) leave(QVariant(QString::fromStdString(*bedId)));
        else leave();
        co_return;
    });
    save->setObjectName(QStringLiteral("bedTransferSave"));
    save->setColor(t.profileBlock);
    addChild(save);

    (void)state_.searchLocation();
}

void registerBedTransferDialog(DialogRegistry& dialogs) {
    dialogs.add(inpatient_dialogs::kBedTransfer,
                [](QWidget* parent, Json arguments) { return HIS_LOCAL::open(parent, std::move(arguments)); });
}

} // namespace his

#include "moc_bed_transfer_dialog.cpp"
