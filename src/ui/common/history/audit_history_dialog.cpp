/*
 * Draws the feed of an AuditHistoryProvider as labels that can be selected, either as a bare
 * widget or inside a dialog. Both wrappers create the provider as their own child and hand it to
 * an AuditFeedView, which throws its blocks away and draws them anew on each changed signal. The
 * dialog listens to the same signal to switch between the busy indicator, the feed and the
 * not-found view.
 */
#include "ui/common/history/audit_history_dialog.h"

#include <QBoxLayout>
#include <QLabel>

#include "core/lookup/history_providers.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A label whose text can be selected and copied.
QLabel* selectable(const QString& text, const QString& name, QColor theme::Tokens::* role, bool bold = false) {
    // The role is a pointer to a member of the theme's tokens and is looked up once here, so a
    // label keeps the font and colour of the theme that was current when it was made.
    const auto& t = theme::current();
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContextMenuPolicy(Qt::DefaultContextMenu);
    QFont font = theme::fontFor(t, t.bodyMedium);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, t.*role);
    label->setPalette(palette);
    return label;
}

// Reads from new to old: a change of a field labelled Weight from 70 to 72 gives 72, the chevron,
// a bold 70 and (Weight). The new text turns to the danger colour when the new value is null.
QWidget* fieldLine(const AuditFieldLine& line) {
    const auto& t = theme::current();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("auditLine"));
    row->setProperty("field", QString::fromStdString(line.field));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(t.space.sm);
    layout->addWidget(selectable(line.newText, QStringLiteral("auditNew"),
                                 line.newIsNull ? &theme::Tokens::danger : &theme::Tokens::primaryTone));
    layout->addWidget(new AppGlyph(Glyph::chevronRight, 16, &theme::Tokens::primaryTone));
    layout->addWidget(selectable(line.oldText, QStringLiteral("auditOld"), &theme::Tokens::text, true));
    layout->addWidget(selectable(QStringLiteral("(") + line.label + QStringLiteral(")"), QStringLiteral("auditLabel"),
                                 &theme::Tokens::primaryTone));
    layout->addStretch(1);
    return row;
}

} // namespace HIS_LOCAL
} // namespace

// The holder is not owned and must outlive the view's use of it. The signal tells only of later
// changes, so what the holder already has is drawn by the direct call to render().
AuditFeedView::AuditFeedView(AuditHistoryProvider* holder, QWidget* parent)
    : QWidget(parent), holder_(holder), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("auditFeed"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(theme::current().space.xl);
    connect(holder_, &AuditHistoryProvider::changed, this, &AuditFeedView::render);
    render();
}

void AuditFeedView::render() {
    // takeAt hands over the layout item, and deleting an item does not delete its widget, so both
    // are deleted. This happens at once, not deferred, so render() must not run from within an
    // event of one of these labels.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const AuditFeedBlock& block : holder_->feed()) layout_->addWidget(blockView(block));
}

// The box is made without a parent and gets one when render() adds it to the layout.
QWidget* AuditFeedView::blockView(const AuditFeedBlock& block) {
    const auto& t = theme::current();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("auditBlock"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    QLabel* date = HIS_LOCAL::selectable(block.date, QStringLiteral("auditDate"), &theme::Tokens::text);
    date->setAlignment(Qt::AlignCenter);
    column->addWidget(date);

    auto* row = new QHBoxLayout;
    row->setSpacing(t.space.m);
    AppCircleAvatar::Options avatar;
    avatar.image = block.actorImage;
    avatar.size = 36;
    avatar.borderWidth = 0;
    avatar.showBadge = false;
    auto* picture = new AppCircleAvatar(avatar);
    picture->setObjectName(QStringLiteral("auditAvatar"));
    // Top alignment keeps the picture beside the name when a block has many lines.
    row->addWidget(picture, 0, Qt::AlignTop);

    auto* details = new QVBoxLayout;
    details->setSpacing(t.space.xs);
    auto* who = new QHBoxLayout;
    who->setSpacing(t.space.sm);
    who->addWidget(HIS_LOCAL::selectable(block.actorName, QStringLiteral("auditActor"), &theme::Tokens::text, true));
    who->addWidget(HIS_LOCAL::selectable(block.actorCode, QStringLiteral("auditActorCode"), &theme::Tokens::grey));
    who->addStretch(1);
    details->addLayout(who);
    if (block.created)
        details->addWidget(HIS_LOCAL::selectable(translate("Created"), QStringLiteral("auditCreated"), &theme::Tokens::text));
    for (const AuditFieldLine& line : block.lines) details->addWidget(HIS_LOCAL::fieldLine(line));
    row->addLayout(details, 1);
    column->addLayout(row);
    return box;
}

// The provider is created before the body runs, so the view can read it at once, and it is deleted
// together with this widget.
AuditHistoryFeed::AuditHistoryFeed(std::string auditPath, QWidget* parent)
    : QWidget(parent), holder_(new AuditHistoryProvider(std::move(auditPath), this)) {
    setObjectName(QStringLiteral("auditHistoryFeed"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuditFeedView(holder_, this));
}

DialogAuditHistory::DialogAuditHistory(QWidget* parent, std::string auditPath)
    : DivavEduvAlertDialog(parent, translate("History")),
      holder_(new AuditHistoryProvider(std::move(auditPath), this)) {
    setObjectName(QStringLiteral("dialogAuditHistory"));
    setBarrierDismissible(false);
    setBodyWidthFactor(0.7);
    setLoading(false);

    progress_ = new QWidget;
    progress_->setObjectName(QStringLiteral("auditProgress"));
    auto* centre = new QHBoxLayout(progress_);
    centre->addStretch(1);
    centre->addWidget(new AppLoadingAnimation(48, 48));
    centre->addStretch(1);
    addChild(progress_);

    feed_ = new AuditFeedView(holder_);
    addChild(feed_);
    notFound_ = new AppNotfound;
    notFound_->setObjectName(QStringLiteral("auditNotFound"));
    addChild(notFound_);
    // Slots run in the order they were connected, and the feed connected itself in its
    // constructor, so its blocks are already new when the dialog changes what is visible.
    connect(holder_, &AuditHistoryProvider::changed, this, &DialogAuditHistory::render);
    // Must come last: render() uses progress_, feed_ and notFound_, which have no value until they
    // are set above.
    render();
}

// While loading only the indicator shows. Afterwards the feed shows, and with no audits the
// not-found view joins it.
void DialogAuditHistory::render() {
    const bool loading = holder_->isLoading();
    progress_->setVisible(loading);
    feed_->setVisible(!loading);
    notFound_->setVisible(!loading && holder_->audits().empty());
}

} // namespace his

#include "moc_audit_history_dialog.cpp"
