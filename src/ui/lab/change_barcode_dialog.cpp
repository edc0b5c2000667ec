/*
 * Asks for a specimen's new barcode and sends it to the server. The base popup is built first
 * around a content widget with an empty grid; the constructor body then finds that widget by its
 * object name and fills it. "Yes" starts changeBarcode(), which swaps the form for the loader,
 * awaits the reply and either leaves with the new text or brings the form back. loading_ is set
 * for the whole request and keeps a second one from starting.
 */
#include "ui/lab/change_barcode_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_endpoints.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/text_controller.h"
#include "ui/theme/lab_reception_palette.h"

namespace his {
namespace change_barcode_detail {

// A specimen without an id yields an empty id in the body rather than an error here.
UpdateLabBarcode barcodeBody(const Specimen& specimen, const QString& barcode) {
    UpdateLabBarcode body;
    body.specimendId = specimen.id.value_or("");
    body.barcode = barcode.toStdString();
    return body;
}

QLabel* dialogText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(theme::labReception::dialogText));
    label->setPalette(palette);
    return label;
}

// Only the look and the texts are set here; the constructor adds the two button callbacks, since
// "Yes" needs the dialog itself.
CustomSmallPopUp::Options shellOf(QWidget* content) {
    CustomSmallPopUp::Options o;
    o.title = translate("Barcode_change");
    o.content = content;
    o.iconKind = 2;
    o.buttonLayout = 2;
    o.firstText = translate("No");
    o.secondText = translate("Yes");
    o.secondColor = QColor::fromRgba(theme::labReception::action);
    return o;
}

} // namespace change_barcode_detail
using namespace change_barcode_detail;

ChangeBarcodeDialog::ChangeBarcodeDialog(QWidget* parent, Specimen specimen)
    : CustomSmallPopUp(parent, [this] {
          // This runs while the base class is still waiting for its options, before specimen_ and
          // edit_ are constructed. It may store the dialog's pointer for a later click but must
          // not read any member, which is why the rows are added in the constructor body.
          auto* content = new QWidget;
          content->setObjectName(QStringLiteral("changeBarcodeContent"));
          auto* grid = new QGridLayout(content);
          grid->setContentsMargins(0, 0, 0, 0);
          grid->setVerticalSpacing(8);
          CustomSmallPopUp::Options o = shellOf(content);
          o.onCancel = [](ModalSurface& popup) { popup.leave(); };
          o.onConfirm = [this](ModalSurface&) { (void)changeBarcode(); };
          return o;
      }()),
      specimen_(std::move(specimen)) {
    setObjectName(QStringLiteral("changeBarcodeDialog"));
    // Collected before loader_ is created, so the list holds the other direct children of the
    // panel and not the loader. Taken later, it would make setLoading() treat the loader as part
    // of the form.
    shell_ = panel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* content = panel()->findChild<QWidget*>(QStringLiteral("changeBarcodeContent"));
    auto* rows = content ? qobject_cast<QGridLayout*>(content->layout()) : nullptr;
    const auto q = [](const std::optional<std::string>& v) { return QString::fromStdString(v.value_or("")); };
    const QString patient = specimen_.patient ? QString::fromStdString(specimen_.patient->fullName()) : QString();
    const QString type = q(specimen_.type ? specimen_.type->nameMn : std::nullopt);
    const QString pairs[3][2] = {{translate("Patient"), patient},
                                 {translate("Type"), type},
                                 {translate("Previous_barcode"), q(specimen_.barcode)}};
    if (rows) {
        // Row i takes label and value of pair i: row 2 shows "Previous_barcode" on the left and
        // its value, named "changeBarcodeValue2", on the right. A missing patient, type or barcode
        // leaves an empty value.
        for (int i = 0; i < 3; ++i) {
            rows->addWidget(dialogText(pairs[i][0], content), i, 0, Qt::AlignLeft | Qt::AlignVCenter);
            auto* value = dialogText(pairs[i][1], content);
            value->setObjectName(QStringLiteral("changeBarcodeValue%1").arg(i));
            rows->addWidget(value, i, 1, Qt::AlignRight | Qt::AlignVCenter);
        }
        auto* last = new QHBoxLayout;
        last->setSpacing(16);
        last->addWidget(dialogText(translate("New_barcode"), content));
        // The new barcode goes into row 3, across both columns, so its label and the wide field do
        // not stretch the columns above.
        AppInputField::Options field;
        field.controller = new TextController(QString(), content);
        field.hintText = translate("Barcode");
        field.width = 300;
        field.maxLines = 1;
        auto* input = new AppInputField(field, nullptr, content);
        input->setObjectName(QStringLiteral("changeBarcodeField"));
        input->setFixedHeight(50);
        // The inner editor is kept so that changeBarcode() can read the text at the moment of
        // "Yes".
        edit_ = input->editor()->lineEdit();
        last->addWidget(input);
        rows->addLayout(last, 3, 0, 1, 2);
    }
    loader_ = new QWidget(panel());
    loader_->setObjectName(QStringLiteral("changeBarcodeLoader"));
    loader_->setFixedHeight(200);
    auto* center = new QVBoxLayout(loader_);
    center->addWidget(new AppLoadingAnimation(200, 200, loader_), 0, Qt::AlignCenter);
    panelLayout()->addWidget(loader_);
    // Hidden until a request runs; setLoading() then shows it in place of the form.
    loader_->hide();
}

