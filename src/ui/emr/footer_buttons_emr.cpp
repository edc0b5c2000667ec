#include "ui/emr/footer_buttons_emr.h"

#include <QHBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/theme/theme.h"

namespace his {

FooterButtonsEMR::FooterButtonsEMR(std::function<void()> onSave, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("footerButtonsEMR"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    row->addStretch(1);
    clear_ = new AppOutlinedButton(translate("Clear"), [onClear = std::move(onClear)] {
        if (onClear) onClear();
    }, this);
    clear_->setObjectName(QStringLiteral("footerButtonsClear"));
    save_ = new AppSolidButton(translate("Save"), [onSave = std::move(onSave)]() -> QCoro::Task<void> {
        if (onSave) onSave();
        co_return;
    }, this);
    save_->setObjectName(QStringLiteral("footerButtonsSave"));
    theme::follow(save_, [save = save_] {
        const auto& t = theme::current();
        save->setTextStyle(ButtonTextStyle{theme::fontFor(t, theme::TextStyle{10, 500, 0}), QColor()});
    });
    row->addWidget(clear_);
    row->addWidget(save_);
}

} // namespace his

#include "moc_footer_buttons_emr.cpp"
