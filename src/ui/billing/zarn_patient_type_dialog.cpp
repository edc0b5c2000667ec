/*
 * Lets the user set a patient's type data in a modal dialog in which one state object holds the
 * choices. Fields and tiles report each edit to state_, its changed signal runs render(), and
 * render() sets the tiles from the state, so a tile never decides by itself what is checked.
 * Closing with an answer sends the state's JSON as text through the modal result, and the
 * coroutine that opened the dialog parses it back. The tiles have to exist before the first
 * render(), which walks the vectors that buildChoices() fills.
 */
#include "ui/billing/zarn_patient_type_dialog.h"

#include <optional>
#include <string>
#include <utility>

#include <QBoxLayout>
#include <QFile>
#include <QLabel>

#include "core/app/dialogs/billing_dialogs.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_check_tile.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/profile_image_upload.h"
#include "ui/common/screen_ports.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Gives an empty text when `patient` is not an object, has no "imagePath", or holds something
// other than a string there, such as null. For a non-object the iterator is set to end() at once,
// so find() is not called on it.
std::string imagePathOf(const Json& patient) {
    const auto it = patient.is_object() ? patient.find("imagePath") : patient.end();
    return it != patient.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Returns a column that holds only its heading; the caller adds its own widgets below through the
// column's layout. buildChoices() casts that layout to QVBoxLayout, so its type has to stay in
// step with the cast.
QWidget* headed(const QString& heading, const QString& name, QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setObjectName(name);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.xs);
    auto* title = new QLabel(heading, column);
    title->setObjectName(QStringLiteral("zarnPatientTypeHeading"));
    layout->addWidget(title);
    return column;
}

QCoro::Task<std::optional<Json>> open(QWidget* parent, Json arguments) {
    // Arguments that are no object or lack "patient" still open the dialog, with an empty object
    // in place of the patient and so without an image path.
    const Json patient = arguments.is_object() && arguments.contains("patient") ? arguments["patient"] : Json::object();
    auto* dialog = new ZarnPatientTypeDialog(parent, patient);
    const std::optional<QVariant> answer = co_await showModal(dialog);
    // A dialog closed without a value ends here, which lets the caller tell "no answer" from an
    // answer that holds no choices.
    if (!answer) co_return std::nullopt;
    // The answer arrives as the JSON text that save() packed into the QVariant, hence the parse.
    co_return parseJsonOrThrow(answer->toString().toStdString());
}

} // namespace HIS_LOCAL
} // namespace

ZarnPatientTypeDialog::ZarnPatientTypeDialog(QWidget* parent, const Json& patient)
    : DivavEduvAlertDialog(parent, QString()), state_(this) {
    setObjectName(QStringLiteral("zarnPatientTypeDialog"));

    ProfileImageUpload::Options picture;
    picture.size = 60;
    picture.editable = true;
    picture.uploads = false;
    // Picking reads the whole file into the state. If the file can't be opened, the state keeps
    // the photo it had.
    picture.onPicked = [this](const PickedFile& file) {
        QFile bytes(file.path);
        if (bytes.open(QIODevice::ReadOnly)) state_.setPickedPhoto(bytes.readAll());
    };
    photo_ = new ProfileImageUpload(std::move(picture), body());
    photo_->setObjectName(QStringLiteral("zarnPatientPhoto"));
    addChild(photo_);
    addChild(buildFields());
    addChild(buildChoices());

    // leave() without a value closes the dialog unanswered, in contrast to save(), which passes
    // one.
    cancel_ = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel_->setObjectName(QStringLiteral("zarnPatientTypeCancel"));
    // The button takes a coroutine; save() does its work at once, so there is nothing to await.
    done_ = new AppSolidButton(translate("Done"), [this]() -> QCoro::Task<void> {
        save();
        co_return;
    }, this);
    done_->setObjectName(QStringLiteral("zarnPatientTypeDone"));
    setActions({cancel_, done_});

    // Connected once all tiles exist. The render() call that follows shows the opening state, for
    // which no change has been signalled to this slot.
    connect(&state_, &ZarnPatientTypeState::changed, this, &ZarnPatientTypeDialog::render);
    render();
    (void)state_.downloadImage(HIS_LOCAL::imagePathOf(patient));
}