void ChangeBarcodeDialog::setLoading(bool loading) {
    loading_ = loading;
    // Form and loader are shown in turn. The widgets are only hidden, so the typed text is still
    // there when a refused change brings them back.
    for (QWidget* w : shell_)
        if (w) w->setVisible(!loading);
    loader_->setVisible(loading);
}

QCoro::Task<void> ChangeBarcodeDialog::changeBarcode() {
    // A second "Yes" during a request ends here, so one change is not sent twice.
    if (loading_) co_return;
    QPointer<ChangeBarcodeDialog> self(this);
    const QString barcode = edit_ ? edit_->text() : QString();
    // Checked before setLoading(), so an empty field leaves the form in view and sends nothing.
    // Text of blanks alone is not empty and goes through.
    if (barcode.isEmpty()) {
        const QString message = QStringLiteral("Please_enter_barcode");
        co_await Ports::popup().error(message);
        co_return;
    }
    setLoading(true);
    const ResponseHelper<ResponseBody> reply = co_await PmsApi::updateLabBarcode(barcodeBody(specimen_, barcode));
    // The dialog may have been destroyed or closed during the request. The pointer is tested
    // first, because isVisible() needs a living object; in both cases the reply is dropped without
    // a message.
    if (!self || !self->isVisible()) co_return;
    if (reply.isSuccess) {
        // The dialog closes first and the message follows. Nothing after this line touches a
        // member, so it does not matter if the dialog is gone by then.
        leave(barcode);
        const QString message = QStringLiteral("Successfully_changed_barcode");
        co_await Ports::popup().success(message);
        co_return;
    }
    // The form returns before the error is shown, so another try is possible with the same text.
    setLoading(false);
    const QString message = QStringLiteral("Failed");
    co_await Ports::popup().error(message);
}

QCoro::Task<std::optional<QString>> ChangeBarcodeDialog::open(QWidget* parent, Specimen specimen) {
    // The dialog is placed over the whole window of the given widget, not just the widget; without
    // a parent it has none.
    QWidget* over = parent ? parent->window() : nullptr;
    const std::optional<QVariant> answer = co_await showModal(new ChangeBarcodeDialog(over, std::move(specimen)));
    if (!answer) co_return std::nullopt;
    co_return answer->toString();
}

} // namespace his

#include "moc_change_barcode_dialog.cpp"
