/*
 * Picks the widget for a template leaf from the type string of its node, and supplies the font,
 * description, help icon, frame and stored-text lookups for such inputs. The factory passes the
 * tile context, provider and parent on to the chosen class, so the choice of type is made in one
 * chain of comparisons. The helpers keep no state: they read the current theme, the tile or the
 * JSON values on each call, and an absent piece comes back as an empty string, an empty optional
 * or a null widget.
 */
#include "ui/templates/template_inputs.h"

#include <QLabel>
#include <QPainter>

#include "ui/common/app_glyph.h"
#include "ui/templates/dv_text_inputs.h"
#include "ui/templates/dv_value_inputs.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kHelpSize = 14;

// A text in the leaf's style in the input's place.
QWidget* plainText(const QString& text, const FormTemplateInheritedWidget& tile, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("templatePlainText"));
    label->setWordWrap(true);
    label->setFont(theme::fontFor(theme::current(), templateLabelStyle(tile)));
    return label;
}

} // namespace HIS_LOCAL
} // namespace

theme::TextStyle templateLabelStyle(const FormTemplateInheritedWidget& tile) {
    // This is a copy, so raising the weight to 700 leaves the theme's own style unchanged.
    theme::TextStyle style = theme::current().bodySmall;
    if (tile.style.bold) style.weight = 700;
    return style;
}

QString templateDescription(const FormTemplateInheritedWidget& tile) {
    // A tile without an input description and a description without text both end as an empty
    // string, for which templateHelpIcon builds nothing.
    return tile.input ? QString::fromStdString(tile.input->getDescription().value_or("")) : QString();
}

QWidget* templateHelpIcon(const QString& description, QWidget* parent) {
    if (description.isEmpty()) return nullptr;
    auto* help = new AppGlyph(Glyph::help, HIS_LOCAL::kHelpSize, &theme::Tokens::mutedText, parent);
    help->setObjectName(QStringLiteral("templateHelpIcon"));
    help->setToolTip(description);
    return help;
}

void paintInputFrame(QWidget& widget, bool enabled) {
    const auto& t = theme::current();
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(t.border, 1));
    painter.setBrush(enabled ? t.inputFill : t.pageBackground);
    // A 1 px pen is centred on the outline, so the half-pixel inset keeps the whole stroke inside
    // the widget; a 100 by 28 widget gets a 99 by 27 outline.
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

QString valueTextAt(const Json& values, const std::string& key) {
    const auto it = values.find(key);
    if (it == values.end() || it->is_null()) return {};
    // Strings bypass dump(), which would add quotes and escapes: a stored "abc" gives abc, while
    // the number 5 gives 5 and true gives true.
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

std::optional<QString> optionalValueTextAt(const Json& values, const std::string& key) {
    const QString text = valueTextAt(values, key);
    // A stored empty string counts as no value here, the same as a missing key or a JSON null.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QWidget* makeDataValueInput(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider,
                            FormScope* form, bool multiple, QWidget* parent) {
    // A tile without a node, or a node without a type, yields "", which matches no branch and ends
    // in the null result.
    const std::string type = tile.node ? tile.node->type.value_or("") : std::string();
    if (type == "DV_TEXT") return new DvText(tile, provider, form, {}, parent);
    if (type == "DV_CODED_TEXT" || type == "DV_ORDINAL" || type == "CODE_PHRASE")
        return new DvCodedText(tile, provider, form, multiple, parent);
    if (type == "DV_BOOLEAN") return new DvBoolean(tile, provider, form, parent);
    if (type == "DV_QUANTITY") return new DvQuantity(tile, provider, form, parent);
    if (type == "DV_COUNT" || type == "LONG") return new DvCount(tile, provider, form, parent);
    if (type == "DV_PROPORTION") return new DvProportion(tile, provider, form, parent);
    if (type == "DV_DATE") return new DvDate(tile, provider, form, parent);
    if (type == "DV_DATE_TIME") return new DvDateTime(tile, provider, form, parent);
    if (type == "DV_TIME") return new DvTime(tile, provider, form, parent);
    if (type == "DV_DURATION") return new DvDuration(tile, provider, parent);
    if (type == "DV_IDENTIFIER") return new DvIdentifier(tile, provider, form, parent);
    if (type == "REFERENCE_RANGE") return new DvReferenceRange(tile, provider, form, parent);
    if (type == "DV_MULTIMEDIA") return new DvMultiMedia(tile, provider, parent);
    if (type == "LINK" || type == "DV_EHR_URI" || type == "DV_URI") return new DvUri(tile, provider, form, parent);
    // This leaf has nothing to fill in: the tile's label itself is the content, shown as wrapped
    // text.
    if (type == "STRING") return HIS_LOCAL::plainText(QString::fromStdString(tile.label), tile, parent);
    if (type == "DV_STATE") return HIS_LOCAL::plainText(QStringLiteral("DV_STATE"), tile, parent);
    return nullptr;
}

} // namespace his
