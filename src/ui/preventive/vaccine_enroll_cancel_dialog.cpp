/*
 * Lays out the refusal form in the constructor, from the guardian's line down to the disabled
 * picture box, with the printed sheet built by a method of its own. The sheet's wording is fixed
 * Mongolian text, while the parts around it use translated labels. Blanks on the sheet are made
 * through fillIn(), which also records them, so the order of the building code decides the order
 * callers see. The chosen relationship is held in the dialog and mirrored in its dropdown. open()
 * shows a fresh dialog and finishes when it closes.
 */
#include "ui/preventive/vaccine_enroll_cancel_dialog.h"

#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/dot_form.h"
#include "ui/common/drawing/app_painter.h"
#include "ui/common/modal_surface.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr double kWidthShare = 0.75;
constexpr int kPadHeight = 120;
constexpr int kPadGap = 10;
constexpr int kSheetInset = 24;
constexpr int kLineGap = 8;
constexpr int kTitleGap = 21;
constexpr int kFormGap = 16;
constexpr int kReviewIndent = 90;
constexpr int kImageBoxHeight = 38;
constexpr int kRelationshipWidth = 240;
constexpr double kHeightShare = 0.85;

// Labels that need no name of their own share the default one, so it does not identify a single
// label; the order reference, the form code and the title pass distinct names.
QLabel* sheetText(const QString& text, QWidget* parent, bool bold = false, const char* name = "refusalSheetText") {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (bold) {
        // font() gives a copy, so the bold version has to be set back on the label; starting from
        // the copy keeps the family and size.
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// The row joins `into` before it is filled, and that layout then owns it, so callers just add to
// the returned pointer. Its margins are zero because the enclosing layout already sets the inset.
QHBoxLayout* line(QVBoxLayout* into) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kLineGap);
    into->addLayout(row);
    return row;
}

} // namespace HIS_LOCAL
} // namespace