QWidget* ZarnPatientTypeDialog::buildFields() {
    auto* fields = new QWidget(body());
    fields->setObjectName(QStringLiteral("zarnPatientTypeFields"));
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.md);
    AppFormField::Options count;
    count.label = translate("Battery_count");
    // The text is passed on as typed, without parsing or checking here; the same holds for the
    // amount below.
    count.onChanged = [this](const QString& text) { state_.setBatteryCount(text); };
    batteryCount_ = new AppFormField(std::move(count), nullptr, fields);
    batteryCount_->setObjectName(QStringLiteral("zarnBatteryCount"));
    row->addWidget(batteryCount_, 1);
    AppFormField::Options amount;
    amount.label = translate("ХХҮГ-ын дүн");
    amount.onChanged = [this](const QString& text) { state_.setAgencyAmount(text); };
    agencyAmount_ = new AppFormField(std::move(amount), nullptr, fields);
    agencyAmount_->setObjectName(QStringLiteral("zarnAgencyAmount"));
    row->addWidget(agencyAmount_, 1);
    return fields;
}

QWidget* ZarnPatientTypeDialog::buildChoices() {
    auto* choices = new QWidget(body());
    choices->setObjectName(QStringLiteral("zarnPatientTypeChoices"));
    auto* row = new QHBoxLayout(choices);
    row->setContentsMargins(0, theme::current().space.sm, 0, 0);
    row->setSpacing(theme::current().space.lg);
    // Builds one headed column and records its tiles in the order of `texts`, the order render()
    // relies on. Each tile copies `tap`, since the reference parameter ends with this call while
    // the tile lives on.
    const auto column = [&](const QString& heading, const QString& name, const QStringList& texts,
                            std::vector<AppCheckTile*>& tiles, const std::function<void(int)>& tap) {
        QWidget* box = HIS_LOCAL::headed(heading, name, choices);
        for (int i = 0; i < texts.size(); ++i) {
            auto* tile = new AppCheckTile(texts[i], false, [tap, i] { tap(i); }, box);
            // The tiles of a column share one object name, for example "zarnBatteryTile" for each
            // battery size, so only their position tells them apart.
            tile->setObjectName(name + QStringLiteral("Tile"));
            box->layout()->addWidget(tile);
            tiles.push_back(tile);
        }
        static_cast<QVBoxLayout*>(box->layout())->addStretch(1);
        row->addWidget(box, 1, Qt::AlignTop);
    };
    column(translate("Patient_type"), QStringLiteral("zarnCategory"), ZarnPatientTypeState::patientCategories(),
           categories_, [this](int i) { state_.chooseCategory(ZarnPatientTypeState::patientCategories()[i]); });
    column(translate("Battery_type"), QStringLiteral("zarnBattery"), ZarnPatientTypeState::batterySizes(), batteries_,
           [this](int i) { state_.chooseBatterySize(ZarnPatientTypeState::batterySizes()[i]); });
    // Accessories are reported by index and toggled, so several can be on together, whereas the
    // two columns above report the chosen text.
    column(translate("Additional"), QStringLiteral("zarnAccessory"), ZarnPatientTypeState::accessories(), accessories_,
           [this](int i) { state_.toggleAccessory(static_cast<std::size_t>(i)); });
    return choices;
}

// Sets each tile from the state. In the category and battery columns a tile is checked when its
// text equals the chosen one, so a new choice also unchecks the former tile, and a value that
// matches no text leaves the column unchecked.
void ZarnPatientTypeDialog::render() {
    const QStringList& categories = ZarnPatientTypeState::patientCategories();
    for (std::size_t i = 0; i < categories_.size(); ++i)
        categories_[i]->box()->setValue(categories[int(i)] == state_.category());
    const QStringList& sizes = ZarnPatientTypeState::batterySizes();
    for (std::size_t i = 0; i < batteries_.size(); ++i) batteries_[i]->box()->setValue(sizes[int(i)] == state_.batterySize());
    // Flags are read by tile position, so accessoryFlags() needs an entry for each text in
    // accessories().
    for (std::size_t i = 0; i < accessories_.size(); ++i) accessories_[i]->box()->setValue(state_.accessoryFlags()[i]);
}

// The answer travels as JSON text inside a QVariant; a change of this form must be matched in
// HIS_LOCAL::open, which parses it.
void ZarnPatientTypeDialog::save() { leave(QVariant(QString::fromStdString(state_.answer().dump()))); }

void registerZarnPatientTypeDialog(DialogRegistry& dialogs) {
    dialogs.add(billing_dialogs::kPatientType, [](QWidget* parent, Json arguments) {
        return HIS_LOCAL::open(parent, std::move(arguments));
    });
}

} // namespace his

#include "moc_zarn_patient_type_dialog.cpp"
