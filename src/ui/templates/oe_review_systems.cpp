/*
 * Shows a modal nursing assessment of one admission as a checklist with a value column and the
 * nursing problems beside it. The sheet object holds the answers and announces changes; the dialog
 * draws them and hands the user's input straight back to it. A change leads to render(), which
 * builds the grid once loading is over and then rewrites the value controls from the sheet's
 * column. In the other direction the dialog serves the sheet as its view, asking for a note,
 * closing after a save and telling whether it is still open. The legend behind the help icon is a
 * fixed tree of labels, and the dialog is opened by name through the registry.
 */
#include "ui/templates/oe_review_systems.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_loading.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/templates/ipd_admission_header.h"
#include "ui/templates/oe_monitoring_label_column.h"
#include "ui/templates/oe_monitoring_nursing_problems.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Leaves the node's other fields at their defaults, since the legend needs only labels and
// nesting.
OeVSMT line(const char* label, OeItems children = {}) {
    OeVSMT n;
    n.label = label;
    n.children = std::move(children);
    return n;
}

QFont small() { return theme::fontFor(theme::current(), theme::current().labelSmall); }

} // namespace HIS_LOCAL
} // namespace

OeTapLabel::OeTapLabel(std::function<void()> onTap, QWidget* parent) : QLabel(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

// Accepting the left press also makes Qt send the matching release to this label, which
// mouseReleaseEvent() relies on.
void OeTapLabel::mousePressEvent(QMouseEvent* event) {
    // Kept here: a press passed on would reach the dialog's barrier.
    if (event->button() == Qt::LeftButton) event->accept();
    else QLabel::mousePressEvent(event);
}

// The action runs on release and only inside the label, so dragging off before letting go cancels
// the tap. An empty action is allowed and does nothing.
void OeTapLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

QWidget* ipdAdmissionHeader(const Admission& admission, QWidget* parent) { return new IpdAdmissionHeader(admission, parent); }

// Falls back to a default Admission when the arguments are no object, the key is missing, its
// value is no object or parsing throws, so the dialog can open in each of these cases.
Admission admissionArgument(const Json& arguments) {
    // A value that is no object yields its own end(), so the one comparison below covers both a
    // wrong type and a missing key.
    const auto it = arguments.is_object() ? arguments.find("admission") : arguments.end();
    if (it == arguments.end() || !it->is_object()) return Admission{};
    try {
        return Admission::fromJson(*it);
    } catch (const std::exception&) {
        return Admission{};
    }
}

// Only a string counts as a visit id: a null or a number gives none instead of a conversion error.
// An empty string is passed on as it is.
std::optional<std::string> visitIdArgument(const Json& arguments) {
    const auto it = arguments.is_object() ? arguments.find("visitId") : arguments.end();
    if (it == arguments.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// --- The legend

OeItems FillInstration::items() {
    using HIS_LOCAL::line;
    // Nesting runs from a mark to its meaning and on to the explanation, and the depth differs by
    // group: the first has four levels (group, mark, answer, explanation), the last only two.
    return {
        line("*Ү* хэсэгт дараах гурван тэмдэглэгээнээс хамаарахыг тавина:",
             {line("√", {line("Тийм", {line("Тийм* гэж үнэлсэн асуудал бүрийг сувилгааны төлөвлөгөөнд оруулна. Ангилал бүрээс нэг "
                                            "асуудалтай бол тэрхүү асуудал бүрээр эмчлүүлэгчийн зовиурыг багасгах сувилгааны "
                                            "ажлын төлөвлөлтийг  СТ-3 хуудсанд тэмдэглэж хэрэгжүүлж, дүгнэнэ")})}),
              line("Х", {line("Үгүй", {line("Үгүй* бол сувилгааны төлөвлөгөөнд орох асуудал биш гэж үзэх тул сувилгааны "
                                            "төлөвлөгөөнд энэ чиглэлээр хийх ажил төлөвлөгдөхгүй гэж ойлгоно.")})}),
              line("⁄", {line("Хамаарахгүй", {line("Тухайн үнэлгээний асуулт эмчлүүлэгчид хамаарахгүй бол  бол тэр бүлгийг "
                                                   "бүхэлд нь (/)ташуу зураас татан хамаатуулахгүй орхиж болно.")})})}),
        line("*#*", {line("Асуудлын дугаар",
                          {line("Тухайн бүлэг асуудлыг үнэлж, түүний ард буй сувилгааны асуудлаас тохирох нэг асуудлыг "
                                "сонгон авч *Сувилгааны асуудал* ангилалын арын тохирох хүснэгтэнд тэмдэглэнэ. Ж-нь: "
                                "Ханиалгалт, цэртэй гэж үнэлсэн бол “Амьсгалын замын цэвэршилт алдагдсан” гэсэн асуудлыг "
                                "сонгон “ #3 “ тэмдгийг тохирох нүдэнд тавина. ")})}),
        line("Эмчлүүлэгчийн ариун цэврийн хэсгийг дараах байдлаар тэмдэглэнэ.",
             {line("СУ", {line("Сувилагч хийсэн")}), line("Ө", {line("Эмчлүүлэгч өөрөө хийсэн")}),
              line("СА", {line("Сахиур хийсэн")})}),
        line("-*-", {line("Өвдөлттэй бол өвдөлт үнэлэх хуудсыг сонгомолоор авч тухайн эмчлүүлэгчид хэрэглэнэ"),
                     line("Арьсны байдал өөрчлөлттэй гэж үнэлвэл цооролтын удирдамжийг /нэрийг магадлах/ баримтлан "
                          "сувилах төлөвлөгөөг боловсруулна. "),
                     line("Шингэний балансыг үнэлэх хуудсыг сонгомолоор авч тухайн эмчлүүлэгчид хэрэглэнэ")}),
        line("Саарал хүснэгт", {line("Хэвийн үзүүлэлтийг тодруулав.")}),
    };
}

FillInstration::FillInstration(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fillInstration"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(theme::margins(theme::current().space.sm));
    // Built once, when the first legend is made, and kept until the program ends, so the tree
    // outlives the widgets drawn from it.
    static const OeItems legend = items();
    layout->addWidget(new OeMonitoringLabelColumn(legend, std::nullopt, kRowHeight, this));
}

void FillInstration::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const theme::Tokens& t = theme::current();
    // The colours are read from the theme at each paint, so a repaint is enough to follow a change
    // of theme.
    p.fillRect(rect(), t.paper);
    p.setPen(QPen(t.ink, 1));
    // A one-pixel outline drawn on the full rect would fall one pixel outside on the right and
    // bottom. In a widget 100 wide the right line would land on x = 100 and be cut off; shrunk by
    // one it lands on 99.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The width is set here because the host window is known only once the legend has been placed in
// one, and it is worked out again at each show. With a host 1200 wide the share is 840; if the
// content asks for 900, it gets 900. A legend that is itself the window has no host to measure and
// keeps its own width.
void FillInstration::showEvent(QShowEvent* event) {
    if (const QWidget* host = window(); host && host != this)
        setFixedWidth(std::max(sizeHint().width(), static_cast<int>(host->width() * kWindowShare)));
    QWidget::showEvent(event);
}

// --- The sheet

OeReviewSystems::OeReviewSystems(QWidget* parent, std::optional<std::string> visitId, Admission admission)
    : DivavEduvAlertDialog(parent, QStringLiteral("Сувилагч эмчлүүлэгчийн биеийн байдлыг үнэлэх хуудас")),
      sheet_(*this, std::move(visitId), std::move(admission)) {
    setObjectName(QStringLiteral("oeReviewSystems"));
    setBodyWidthFactor(0.9);
    setBarrierDismissible(true);

    auto* helpRow = new QWidget(this);
    auto* helpLayout = new QHBoxLayout(helpRow);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new AppGlyph(Glyph::help, 16, &theme::Tokens::icon, helpRow);
    icon->setObjectName(QStringLiteral("oeReviewSystemsHelp"));
    help_ = new AppHover(icon, new FillInstration, helpRow);
    help_->setObjectName(QStringLiteral("oe_review_systems"));
    helpLayout->addWidget(help_);
    helpLayout->addStretch(1);
    setHeader(helpRow);

    // Leaves without a value, unlike closeSaved(), which passes true.
    auto* close = new AppOutlinedButton(translate("Close"), [this] { leave(); }, this);
    close->setObjectName(QStringLiteral("oeReviewSystemsClose"));
    auto* save = new AppSolidButton(translate("Save"), [this] { return sheet_.save(); }, this);
    save->setObjectName(QStringLiteral("oeReviewSystemsSave"));
    setActions({close, save});

    // The header is added ahead of the loading indicator, so the admission can be seen while the
    // sheet loads.
    addChild(ipdAdmissionHeader(sheet_.admission(), body()));
    bodyLayout()->addSpacing(theme::current().space.lg);
    loading_ = new AppLoading(EnumLoading::svg, {}, nullptr, body());
    loading_->setObjectName(QStringLiteral("oeReviewSystemsLoading"));
    addChild(loading_);
    // The sheet was constructed before this connection, so a change it announced earlier went
    // unheard. The direct render() below draws whatever state it has by now.
    connect(&sheet_, &ReviewSystemsSheet::changed, this, &OeReviewSystems::render);
    render();
}

QCoro::Task<std::optional<QString>> OeReviewSystems::askNote() {
    return PopupFactory::showCreateNotes(this, nullptr);
}

// The true becomes the dialog's answer, which the registered opener turns into a JSON true.
void OeReviewSystems::closeSaved() { leave(QVariant(true)); }

// A hidden dialog counts as gone even while its object still exists, and so does one already being
// taken apart.
bool OeReviewSystems::isStillShown() const { return isVisible() && !beingDestroyed(); }

// Runs at each change of the sheet, so it must bear repeating: the grid is built once, at the
// first call that finds loading finished, and kept from then on. Before that, refreshCells() has
// no cells to go through.
void OeReviewSystems::render() {
    if (!sheet_.isLoading() && !grid_) buildGrid();
    loading_->setVisible(sheet_.isLoading());
    setLoading(sheet_.isSaving());
    refreshCells();
}

// Needs a loaded sheet and an existing loading indicator, whose place in the body it takes. The
// label, value and problem columns get the same head height, and the labels and values the same
// row height, because nothing else keeps their rows level.
void OeReviewSystems::buildGrid() {
    grid_ = new QWidget(body());
    grid_->setObjectName(QStringLiteral("oeReviewSystemsGrid"));
    auto* row = new QHBoxLayout(grid_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    labels_ = new OeMonitoringLabelColumn(sheet_.items(), ReviewSystemsSheet::kHeadHeight,
                                          ReviewSystemsSheet::kRowHeight, grid_);
    row->addWidget(labels_, 0, Qt::AlignTop);
    values_ = new QScrollArea(grid_);
    values_->setObjectName(QStringLiteral("oeReviewSystemsValues"));
    values_->setFrameShape(QFrame::NoFrame);
    values_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    values_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The columns keep the size that adjustSize() gave them, so when they are wider than the
    // viewport they scroll instead of being squeezed.
    values_->setWidgetResizable(false);
    QWidget* columns = buildValueColumn(values_->viewport());
    values_->setWidget(columns);
    // With the vertical scroll bar switched off, the area must be as tall as its content. The
    // height of the horizontal bar is added so that the bar does not cover the last row when it
    // appears.
    values_->setFixedHeight(columns->sizeHint().height() + values_->horizontalScrollBar()->sizeHint().height());
    // The labels have stretch 0 and the other two share the remaining width 2 to 1: with 900
    // pixels left, about 600 go to the values and 300 to the problems, as far as their size limits
    // allow.
    row->addWidget(values_, 2, Qt::AlignTop);
    problems_ = new OeMonitoringNursingProblems(ReviewSystemsSheet::kHeadHeight, sheet_.problems(), sheet_.inputs(), grid_);
    row->addWidget(problems_, 1, Qt::AlignTop);
    // Inserted at the indicator's index, the grid lands just before it, under the admission
    // header.
    bodyLayout()->insertWidget(bodyLayout()->indexOf(loading_), grid_);
}

QWidget* OeReviewSystems::buildValueColumn(QWidget* parent) {
    auto* columns = new QWidget(parent);
    columns->setObjectName(QStringLiteral("oeReviewSystemsColumns"));
    auto* across = new QHBoxLayout(columns);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(0);
    // One column per assessment; this sheet has the one it was opened with.
    auto* column = new QWidget(columns);
    column->setFixedWidth(kValueColumnWidth);
    auto* down = new QVBoxLayout(column);
    down->setContentsMargins(0, 0, 0, 0);
    down->setSpacing(0);
    using S = OeMonitoringCell::Side;
    // Only the head draws a top line. The cells below draw right and bottom, so the line between
    // two neighbours is drawn once.
    valueHead_ = new OeMonitoringCell(ReviewSystemsSheet::kHeadHeight, S::top | S::right | S::bottom, column);
    valueHead_->setObjectName(QStringLiteral("oeReviewSystemsValueHead"));
    // Three quarter turns, so a long key runs along the head's height and not across the narrow
    // column.
    auto* key = new RotatedLabel(QString::fromStdString(sheet_.columnKey()), 3, valueHead_);
    key->setFont(HIS_LOCAL::small());
    valueHead_->content()->addWidget(key);
    down->addWidget(valueHead_);
    // Roots get no cell of their own, and leaves directly below a root get a null parent, not the
    // root.
    for (const OeVSMT& root : sheet_.items()) addLeaves(column, root.children, nullptr);
    down->addStretch(1);
    across->addWidget(column);
    across->addStretch(1);
    // The scroll area does not resize its widget, so the columns must take their full size here.
    columns->adjustSize();
    return columns;
}

// Walks the tree depth first and makes cells for leaves only, which keeps them in the tree order
// of the labels. For a root with a leaf A and a group B holding B1 and B2, the cells are A, B1 and
// B2 with the parents null, B and B. The cells and their callbacks keep pointers to the nodes, so
// the sheet's tree must stay in place and unchanged as long as the dialog lives.
void OeReviewSystems::addLeaves(QWidget* column, const OeItems& nodes, const OeVSMT* parent) {
    using S = OeMonitoringCell::Side;
    auto* down = static_cast<QVBoxLayout*>(column->layout());
    for (const OeVSMT& node : nodes) {
        if (!node.children.empty()) {
            addLeaves(column, node.children, &node);
            continue;
        }
        // One leaf can span several rows: with rows = 3 its single cell is three row heights tall.
        auto* cell = new OeMonitoringCell(node.rows * ReviewSystemsSheet::kRowHeight, S::right | S::bottom, column);
        cell->setObjectName(QStringLiteral("oeReviewSystemsValueCell"));
        const OeCell kind = cellOf(node, parent);
        const OeVSMT* n = &node;
        QWidget* control = nullptr;
        switch (kind) {
        case OeCell::dropdown: {
            AppDropdown::Options o;
            o.selectedValue = chosenCode(sheet_.column(), node);
            o.hideLabel = true;
            // A choice can be replaced by another but not emptied.
            o.canClear = false;
            // Two pixels less than the column, 48 of 50, leave room for the cell's border.
            o.width = kValueColumnWidth - 2;
            o.padding = QMargins(2, 0, 2, 0);
            o.fontSize = 9;
            control = new AppDropdown(node.choices, [this, n](const std::optional<QString>& v) { sheet_.onChooseChoice(*n, v); },
                                      o, nullptr, cell);
            break;
        }
        case OeCell::plaintext:
            // Made blank; the refreshCells() that follows buildGrid() in render() fills it. The
            // note label below relies on the same step.
            control = new RotatedLabel({}, node.quarterTurns, cell);
            control->setFont(HIS_LOCAL::small());
            break;
        case OeCell::input:
            control = new OeTapLabel([this, n] { sheet_.showTextInputDialog(*n); }, cell);
            control->setObjectName(QStringLiteral("oeReviewNoteCell"));
            static_cast<QLabel*>(control)->setAlignment(Qt::AlignCenter);
            control->setFont(HIS_LOCAL::small());
            break;
        case OeCell::checkBox:
            // The parent goes into both reading and writing the tick, so the two calls must be
            // given the same one.
            control = new AppCheckbox(isTicked(sheet_.column(), node, parent),
                                      [this, n, parent](bool ticked) { sheet_.onChangeCheckBox(*n, ticked, parent); },
                                      AppCheckboxOptions{.scale = 0.8}, cell);
            break;
        }
        cell->content()->addWidget(control, 0, Qt::AlignCenter);
        // Pushed together with valueCells_, so the same index in both lists means the same leaf.
        cells_.push_back({n, parent, kind, control});
        valueCells_.push_back(cell);
        down->addWidget(cell);
    }
}

// Rewrites the controls from the sheet's column, which is the one source of the values. The casts
// rely on addLeaves() having made the matching control for each kind, so a new kind has to be
// added to both switches.
void OeReviewSystems::refreshCells() {
    const Json& column = sheet_.column();
    for (const Cell& c : cells_) {
        switch (c.kind) {
        case OeCell::dropdown:
            static_cast<AppDropdown*>(c.control)->setSelectedValue(chosenCode(column, *c.node));
            break;
        case OeCell::plaintext:
            static_cast<RotatedLabel*>(c.control)->setText(QString::fromStdString(shownText(column, c.node->path)));
            break;
        case OeCell::input: {
            auto* note = static_cast<QLabel*>(c.control);
            // Notes are stored under a key made from the node by noteKey(), whereas plain text is
            // read under the node's path itself.
            const QString text = QString::fromStdString(shownText(column, noteKey(*c.node)));
            // Cut to 46 pixels, the column's 50 less a small margin; the tooltip carries the uncut
            // text.
            note->setText(note->fontMetrics().elidedText(text, Qt::ElideRight, kValueColumnWidth - 4));
            note->setToolTip(text);
            break;
        }
        case OeCell::checkBox:
            static_cast<AppCheckbox*>(c.control)->setValue(isTicked(column, *c.node, c.parent));
            break;
        }
    }
}

void registerReviewSystemsDialog(DialogRegistry& dialogs) {
    dialogs.add(templates_dialogs::kReviewSystems, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        // Both arguments are read before the first suspension, as `arguments` is only a reference
        // and need not outlive it.
        auto* dialog = new OeReviewSystems(parent, visitIdArgument(arguments), admissionArgument(arguments));
        const std::optional<QVariant> answer = co_await showModal(dialog);
        // Leaving without an answer gives the caller none, which stays distinct from an explicit
        // false.
        if (!answer) co_return std::nullopt;
        co_return Json(answer->toBool());
    });
}

} // namespace his

#include "moc_oe_review_systems.cpp"