// The options are filled in the initialiser list because the dropdown in the body is built from
// them. Their labels are translated once, so they stay in the language in use when the dialog was
// made.
VaccineEnrollCancelDialog::VaccineEnrollCancelDialog(QWidget* parent)
    : DivavEduvAlertDialog(parent, translate("Cancel")),
      relationships_{
          DropdownItem(translate("Father"), QStringLiteral("0")),
          DropdownItem(translate("Mother"), QStringLiteral("1")),
          DropdownItem(translate("Guardian"), QStringLiteral("2")),
      } {
    setObjectName(QStringLiteral("vaccineEnrollCancelDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(HIS_LOCAL::kWidthShare);
    QWidget* host = body();

    // The person who answers for the child; a placeholder until the form knows its patient.
    auto* guardian = new QWidget(host);
    guardian->setObjectName(QStringLiteral("refusalGuardian"));
    auto* guardianRow = new QHBoxLayout(guardian);
    guardianRow->setContentsMargins(0, 0, 0, 0);
    guardianRow->setSpacing(HIS_LOCAL::kLineGap);
    guardianRow->addWidget(new QLabel(translate("Self_guardians_information"), guardian));
    auto* initial = new QLabel(QStringLiteral("Б."), guardian);
    initial->setObjectName(QStringLiteral("refusalGuardianInitial"));
    auto* givenName = new QLabel(QStringLiteral("Болд"), guardian);
    givenName->setObjectName(QStringLiteral("refusalGuardianName"));
    guardianRow->addWidget(initial);
    guardianRow->addWidget(givenName);
    guardianRow->addStretch(1);
    addChild(guardian);

    AppDropdown::Options relationship;
    relationship.width = HIS_LOCAL::kRelationshipWidth;
    // A pick in the dropdown goes through chooseRelationship(), the same method callers use. It
    // needs relationshipField_, which is set once this constructor call has returned.
    relationshipField_ = new AppDropdown(
        relationships_, [this](const std::optional<QString>& value) { chooseRelationship(value); },
        std::move(relationship), nullptr, host);
    relationshipField_->setObjectName(QStringLiteral("refusalRelationship"));
    addChild(relationshipField_);

    auto* signature = new QWidget(host);
    auto* signatureColumn = new QVBoxLayout(signature);
    signatureColumn->setContentsMargins(0, 0, 0, 0);
    // With no automatic spacing, the explicit gaps are the whole distance: 10 above the pad and 10
    // below, so caption apart the block is 140 high.
    signatureColumn->setSpacing(0);
    signatureColumn->addWidget(new QLabel(translate("Signature"), signature));
    signatureColumn->addSpacing(HIS_LOCAL::kPadGap);
    signature_ = new AppPainter(signature);
    signature_->setObjectName(QStringLiteral("refusalSignature"));
    signature_->setFixedHeight(HIS_LOCAL::kPadHeight);
    signatureColumn->addWidget(signature_);
    signatureColumn->addSpacing(HIS_LOCAL::kPadGap);
    addChild(signature);

    addChild(buildPrintedForm(host));

    // Choosing a picture is not offered yet: the box is shown disabled.
    auto* imageRow = new QWidget(host);
    auto* imageLine = new QHBoxLayout(imageRow);
    imageLine->setContentsMargins(0, 0, 0, 0);
    // The stretch comes before the box and pushes it to the right edge.
    imageLine->addStretch(1);
    auto* imageBox = new QFrame(imageRow);
    imageBox->setObjectName(QStringLiteral("refusalImageBox"));
    imageBox->setFixedHeight(HIS_LOCAL::kImageBoxHeight);
    auto* imageContent = new QHBoxLayout(imageBox);
    imageContent->setContentsMargins(8, 0, 8, 0);
    imageContent->setSpacing(6);
    imageContent->addWidget(new AppGlyph(Glyph::upload, 18, &theme::Tokens::mutedText, imageBox));
    imageContent->addWidget(new QLabel(translate("Click_here_to_select_an_image"), imageBox));
    // Qt disables the children along with their parent, so this one call covers the glyph and the
    // label too.
    imageBox->setEnabled(false);
    imageLine->addWidget(imageBox);
    imageBox_ = imageBox;
    addChild(imageRow);
    growBodyWithContent(HIS_LOCAL::kHeightShare);
}

// Sets the stored value and the field together so that they agree whether the choice came from the
// user or from code. nullopt stands for no choice; other values should be one of the option values
// "0", "1" or "2", as they are not checked here.
void VaccineEnrollCancelDialog::chooseRelationship(const std::optional<QString>& value) {
    relationship_ = value;
    relationshipField_->setSelectedValue(value);
}

// The widget belongs to `parent`; fillIns_ keeps a plain pointer that is valid while the sheet
// exists. inputFirst is handed on to DotForm, and the closing date line is the one place that sets
// it.
DotForm* VaccineEnrollCancelDialog::fillIn(const QString& label, int width, QWidget* parent, bool inputFirst) {
    auto* form = new DotForm(label, width, inputFirst, parent);
    fillIns_.push_back(form);
    return form;
}

// Creates 26 fill-ins in reading order, from the reporting organisation at index 0 to the closing
// date at indexes 23 to 25. A blank inserted in between shifts the index of those after it in
// fillIns().
QWidget* VaccineEnrollCancelDialog::buildPrintedForm(QWidget* parent) {
    using HIS_LOCAL::sheetText;
    auto* sheet = new QFrame(parent);
    sheet->setObjectName(QStringLiteral("vaccineRefusalSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, HIS_LOCAL::kLineGap, 0, HIS_LOCAL::kFormGap);
    column->setSpacing(0);

    auto* order = sheetText(QStringLiteral("Эрүүл мэндийн сайдын 2019 оны 12 дугаар сарын 30-ны \n"
                                           " өдрийн A/611 дүгээр тушаалын арваннэгдүгээр хавсралт   "),
                            sheet, false, "refusalOrderReference");
    // Two alignments are needed: this one lines up the two lines of text inside the label, and the
    // one given to addWidget() moves the label itself to the right edge.
    order->setAlignment(Qt::AlignRight);
    column->addWidget(order, 0, Qt::AlignRight);
    column->addWidget(sheetText(QStringLiteral("Эрүүл мэндийн бүртгэлийн маягт ӨЭ-7"), sheet, true, "refusalFormCode"), 0,
                      Qt::AlignRight);
    column->addSpacing(HIS_LOCAL::kTitleGap);
    column->addWidget(
        sheetText(QStringLiteral("ХҮҮХИЙН УРЬДЧИЛАН СЭРГИЙЛЭХ ТАРИЛГЫН ГЭРЧИЛГЭЭ"), sheet, true, "refusalFormTitle"), 0,
        Qt::AlignHCenter);
    column->addSpacing(HIS_LOCAL::kFormGap);

    auto* lines = new QVBoxLayout;
    // The inset applies to the numbered lines alone. The outer column has no side margins, so the
    // headings above can reach the edge of the sheet.
    lines->setContentsMargins(HIS_LOCAL::kSheetInset, 0, HIS_LOCAL::kSheetInset, 0);
    lines->setSpacing(HIS_LOCAL::kLineGap);
    column->addLayout(lines);

    // One line of fill-ins from the left.
    auto fillLine = [&](std::initializer_list<std::pair<QString, int>> entries) {
        QHBoxLayout* row = HIS_LOCAL::line(lines);
        for (const auto& [label, width] : entries) row->addWidget(fillIn(label, width, sheet));
        // The stretch at the end keeps the blanks packed to the left.
        row->addStretch(1);
    };
    fillLine({{QStringLiteral("1.Мэдээлсэн байгууллага"), 160}, {QStringLiteral("Эмчийн нэр"), 160}});
    fillLine({{QStringLiteral("2.Мэдээлсэн"), 110},
              {QStringLiteral("он"), 100},
              {QStringLiteral("сар"), 100},
              {QStringLiteral("өдөр"), 100}});
    fillLine({{QStringLiteral("3.Тарилгаас татгалзсан  хүний овог"), 110}, {QStringLiteral("Нэр"), 100}});
    {
        // Built by hand because its stretch lies in the middle: age and sex stay at the left and
        // the four birth blanks go to the right, which fillLine cannot do.
        QHBoxLayout* row = HIS_LOCAL::line(lines);
        row->addWidget(fillIn(QStringLiteral("4.Нас"), 60, sheet));
        row->addWidget(fillIn(QStringLiteral("Хүйс"), 60, sheet));
        row->addStretch(1);
        // QStringLiteral accepts just literals, so labels that come from a loop variable are
        // converted from UTF-8 at run time.
        for (const char* label : {"Төрсөн", "он", "сар", "өдөр"})
            row->addWidget(fillIn(QString::fromUtf8(label), 60, sheet));
    }
    fillLine({{QStringLiteral("5.Тарилгын нэр"), 140}, {QStringLiteral("Тун"), 80}});
    fillLine({{QStringLiteral("6.Тарилгаас татгалзсан шалтгаан/Эцэг, эхийн өгүүлснээр"), 200}});
    lines->addWidget(
        sheetText(QStringLiteral("7.Татгалзсан хүн хэн болох аав, ээж, асран халамжлагч /Зур/"), sheet), 0,
        Qt::AlignLeft);
    lines->addSpacing(HIS_LOCAL::kLineGap);
    fillLine({{QStringLiteral("Овог"), 140}, {QStringLiteral("Нэр"), 140}});
    fillLine({{QStringLiteral("Татгалзсан хүний гэрийн болон тодорхой хаяг"), 240}});
    fillLine({{QStringLiteral("Татгалзсан хүний гарын үсэг"), 240}});
    lines->addWidget(sheetText(QStringLiteral("Хянаж мэдээлсэн :"), sheet), 0, Qt::AlignLeft);
    lines->addSpacing(HIS_LOCAL::kFormGap);
    {
        auto* review = new QVBoxLayout;
        // This indent adds to the inset of the enclosing lines: 90 and 24 put these blanks 114
        // from the edge of the sheet.
        review->setContentsMargins(HIS_LOCAL::kReviewIndent, 0, 0, 0);
        review->setSpacing(HIS_LOCAL::kLineGap);
        review->addWidget(fillIn(QStringLiteral("Халдвар судлагч эмч"), 140, sheet), 0, Qt::AlignLeft);
        review->addWidget(fillIn(QStringLiteral("Статистикч эмч"), 140, sheet), 0, Qt::AlignLeft);
        lines->addLayout(review);
    }
    {
        QHBoxLayout* row = HIS_LOCAL::line(lines);
        // Equal stretches before and after the three date blanks centre them.
        row->addStretch(1);
        for (const char* label : {"он", "сар", "өдөр"}) row->addWidget(fillIn(QString::fromUtf8(label), 100, sheet, true));
        row->addStretch(1);
    }
    return sheet;
}

// Finishes once the modal has closed. The task carries no value, so the caller does not learn what
// was chosen or typed.
QCoro::Task<void> VaccineEnrollCancelDialog::open(QWidget* parent) {
    co_await showModal(new VaccineEnrollCancelDialog(parent));
}

} // namespace his

#include "moc_vaccine_enroll_cancel_dialog.cpp"
