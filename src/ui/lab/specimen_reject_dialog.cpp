/*
 * Asks for the reason a specimen is refused and keeps the choice. A pick in the dropdown goes to
 * choose(), which stores it, hands it back to the dropdown and shows or hides the Save button.
 * open() builds the dialog over the parent's window and waits for its modal result.
 */
#include "ui/lab/specimen_reject_dialog.h"

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"

namespace his {

const std::vector<DropdownItem>& SpecimenRejectDialog::reasons() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Each item pairs the label shown with the value that stands for it.
    static const std::vector<DropdownItem> items{
        {QStringLiteral("Хангалтгүй сорьц"), QStringLiteral("insufficient_sample")},
        {QStringLiteral("Гемолиздсон сорьц"), QStringLiteral("hemolysed_sample")},
        {QStringLiteral("Бүлэн үүссэн сорьц"), QStringLiteral("clotted_sample")},
        {QStringLiteral("Буруу савласан сорьц"), QStringLiteral("wrong_container")},
        {QStringLiteral("Сав гоожсон сорьц"), QStringLiteral("leaking_container")},
        {QStringLiteral("Хугацаа хэтэрсэн сорьц"), QStringLiteral("expired_sample")},
        {QStringLiteral("Бусад"), QStringLiteral("other")},
    };
    return items;
}

SpecimenRejectDialog::SpecimenRejectDialog(QWidget* parent, std::string specimenId)
    : DivavEduvAlertDialog(parent, translate("Please_choose_reason")), specimenId_(std::move(specimenId)) {
    setObjectName(QStringLiteral("specimenRejectDialog"));
    setBodyWidthFactor(0.25);
    dropdown_ = new AppDropdown(reasons(), [this](const std::optional<QString>& value) { choose(value); },
                                {.hideLabel = true}, nullptr, body());
    dropdown_->setObjectName(QStringLiteral("specimenRejectReason"));
    addChild(dropdown_);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel->setObjectName(QStringLiteral("specimenRejectCancel"));
    // Nothing records a rejection: the button shows the step without offering it.
    save_ = new AppSolidButton(translate("Save"), {}, this);
    save_->setObjectName(QStringLiteral("specimenRejectSave"));
    save_->setButtonEnabled(false);
    save_->setToolTip(translate("Not_available"));
    // Stays hidden until choose() receives a value.
    save_->hide();
    setActions({cancel, save_});
}

QCoro::Task<std::optional<bool>> SpecimenRejectDialog::open(QWidget* parent, std::string specimenId) {
    QWidget* over = parent ? parent->window() : nullptr;
    co_return co_await showModalBool(new SpecimenRejectDialog(over, std::move(specimenId)));
}

// A nullopt clears the choice and hides the Save button again.
void SpecimenRejectDialog::choose(const std::optional<QString>& value) {
    chosen_ = value;
    dropdown_->setSelectedValue(value);
    save_->setVisible(chosen_.has_value());
}

void SpecimenRejectDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    // The dropdown is null until the constructor has made it. A host 1200 wide gives a box of 400.
    if (dropdown_) dropdown_->setBoxWidth(size.width() / 3);
}

} // namespace his

#include "moc_specimen_reject_dialog.cpp"
