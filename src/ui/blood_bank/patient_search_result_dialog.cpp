/*
 * Lists the patients found by a donor check and lets the user switch on those to register. The
 * dialog makes one tile per entry of the provider's results, and a tile reports its switch through
 * a callback that writes to the provider at once, by index. Save therefore carries no data: it
 * closes the dialog with true, and open() then has the provider create the donors. Cancel closes
 * with false and creates nobody.
 */
#include "ui/blood_bank/patient_search_result_dialog.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/theme/blood_bank_palette.h"
#include "ui/theme/theme.h"

namespace his {

// The index counts from zero and is shown from one: index 0 gives "1.". A missing register number
// leaves the text after the label empty.
PatientListTile::PatientListTile(const PatientWithDonorStatus& result, int index, std::function<void(bool)> onChanged,
                                 QWidget* parent)
    : QWidget(parent), value_(result.isDonor), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("patientListTile"));
    auto* row = new QHBoxLayout(this);
    const theme::Spacing& space = theme::current().space;
    row->setContentsMargins(0, space.sm, 0, space.sm);
    row->setSpacing(space.md);
    auto* position = new QLabel(QString::number(index + 1) + QLatin1Char('.'), this);
    position->setObjectName(QStringLiteral("patientListTilePosition"));
    row->addWidget(position, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(space.xs);
    auto* name = new QLabel(translate("Name") + QStringLiteral(" : ") + QString::fromStdString(result.patient.fullName()), this);
    name->setObjectName(QStringLiteral("patientListTileName"));
    auto* number = new QLabel(translate("National_id") + QStringLiteral(" : ") + QString::fromStdString(result.patient.rdNumber.value_or("")), this);
    number->setObjectName(QStringLiteral("patientListTileNumber"));
    texts->addWidget(name);
    texts->addWidget(number);
    row->addLayout(texts, 1);
    switch_ = new AppSwitch(this);
    switch_->setObjectName(QStringLiteral("patientListTileSwitch"));
    switch_->setActiveTrack(theme::bloodBank::donorSwitchTrack);
    // Set before the connection below, so the start value is not reported as a change.
    switch_->setChecked(value_);
    switch_->setAccessibleName(QString::fromStdString(result.patient.fullName()));
    // The tile's own copy is updated before the callback runs, so value() is already right for
    // whoever asks from there.
    connect(switch_, &AppSwitch::toggled, this, [this](bool on) {
        value_ = on;
        update();
        if (onChanged_) onChanged_(on);
    });
    row->addWidget(switch_, 0, Qt::AlignVCenter);
}

PatientSearchResultDialog::PatientSearchResultDialog(QWidget* parent, BloodDonorListProvider& provider)
    : DivavEduvAlertDialog(parent, translate("Patient_list")) {
    setObjectName(QStringLiteral("patientSearchResultDialog"));
    setBarrierDismissible(true);
    addChild(buildHeader(body()));
    addChild(new AppDivider(1, body()));
    // The tiles' callbacks use this pointer instead of the reference, so a toggle after the
    // provider is gone does nothing.
    const QPointer<BloodDonorListProvider> holder(&provider);
    const std::vector<PatientWithDonorStatus>& results = provider.results();
    for (int i = 0; i < static_cast<int>(results.size()); ++i) {
        // The index is the tile's link to its patient. It holds as long as the provider's results
        // keep their order and length while the dialog is open.
        auto* tile = new PatientListTile(results[static_cast<std::size_t>(i)], i, [holder, i](bool value) {
            if (holder) holder->toggleDonorStatus(i, value);
        }, body());
        tiles_.push_back(tile);
        addChild(tile);
    }
    addChild(new AppDivider(1, body()));
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(false); }, this);
    cancel->setObjectName(QStringLiteral("patientSearchResultCancel"));
    // The button takes a coroutine, so the lambda ends in co_return although it has nothing to
    // wait for. The registering is left to open(), after the dialog has closed.
    auto* save = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        leave(true);
        co_return;
    }, this);
    save->setObjectName(QStringLiteral("patientSearchResultSave"));
    setActions({cancel, save});
    setBodyWidth(520);
}

// The stretch pushes the last title to the right, over the switches.
QWidget* PatientSearchResultDialog::buildHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("patientSearchResultHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.md);
    row->addWidget(new QLabel(QStringLiteral("№"), header));
    row->addWidget(new QLabel(translate("Patient_name"), header));
    row->addStretch(1);
    row->addWidget(new QLabel(translate("Is_donor"), header));
    return header;
}

// The provider comes by reference and may be destroyed while the dialog waits, so the QPointer is
// taken before the first co_await and tested after it. No answer is treated like Cancel.
QCoro::Task<void> PatientSearchResultDialog::open(QWidget* parent, BloodDonorListProvider& provider) {
    const QPointer<BloodDonorListProvider> holder(&provider);
    const std::optional<bool> saved = co_await showModalBool(new PatientSearchResultDialog(parent, provider));
    if (holder && saved && *saved) co_await holder->createDonors();
}

} // namespace his

#include "moc_patient_search_result_dialog.cpp"
